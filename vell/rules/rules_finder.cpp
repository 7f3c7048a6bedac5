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
    constexpr Neighbours() : list(), count(), back()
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
        for (unsigned i = 0; i < RULES_CELLS; i++)
            for (unsigned k = 0; k < count[i]; k++) {
                unsigned j = list[i][k];
                for (unsigned m = 0; m < count[j]; m++)
                    if (list[j][m] == i) back[i][k] = uint8_t(m);
            }
    }
    uint8_t back[RULES_CELLS][8] = {};  // the place of cell i in the list of its k-th neighbour
};
constexpr Neighbours NEIGHBOURS;


struct Walk {
    const RulesState *s;
    const RulesDict *d;
    const RulesNode *nodes;          // d's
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
    uint32_t sum, word_mult;         // the path's points and word multiplier so far
    uint8_t used[RULES_CELLS];       // 1 for a cell on the path
    uint32_t near[RULES_CELLS];      // the first characters of each cell's playable neighbours
    uint32_t near_but[RULES_CELLS][8];  // the same but for its k-th neighbour's
    uint32_t first_bit[RULES_CELLS]; // the bit of a playable cell's first character in the tree's masks, else 0
    uint8_t by_first[RULES_CELLS][26]; // per cell and first character: bit k for its k-th neighbour
};

// Of two selections spelling a word for the same score, the list keeps the
// one a walk in cell order (start cells in order, each cell's neighbours in
// order, which is cell order too) meets first: the smaller walk, compared
// cell by cell. The walk's path against cells in click order, which the
// reversed mode walks backwards.
bool walked_before(const Walk &w, const uint8_t *cells)
{
    unsigned n = w.depth;
    for (unsigned i = 0; i < n; i++) {
        uint8_t b = cells[w.reversed ? n - 1 - i : i];
        if (w.path[i] != b) return w.path[i] < b;
    }
    return false;
}

// rules_path_score of the walk's path, its points and multiplier summed as
// the walk went (its length in characters is the walk's).
uint32_t path_score(const Walk &w)
{
    const uint8_t *cells = w.path;
    unsigned length = w.chars;
    uint32_t line = 1;
    if (length >= 5) {
        uint8_t a = cells[0], b = cells[w.depth - 1];
        int dc = int(b / RULES_ROWS) - int(a / RULES_ROWS), dr = int(b % RULES_ROWS) - int(a % RULES_ROWS);
        bool same_row = dr == 0, same_col = dc == 0;
        for (unsigned i = 1; i + 1 < w.depth && (same_row || same_col); i++) {
            same_row = same_row && cells[i] % RULES_ROWS == a % RULES_ROWS;
            same_col = same_col && cells[i] / RULES_ROWS == a / RULES_ROWS;
        }
        bool diagonal = std::abs(dc) + 1 == int(w.depth) && std::abs(dr) + 1 == int(w.depth);
        if (same_row || same_col || diagonal) line = 2;
    }
    return w.word_mult * w.sum * line * (length > 5 ? length - 5 : 1);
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

uint32_t slot_of(uint32_t node, uint32_t slots) { return (node * 0x9E3779B1u) >> 7 & (slots - 1); }

// The found words' table doubled (its entries hashed again).
void grow(RulesFinder &f)
{
    std::vector<RulesFinderSlot> old = std::move(f.slots);
    uint32_t slots = uint32_t(old.size()) * 2;
    f.slots.assign(slots, RulesFinderSlot{});
    for (const RulesFinderSlot &e : old) {
        if (!e.entry) continue;
        uint32_t h = slot_of(e.node, slots);
        while (f.slots[h].entry) h = (h + 1) & (slots - 1);
        f.slots[h] = e;
    }
}

void record(Walk &w, uint32_t node)
{
    uint32_t score = path_score(w);
    auto cells_into = [&w](uint8_t *cells) {
        for (unsigned i = 0; i < w.depth; i++) cells[i] = w.path[w.reversed ? w.depth - 1 - i : i];
    };
    RulesFinder &f = *w.f;
    uint32_t slots = uint32_t(f.slots.size());
    uint32_t h = slot_of(node, slots);
    while (f.slots[h].entry && f.slots[h].node != node) h = (h + 1) & (slots - 1);
    if (f.slots[h].entry) {
        RulesFound &found = (*w.out)[f.slots[h].entry - 1];
        if (score > found.score || (score == found.score && walked_before(w, found.cells))) {
            found.score = score;
            found.count = uint8_t(w.depth);
            cells_into(found.cells);
        }
        return;
    }
    if ((w.out->size() + 1) * 2 > slots) {
        grow(f);
        slots = uint32_t(f.slots.size());
        h = slot_of(node, slots);
        while (f.slots[h].entry) h = (h + 1) & (slots - 1);
    }
    RulesFound &found = w.out->emplace_back();
    std::memcpy(found.word, w.text, w.chars);
    found.word[w.chars] = 0;
    found.score = score;
    found.count = uint8_t(w.depth);
    cells_into(found.cells);
    f.slots[h] = RulesFinderSlot{node, uint32_t(w.out->size())};
}

// The walk goes on from node, which the path's last block (at) reached; the
// letters are those of node's children that at's neighbours hold (not none).
// A child is stepped into only when a word ends there or one of its own
// letters is on a neighbour of its block: most branches end a step early,
// without a call.
void extend(Walk &w, uint32_t node, uint8_t at, uint32_t letters)
{
    // At most 14 characters before the block clicked last: in the click
    // order, that is the path so far; read backwards, all but the first block.
    if (w.depth >= RULES_PATH_MAX || (!w.reversed && w.chars > RULES_BEFORE_LAST_MAX)) return;
    const RulesNode &here = w.nodes[node];
    const uint32_t mask = here.mask;
    // The neighbours that go on, letter by letter of those the tree
    // continues with and the neighbours hold, their tree nodes fetched ahead
    // of the walk. (The order of the walk decides nothing: ties between
    // selections are settled by walked_before.)
    uint8_t next_cell[8], next_back[8];
    uint32_t next_node[8];
    unsigned n = 0;
    const uint8_t *slots_of = w.by_first[at];
    do {
        unsigned l = unsigned(__builtin_ctz(letters));
        letters &= letters - 1;
        uint32_t child = here.first + popcount(mask & ((1u << l) - 1));
        for (unsigned slots = slots_of[l]; slots; slots &= slots - 1) {
            uint8_t next = NEIGHBOURS.list[at][__builtin_ctz(slots)];
            if (w.used[next]) continue;
            uint8_t letter = w.letter[next];
            uint32_t to = child;
            if (letter == Q) {
                unsigned before_last = w.reversed ? w.chars + 2 - w.first_chars : w.chars;
                if (before_last > RULES_BEFORE_LAST_MAX) continue;
                to = step(w, node, letter);
                if (!to) continue;
            } else if (w.reversed && w.chars + 1 - w.first_chars > RULES_BEFORE_LAST_MAX) {
                continue;
            }
            __builtin_prefetch(&w.nodes[to]);
            next_back[n] = NEIGHBOURS.back[at][__builtin_ctz(slots)];
            next_cell[n] = next;
            next_node[n++] = to;
        }
    } while (letters);
    for (unsigned i = 0; i < n; i++) {
        uint8_t next = next_cell[i];
        uint32_t to = next_node[i];
        uint8_t letter = w.letter[next];
        unsigned add = letter == Q ? 2 : 1;
        uint32_t child = w.nodes[to].mask;
        bool ends = w.chars + add >= 3 && (child & (RULES_NODE_TERMINAL | RULES_NODE_BLOCKED)) == RULES_NODE_TERMINAL;
        uint32_t goes_on = child & w.near_but[next][next_back[i]];  // at is on the path
        if (!ends && !goes_on) continue;
        if (letter == Q) {
            unsigned a = w.reversed ? 'u' - 'a' : Q, b = w.reversed ? Q : 'u' - 'a';
            w.text[w.chars] = char('a' + a);
            w.text[w.chars + 1] = char('a' + b);
        } else {
            w.text[w.chars] = char('a' + letter);
        }
        uint32_t sum = w.sum, word_mult = w.word_mult;
        w.sum += w.points[next];
        w.word_mult *= w.mult[next];
        w.used[next] = 1;
        w.path[w.depth++] = next;
        w.chars += add;
        if (ends) record(w, to);
        if (goes_on) extend(w, to, next, goes_on);
        w.chars -= add;
        w.depth--;
        w.used[next] = 0;
        w.sum = sum;
        w.word_mult = word_mult;
    }
}

// The entries in the order of their keys, equal keys in the order given: a
// radix sort, a byte a pass from the lowest, leaving out the bytes every key
// shares (the high bytes of the inverted scores).
void sort_by_key(std::vector<RulesSortEntry> &v, std::vector<RulesSortEntry> &spare)
{
    size_t n = v.size();
    if (n < 2) return;
    spare.resize(n);
    uint32_t count[8][256] = {};
    for (const RulesSortEntry &e : v)
        for (unsigned b = 0; b < 8; b++) count[b][(e.key >> (8 * b)) & 0xFF]++;
    RulesSortEntry *from = v.data(), *to = spare.data();
    for (unsigned b = 0; b < 8; b++) {
        uint32_t *c = count[b];
        if (c[(from[0].key >> (8 * b)) & 0xFF] == n) continue;
        uint32_t sum = 0;
        for (unsigned d = 0; d < 256; d++) {
            uint32_t k = c[d];
            c[d] = sum;
            sum += k;
        }
        for (size_t i = 0; i < n; i++) to[c[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != v.data()) v.swap(spare);
}

}  // namespace

size_t rules_find(const RulesState &s, const RulesDict &d, RulesFinder &f, std::vector<RulesFound> &out)
{
    out.clear();
    if (d.nodes.empty()) return 0;
    if (f.slots.size() < 2048) f.slots.assign(2048, RulesFinderSlot{});
    else std::fill(f.slots.begin(), f.slots.end(), RulesFinderSlot{});
    Walk w;
    w.s = &s;
    w.d = &d;
    w.nodes = d.nodes.data();
    w.f = &f;
    w.out = &out;
    w.reversed = s.reversed != 0;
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
    }
    std::memset(w.used, 0, sizeof w.used);
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        uint8_t letter = w.letter[i];
        w.first_bit[i] = letter == NONE ? 0 : 1u << (letter == Q && w.reversed ? 'u' - 'a' : letter);
    }
    std::memset(w.by_first, 0, sizeof w.by_first);
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        w.near[i] = 0;
        for (unsigned k = 0; k < NEIGHBOURS.count[i]; k++) {
            uint32_t b = w.first_bit[NEIGHBOURS.list[i][k]];
            w.near[i] |= b;
            w.near_but[i][k] = 0;
            for (unsigned m = 0; m < NEIGHBOURS.count[i]; m++)
                if (m != k) w.near_but[i][k] |= w.first_bit[NEIGHBOURS.list[i][m]];
            if (b) w.by_first[i][__builtin_ctz(b)] |= uint8_t(1u << k);
        }
    }
    // The start cells letter by letter, so that the part of the tree under a
    // letter is walked from all its cells while it is in the cache.
    uint8_t starts[RULES_CELLS];
    unsigned n_starts = 0;
    for (unsigned l = 0; l < 26; l++)
        for (uint8_t i = 0; i < RULES_CELLS; i++)
            if (w.letter[i] == l) starts[n_starts++] = i;
    for (unsigned k = 0; k < n_starts; k++) {
        uint8_t start = starts[k];
        w.chars = 0;
        uint32_t node = step(w, 0, w.letter[start]);
        if (!node) continue;
        w.used[start] = 1;
        w.sum = w.points[start];
        w.word_mult = w.mult[start];
        w.path[0] = start;
        w.depth = 1;
        w.chars = w.first_chars = w.letter[start] == Q ? 2 : 1;
        // One block is too short for a word ("qu" too).
        uint32_t letters = w.nodes[node].mask & w.near[start];
        if (letters) extend(w, node, start, letters);
        w.used[start] = 0;
    }
    // Best score first, then alphabetical: one 64-bit key per word, the
    // inverted score and the first six letters (5 bits each, 0 past the
    // end); words alike in those are put in order by their whole text
    // afterwards.
    constexpr unsigned KEY_LETTERS = 6;
    f.order.resize(out.size());
    for (size_t i = 0; i < out.size(); i++) {
        uint64_t letters = 0;
        const char *word = out[i].word;
        for (unsigned k = 0, end = 0; k < KEY_LETTERS; k++) {
            if (!end && !word[k]) end = 1;
            letters = letters << 5 | (end ? 0 : uint64_t(word[k] - 'a' + 1));
        }
        f.order[i] = RulesSortEntry{uint64_t(~out[i].score) << 32 | letters, uint32_t(i)};
    }
    sort_by_key(f.order, f.spare);
    for (size_t i = 1; i < f.order.size(); i++) {
        // Alike in the key: insertion by the whole words.
        for (size_t j = i; j > 0 && f.order[j].key == f.order[j - 1].key &&
                           std::strcmp(out[f.order[j].entry].word, out[f.order[j - 1].entry].word) < 0;
             j--)
            std::swap(f.order[j], f.order[j - 1]);
    }
    f.sorted.resize(out.size());
    for (size_t i = 0; i < out.size(); i++) f.sorted[i] = out[f.order[i].entry];
    out.swap(f.sorted);
    return out.size();
}
