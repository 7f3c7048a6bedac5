// rules_type: the paths a typed text can take on the board, and the score
// below which the next word is weak.
#include "rules_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t Q = 'q' - 'a';
constexpr uint8_t NO_LETTER = 0xFF;

bool bit(const uint64_t *m, unsigned i) { return (m[i >> 6] >> (i & 63)) & 1; }
void bit_set(uint64_t *m, unsigned i) { m[i >> 6] |= uint64_t(1) << (i & 63); }
void bit_clear(uint64_t *m, unsigned i) { m[i >> 6] &= ~(uint64_t(1) << (i & 63)); }

// The letter a free, unlocked cell offers (0 for A), or NO_LETTER.
uint8_t cell_letter(const RulesTypeBoard &b, unsigned cell)
{
    uint16_t code = b.blocks[cell];
    unsigned l = code & CODE_LETTER;
    if (!l || bit(b.locked, cell)) return NO_LETTER;
    return uint8_t(l <= 26 ? l - 1 : 25);
}

bool neighbours(unsigned a, unsigned b)
{
    int dc = int(a / RULES_ROWS) - int(b / RULES_ROWS), dr = int(a % RULES_ROWS) - int(b % RULES_ROWS);
    return a != b && dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1;
}

struct Found {
    RulesTyped path;
    uint32_t order;
};

struct Walk {
    const RulesTypeBoard &board;
    const uint8_t *letters;
    unsigned n;
    uint64_t can[RULES_PATH_MAX][2];  // cells from which letters i.. can be read (cells may repeat)
    uint8_t path[RULES_PATH_MAX];
    uint64_t used[2];
    uint32_t steps;
    uint32_t walked;
    RulesState scoring;               // the board's blocks, for rules_path_score
    std::vector<Found> found;
};

void keep(Walk &w)
{
    Found f = {};
    f.path.count = uint8_t(w.n);
    std::memcpy(f.path.cells, w.path, w.n);
    f.path.score = rules_path_score(w.scoring, w.path, w.n);
    f.order = w.walked++;
    if (w.found.size() < RULES_TYPE_PATHS_MAX) {
        w.found.push_back(f);
        return;
    }
    // Full: the new path replaces the worst kept (the latest walked among equals).
    auto worse = [](const Found &a, const Found &b) {
        return a.path.score != b.path.score ? a.path.score < b.path.score : a.order > b.order;
    };
    auto worst = std::min_element(w.found.begin(), w.found.end(),
                                  [&](const Found &a, const Found &b) { return worse(a, b); });
    if (worse(*worst, f)) *worst = f;
}

void walk_from(Walk &w, unsigned i)
{
    if (i == w.n) {
        keep(w);
        return;
    }
    unsigned last = w.path[i - 1];
    int c0 = int(last / RULES_ROWS), r0 = int(last % RULES_ROWS);
    for (int dc = -1; dc <= 1; dc++)
        for (int dr = -1; dr <= 1; dr++) {
            int c = c0 + dc, r = r0 + dr;
            if ((!dc && !dr) || c < 0 || r < 0 || c >= int(RULES_COLUMNS) || r >= int(RULES_ROWS)) continue;
            unsigned cell = unsigned(c) * RULES_ROWS + unsigned(r);
            if (!bit(w.can[i], cell) || bit(w.used, cell)) continue;
            if (++w.steps > RULES_TYPE_STEPS_MAX) return;
            w.path[i] = uint8_t(cell);
            bit_set(w.used, cell);
            walk_from(w, i + 1);
            bit_clear(w.used, cell);
        }
}

}  // namespace

RulesTypeBoard rules_type_board(const RulesState &s)
{
    RulesTypeBoard b = {};
    std::memcpy(b.blocks, s.blocks, sizeof b.blocks);
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (rules_cell_locked(s, i)) bit_set(b.locked, i);
    return b;
}

unsigned rules_type_letters(std::string_view text, uint8_t *letters)
{
    unsigned n = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char ch = text[i];
        if (ch < 'a' || ch > 'z' || n == RULES_PATH_MAX) return 0;
        letters[n++] = uint8_t(ch - 'a');
        if (ch == 'q' && i + 1 < text.size() && text[i + 1] == 'u') i++;
    }
    return n;
}

size_t rules_type_paths(const RulesTypeBoard &b, std::string_view text, const uint8_t *prefix, unsigned prefix_n,
                        std::vector<RulesTyped> &out)
{
    out.clear();
    uint8_t letters[RULES_PATH_MAX];
    unsigned n = rules_type_letters(text, letters);
    if (n == 0 || prefix_n > n) return 0;
    unsigned chars = n;
    for (unsigned i = 0; i < n; i++) chars += letters[i] == Q;
    if (chars > RULES_TYPE_CHARS_MAX) return 0;

    Walk w{b, letters, n, {}, {}, {}, 0, 0, {}, {}};
    std::memcpy(w.scoring.blocks, b.blocks, sizeof b.blocks);
    // From the end backwards: a cell can read letters i.. when it offers
    // letter i and (but for the last) touches a cell that can read i + 1 ...
    for (unsigned i = n; i-- > 0;)
        for (unsigned cell = 0; cell < RULES_CELLS; cell++) {
            if (cell_letter(b, cell) != letters[i]) continue;
            bool on = i + 1 == n;
            int c0 = int(cell / RULES_ROWS), r0 = int(cell % RULES_ROWS);
            for (int c = c0 - 1; !on && c <= c0 + 1; c++)
                for (int r = r0 - 1; !on && r <= r0 + 1; r++)
                    on = c >= 0 && r >= 0 && c < int(RULES_COLUMNS) && r < int(RULES_ROWS) &&
                         (c != c0 || r != r0) && bit(w.can[i + 1], unsigned(c) * RULES_ROWS + unsigned(r));
            if (on) bit_set(w.can[i], cell);
        }
    // The prefix must read the text's first blocks as a clickable path.
    for (unsigned i = 0; i < prefix_n; i++) {
        unsigned cell = prefix[i];
        if (cell >= RULES_CELLS || cell_letter(b, cell) != letters[i] || bit(w.used, cell)) return 0;
        if (i > 0 && !neighbours(cell, prefix[i - 1])) return 0;
        w.path[i] = uint8_t(cell);
        bit_set(w.used, cell);
    }
    if (prefix_n > 0) {
        if (prefix_n < n && !bit(w.can[prefix_n - 1], prefix[prefix_n - 1])) return 0;
        walk_from(w, prefix_n);
    } else {
        for (unsigned cell = 0; cell < RULES_CELLS && w.steps <= RULES_TYPE_STEPS_MAX; cell++) {
            if (!bit(w.can[0], cell)) continue;
            w.path[0] = uint8_t(cell);
            bit_set(w.used, cell);
            walk_from(w, 1);
            bit_clear(w.used, cell);
        }
    }
    std::sort(w.found.begin(), w.found.end(), [](const Found &a, const Found &b2) {
        return a.path.score != b2.path.score ? a.path.score > b2.path.score : a.order < b2.order;
    });
    for (const Found &f : w.found) out.push_back(f.path);
    return out.size();
}

uint32_t rules_weak_below(const RulesState &s)
{
    // The next word is the (words + 1)th: the rule judges it once more than
    // ten words stand, against the newest 25 before it.
    if (s.action || s.words < 10) return 0;
    const unsigned ring = RULES_WEAK_WINDOW + 1;
    uint32_t window = s.words < RULES_WEAK_WINDOW ? s.words : RULES_WEAK_WINDOW;
    double mean = 0;
    for (uint32_t i = 0; i < window; i++) mean += s.recent[(s.words - window + i) % ring];
    mean /= window;
    double squares = 0;
    for (uint32_t i = 0; i < window; i++) {
        double d = double(s.recent[(s.words - window + i) % ring]) - mean;
        squares += std::floor(d * d + 0.5);
    }
    double variance = squares / window;
    double deviation = variance > 0 ? std::sqrt(variance) : 0;
    double factor = 0.5 - 0.025 * s.castle;
    if (factor < 0.2) factor = 0.2;
    double below = std::ceil(mean - deviation * factor);
    if (below <= 0) return 0;
    uint32_t n = uint32_t(below);
    // Rounding at the edge: settle on the rule's own verdict.
    auto weak = [&s](uint32_t score) {
        RulesState t = s;
        t.recent[t.words % ring] = score;
        t.words++;
        return rules_word_is_weak(t);
    };
    while (n > 0 && !weak(n - 1)) n--;
    while (weak(n)) n++;
    return n;
}
