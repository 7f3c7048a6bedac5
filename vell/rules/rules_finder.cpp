// The word finder over the rules' state and compact letter tree.
#include "rules_finder.h"

#include <algorithm>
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
    uint8_t path[RULES_PATH_MAX];
    unsigned depth;
    unsigned chars;
    unsigned first_chars;
    char text[RULES_WORD_MAX + 2];
    Mask used;
};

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

void record(Walk &w, uint32_t node)
{
    uint8_t cells[RULES_PATH_MAX];
    for (unsigned i = 0; i < w.depth; i++) cells[i] = w.path[w.reversed ? w.depth - 1 - i : i];
    uint32_t score = rules_path_score(*w.s, cells, w.depth);
    RulesFinder &f = *w.f;
    if (f.stamp[node] == f.run) {
        RulesFound &found = (*w.out)[f.index[node]];
        if (score > found.score) {
            found.score = score;
            found.count = uint8_t(w.depth);
            std::memcpy(found.cells, cells, w.depth);
        }
        return;
    }
    w.text[w.chars] = 0;
    f.stamp[node] = f.run;
    if (rules_word_blocked(w.text)) {
        f.index[node] = UINT32_MAX;  // never a word; stays marked for this run
        f.stamp[node] = f.run;
        return;
    }
    RulesFound found;
    std::memcpy(found.word, w.text, w.chars + 1);
    found.score = score;
    found.count = uint8_t(w.depth);
    std::memcpy(found.cells, cells, w.depth);
    f.index[node] = uint32_t(w.out->size());
    w.out->push_back(found);
}

void extend(Walk &w, uint32_t node)
{
    uint8_t at = w.path[w.depth - 1];
    if (w.chars >= 3 && rules_dict_terminal(*w.d, node)) {
        if (w.f->stamp[node] != w.f->run || w.f->index[node] != UINT32_MAX) record(w, node);
    }
    uint32_t mask = w.d->nodes[node].mask & ~RULES_NODE_TERMINAL;
    if (!mask || w.depth >= RULES_PATH_MAX) return;
    for (unsigned i = 0; i < NEIGHBOURS.count[at]; i++) {
        uint8_t next = NEIGHBOURS.list[at][i];
        uint8_t letter = w.letter[next];
        if (letter == NONE || (w.used & bit(next))) continue;
        unsigned first_char = letter == Q ? (w.reversed ? 'u' - 'a' : Q) : letter;
        if (!(mask & (1u << first_char))) continue;
        unsigned add = letter == Q ? 2 : 1;
        unsigned before_last = w.reversed ? w.chars + add - w.first_chars : w.chars;
        if (before_last > RULES_BEFORE_LAST_MAX) continue;
        uint32_t child = step(w, node, letter);
        if (!child) continue;
        w.used |= bit(next);
        w.path[w.depth++] = next;
        w.chars += add;
        extend(w, child);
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
    if (f.stamp.size() != d.nodes.size()) {
        f.stamp.assign(d.nodes.size(), 0);
        f.index.assign(d.nodes.size(), 0);
        f.run = 0;
    }
    if (++f.run == 0) {
        std::fill(f.stamp.begin(), f.stamp.end(), 0);
        f.run = 1;
    }
    Walk w;
    w.s = &s;
    w.d = &d;
    w.f = &f;
    w.out = &out;
    w.reversed = s.reversed != 0;
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        uint16_t code = s.blocks[i];
        unsigned l = code & CODE_LETTER;
        w.letter[i] = code && !rules_cell_locked(s, i) ? uint8_t(l ? (l <= 26 ? l - 1 : 25) : 0) : NONE;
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
    std::sort(out.begin(), out.end(), [](const RulesFound &x, const RulesFound &y) {
        if (x.score != y.score) return x.score > y.score;
        return std::strcmp(x.word, y.word) < 0;
    });
    return out.size();
}
