// The word finder over the rules' state and compact letter tree.
#include "rules_finder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned Q = 'q' - 'a';
constexpr uint8_t NONE = 0xFF;

struct Neighbours {
    uint8_t list[RULES_CELLS][8];
    uint8_t count[RULES_CELLS];
    constexpr Neighbours() : list(), count()
    {
        for (unsigned c = 0; c < RULES_COLUMNS; c++)
            for (unsigned r = 0; r < RULES_ROWS; r++) {
                unsigned i = c * RULES_ROWS + r;
                for (int dc = -1; dc <= 1; dc++)
                    for (int dr = -1; dr <= 1; dr++) {
                        int nc = int(c) + dc, nr = int(r) + dr;
                        if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= int(RULES_COLUMNS) || nr >= int(RULES_ROWS))
                            continue;
                        list[i][count[i]++] = uint8_t(nc * int(RULES_ROWS) + nr);
                    }
            }
    }
};
constexpr Neighbours NEIGHBOURS;

using Mask = unsigned __int128;
inline Mask bit(unsigned i) { return Mask(1) << i; }

struct Walk {
    const RulesState *s;
    const RulesDict *d;
    RulesFinder *f;
    std::vector<RulesFound> *out;
    bool reversed;
    uint8_t letter[RULES_CELLS];     // NONE: not playable
    uint32_t points[RULES_CELLS];    // letter points (with the letter multiplier) plus added points
    uint32_t mult[RULES_CELLS];      // word multiplier
    uint8_t path[RULES_PATH_MAX];
    unsigned depth;
    unsigned chars;
    unsigned first_chars;
    char text[RULES_WORD_MAX + 2];
    Mask used;
    uint32_t present;                // letters on the playable cells (bits as in the tree's masks)
};

// rules_path_score with the cells' values read once per board.
uint32_t path_score(const Walk &w, const uint8_t *cells)
{
    uint32_t sum = 0, mult = 1;
    unsigned length = w.depth;
    for (unsigned i = 0; i < w.depth; i++) {
        sum += w.points[cells[i]];
        mult *= w.mult[cells[i]];
        length += w.letter[cells[i]] == Q;
    }
    uint32_t line = 1;
    if (length >= 5) {
        uint8_t a = cells[0], b = cells[w.depth - 1];
        int dc = int(b / RULES_ROWS) - int(a / RULES_ROWS), dr = int(b % RULES_ROWS) - int(a % RULES_ROWS);
        bool same_row = true, same_col = true;
        for (unsigned i = 1; i < w.depth; i++) {
            same_row = same_row && cells[i] % RULES_ROWS == a % RULES_ROWS;
            same_col = same_col && cells[i] / RULES_ROWS == a / RULES_ROWS;
        }
        bool diagonal = std::abs(dc) + 1 == int(w.depth) && std::abs(dr) + 1 == int(w.depth);
        if (same_row || same_col || diagonal) line = 2;
    }
    return mult * sum * line * rules_length_factor(length);
}

// Steps from node down by a block's characters, writing them into the text.
inline uint32_t step(Walk &w, uint32_t node, unsigned letter)
{
    if (letter != Q) {
        w.text[w.chars] = char('a' + letter);
        return rules_dict_child(*w.d, node, letter);
    }
    unsigned a = w.reversed ? 'u' - 'a' : Q, b = w.reversed ? Q : 'u' - 'a';
    uint32_t n = rules_dict_child(*w.d, node, a);
    if (!n) return 0;
    w.text[w.chars] = char('a' + a);
    w.text[w.chars + 1] = char('a' + b);
    return rules_dict_child(*w.d, n, b);
}

inline uint32_t popcount(uint32_t x)
{
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The found words' table doubled (its entries hashed again).
void grow(RulesFinder &f, const std::vector<RulesFound> &out)
{
    (void)out;
    std::vector<uint32_t> keys = std::move(f.keys), index = std::move(f.index);
    uint32_t slots = uint32_t(keys.size()) * 2;
    f.keys.assign(slots, 0);
    f.index.assign(slots, 0);
    for (size_t i = 0; i < keys.size(); i++) {
        if (!index[i]) continue;
        uint32_t h = (keys[i] * 0x9E3779B1u) >> 7 & (slots - 1);
        while (f.index[h]) h = (h + 1) & (slots - 1);
        f.keys[h] = keys[i];
        f.index[h] = index[i];
    }
}

void record(Walk &w, uint32_t node)
{
    uint8_t cells[RULES_PATH_MAX];
    for (unsigned i = 0; i < w.depth; i++) cells[i] = w.path[w.reversed ? w.depth - 1 - i : i];
    uint32_t score = path_score(w, cells);
    RulesFinder &f = *w.f;
    uint32_t slots = uint32_t(f.keys.size());
    uint32_t h = (node * 0x9E3779B1u) >> 7 & (slots - 1);
    while (f.index[h] && f.keys[h] != node) h = (h + 1) & (slots - 1);
    if (f.index[h]) {
        RulesFound &found = (*w.out)[f.index[h] - 1];
        if (score > found.score) {
            found.score = score;
            found.count = uint8_t(w.depth);
            std::memcpy(found.cells, cells, w.depth);
        }
        return;
    }
    w.text[w.chars] = 0;
    if ((w.out->size() + 1) * 2 > slots) grow(f, *w.out);
    slots = uint32_t(f.keys.size());
    h = (node * 0x9E3779B1u) >> 7 & (slots - 1);
    while (f.index[h]) h = (h + 1) & (slots - 1);
    f.keys[h] = node;
    RulesFound found;
    std::memcpy(found.word, w.text, w.chars + 1);
    found.score = score;
    found.count = uint8_t(w.depth);
    std::memcpy(found.cells, cells, w.depth);
    w.out->push_back(found);
    f.index[h] = uint32_t(w.out->size());
}

void extend(Walk &w, uint32_t node)
{
    uint8_t at = w.path[w.depth - 1];
    uint32_t mask = w.d->nodes[node].mask;
    if (w.chars >= 3 && (mask & (RULES_NODE_TERMINAL | RULES_NODE_BLOCKED)) == RULES_NODE_TERMINAL) record(w, node);
    mask &= w.present;
    if (!mask || w.depth >= RULES_PATH_MAX) return;
    // The neighbours that go on, their tree nodes fetched ahead of the walk.
    uint8_t next_cell[8];
    uint32_t next_node[8];
    unsigned n = 0;
    for (unsigned i = 0; i < NEIGHBOURS.count[at]; i++) {
        uint8_t next = NEIGHBOURS.list[at][i];
        uint8_t letter = w.letter[next];
        if (letter == NONE || (w.used & bit(next))) continue;
        unsigned first_char = letter == Q ? (w.reversed ? 'u' - 'a' : Q) : letter;
        if (!(mask & (1u << first_char))) continue;
        unsigned add = letter == Q ? 2 : 1;
        unsigned before_last = w.reversed ? w.chars + add - w.first_chars : w.chars;
        if (before_last > RULES_BEFORE_LAST_MAX) continue;
        uint32_t child;
        if (letter != Q) {
            const RulesNode &nd = w.d->nodes[node];
            child = nd.first + popcount(nd.mask & ((1u << letter) - 1));
        } else {
            child = step(w, node, letter);
            if (!child) continue;
        }
        __builtin_prefetch(&w.d->nodes[child]);
        next_cell[n] = next;
        next_node[n++] = child;
    }
    for (unsigned i = 0; i < n; i++) {
        uint8_t next = next_cell[i];
        uint8_t letter = w.letter[next];
        unsigned add = letter == Q ? 2 : 1;
        if (letter == Q) {
            unsigned a = w.reversed ? 'u' - 'a' : Q, b = w.reversed ? Q : 'u' - 'a';
            w.text[w.chars] = char('a' + a);
            w.text[w.chars + 1] = char('a' + b);
        } else {
            w.text[w.chars] = char('a' + letter);
        }
        w.used |= bit(next);
        w.path[w.depth++] = next;
        w.chars += add;
        extend(w, next_node[i]);
        w.chars -= add;
        w.depth--;
        w.used &= ~bit(next);
    }
}

}  // namespace

size_t rules_find(const RulesState &s, const RulesDict &d, RulesFinder &f, std::vector<RulesFound> &out)
{
    out.clear();
    if (d.nodes.empty()) return 0;
    if (f.keys.size() < 2048) {
        f.keys.assign(2048, 0);
        f.index.assign(2048, 0);
    } else {
        std::fill(f.index.begin(), f.index.end(), 0);
    }
    Walk w;
    w.s = &s;
    w.d = &d;
    w.f = &f;
    w.out = &out;
    w.reversed = s.reversed != 0;
    w.present = 0;
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        uint16_t code = s.blocks[i];
        unsigned l = code & CODE_LETTER;
        w.letter[i] = code && !rules_cell_locked(s, i) ? uint8_t(l ? (l <= 26 ? l - 1 : 25) : 0) : NONE;
        if (w.letter[i] == NONE) continue;
        int kind = rules_bonus_kind(code);
        const RulesBonus none = {0, 1, 1, 0};
        const RulesBonus &b = kind >= 0 ? rules_bonus_kinds[kind] : none;
        w.points[i] = rules_letter_points(w.letter[i]) * 15 * b.letter_mult + b.added;
        w.mult[i] = b.word_mult;
        w.present |= 1u << w.letter[i];
        if (w.letter[i] == Q) w.present |= 1u << ('u' - 'a');
    }
    for (uint8_t start = 0; start < RULES_CELLS; start++) {
        if (w.letter[start] == NONE) continue;
        w.chars = 0;
        uint32_t node = step(w, 0, w.letter[start]);
        if (!node) continue;
        w.used = bit(start);
        w.path[0] = start;
        w.depth = 1;
        w.chars = w.first_chars = w.letter[start] == Q ? 2 : 1;
        extend(w, node);
    }
    // Best score first, then alphabetical: keys of the inverted score and
    // the word's first eight letters, the whole words compared only when
    // those are equal.
    struct Key {
        uint64_t score_first;  // inverted score, entry
        uint64_t prefix;       // first eight letters, big-endian
    };
    std::vector<Key> keys(out.size());
    for (size_t i = 0; i < out.size(); i++) {
        uint64_t prefix = 0;
        const char *word = out[i].word;
        for (unsigned k = 0, end = 0; k < 8; k++) {
            if (!end && !word[k]) end = 1;
            prefix = prefix << 8 | (end ? 0 : uint8_t(word[k]));
        }
        keys[i] = Key{(uint64_t(~out[i].score) << 32) | i, prefix};
    }
    std::sort(keys.begin(), keys.end(), [&out](const Key &x, const Key &y) {
        if (x.score_first >> 32 != y.score_first >> 32) return x.score_first < y.score_first;
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return std::strcmp(out[uint32_t(x.score_first)].word, out[uint32_t(y.score_first)].word) < 0;
    });
    f.order.resize(out.size());
    for (size_t i = 0; i < out.size(); i++) f.order[i] = keys[i].score_first;
    f.sorted.resize(out.size());
    for (size_t i = 0; i < out.size(); i++) f.sorted[i] = out[uint32_t(f.order[i])];
    out.swap(f.sorted);
    return out.size();
}
