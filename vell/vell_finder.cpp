// vell_finder: every word the board can spell, with a selection and a score.
#include "vell_finder.h"

#include "rules.h"

#include <cstdlib>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_dict.h"
#include "vell_score.h"

namespace {

constexpr uint8_t NO_LETTER = 0xFF;
constexpr unsigned NEIGHBOURS_MAX = 8;
// Every block but the one clicked last spells at most this many characters.
constexpr unsigned BEFORE_LAST_MAX = BOTTOM_LETTERS_MAX - 1;
constexpr uint32_t TABLE_START = 1024;  // slots of the end-node table (a power of two)

// Block-list words by (length, first letter, last letter): a found word whose
// triple is not marked cannot be on the list, so only the marked few are
// compared in full (word_is_blocked).
struct BlockFilter {
    uint8_t marks[WORD_MAX + 1][26][26 / 8 + 1];
    bool ready;
};
BlockFilter block_filter;

void block_filter_prepare(void)
{
    if (block_filter.ready) return;
    for (const char *const *entry = word_blocklist; **entry; ++entry) {
        size_t n = std::strlen(*entry);
        const char *w = *entry;
        if (n > WORD_MAX || w[0] < 'a' || w[0] > 'z' || w[n - 1] < 'a' || w[n - 1] > 'z') continue;
        unsigned last = unsigned(w[n - 1] - 'a');
        block_filter.marks[n][w[0] - 'a'][last / 8] |= uint8_t(1u << (last % 8));
    }
    block_filter.ready = true;
}

bool blocked(const char *word, size_t n)
{
    unsigned first = unsigned(word[0] - 'a'), last = unsigned(word[n - 1] - 'a');
    if (!(block_filter.marks[n][first][last / 8] & (1u << (last % 8)))) return false;
    return word_is_blocked(word) != 0;
}

struct Walk {
    const Dictionary *dict;
    bool reversed;
    uint8_t letter[BOARD_CELLS];  // letter index of a playable cell, else NO_LETTER
    uint8_t neighbours[BOARD_CELLS][NEIGHBOURS_MAX];
    uint8_t neighbour_count[BOARD_CELLS];
    bool used[BOARD_CELLS];
    uint8_t path[WORD_MAX];       // cells in walk order (click order unless reversed)
    unsigned depth;
    unsigned chars;               // characters the path spells
    unsigned first_chars;         // characters of the path's first block
    char text[WORD_MAX + 2];      // the word as read
    zeb_array *out;
    RulesState board;             // the block codes the scores are read from
    // End-node table: open addressing, node -> index into out + 1 (0: free).
    const DictNode **keys;
    uint32_t *values;
    uint32_t slots;
    uint32_t filled;
};

const DictNode *child_with(const DictNode *node, char letter)
{
    for (const DictNode *c = node->child; c; c = c->next)
        if (c->letter == letter) return c;
    return nullptr;
}

uint32_t slot_of(const Walk &w, const DictNode *node)
{
    uintptr_t h = reinterpret_cast<uintptr_t>(node) / sizeof(DictNode);
    h *= 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 32) & (w.slots - 1);
}

void table_grow(Walk &w)
{
    const DictNode **old_keys = w.keys;
    uint32_t *old_values = w.values;
    uint32_t old_slots = w.slots;
    w.slots = old_slots * 2;
    w.keys = zeb_new_zeroed<const DictNode *>(w.slots);
    w.values = zeb_new_zeroed<uint32_t>(w.slots);
    for (uint32_t i = 0; i < old_slots; i++) {
        if (!old_values[i]) continue;
        uint32_t s = slot_of(w, old_keys[i]);
        while (w.values[s]) s = (s + 1) & (w.slots - 1);
        w.keys[s] = old_keys[i];
        w.values[s] = old_values[i];
    }
    zeb_free(old_keys);
    zeb_free(old_values);
}

// The path's cells in click order.
uint32_t click_order(const Walk &w, Cell *cells)
{
    for (unsigned i = 0; i < w.depth; i++) {
        uint8_t at = w.path[w.reversed ? w.depth - 1 - i : i];
        cells[i] = Cell{uint8_t(at / BOARD_ROWS), uint8_t(at % BOARD_ROWS)};
    }
    return w.depth;
}

// The path ends on a word's node: keep it, or keep the better selection.
void record(Walk &w, const DictNode *node)
{
    uint32_t s = slot_of(w, node);
    while (w.values[s] && w.keys[s] != node) s = (s + 1) & (w.slots - 1);
    Cell cells[WORD_MAX];
    uint32_t n = click_order(w, cells);
    if (w.values[s]) {
        FoundWord *f = array_item<FoundWord>(w.out, w.values[s] - 1);
        uint32_t score = cells_score_on(w.board, cells, n);
        if (score > f->score) {
            f->score = score;
            f->count = uint8_t(n);
            std::memcpy(f->cells, cells, n * sizeof(Cell));
        }
        return;
    }
    w.text[w.chars] = '\0';
    if (blocked(w.text, w.chars)) return;
    FoundWord f = {};
    std::memcpy(f.word, w.text, w.chars + 1);
    f.score = cells_score_on(w.board, cells, n);
    f.count = uint8_t(n);
    std::memcpy(f.cells, cells, n * sizeof(Cell));
    w.keys[s] = node;
    w.values[s] = array_push_copy(w.out, &f, sizeof f);  // the new count: index + 1
    if (++w.filled * 2 > w.slots) table_grow(w);
}

// Steps from node (none: the roots) down by the block's characters, writing
// them into the text; none when no word goes on that way.
const DictNode *step(Walk &w, const DictNode *node, uint8_t letter)
{
    char ch = char('a' + letter);
    char pair[2] = {ch, 0};
    unsigned n = 1;
    if (ch == 'q') {
        pair[0] = w.reversed ? 'u' : 'q';
        pair[1] = w.reversed ? 'q' : 'u';
        n = 2;
    }
    for (unsigned i = 0; i < n; i++) {
        node = node ? child_with(node, pair[i]) : w.dict->roots[pair[i] - 'a'];
        if (!node) return nullptr;
        w.text[w.chars + i] = pair[i];
    }
    return node;
}

void extend(Walk &w, const DictNode *node)
{
    uint8_t at = w.path[w.depth - 1];
    if (node->terminal && node->count <= 1 && w.chars >= 3) record(w, node);
    if (!node->child || w.depth >= WORD_MAX) return;
    for (unsigned i = 0; i < w.neighbour_count[at]; i++) {
        uint8_t next = w.neighbours[at][i];
        if (w.used[next]) continue;
        uint8_t letter = w.letter[next];
        unsigned add = letter == 'q' - 'a' ? 2 : 1;
        // Every block but the one clicked last: all before the new one, or
        // (reversed, clicked from the far end) all but the first.
        unsigned before_last = w.reversed ? w.chars + add - w.first_chars : w.chars;
        if (before_last > BEFORE_LAST_MAX) continue;
        unsigned chars = w.chars;
        const DictNode *child = step(w, node, letter);
        if (!child) continue;
        w.used[next] = true;
        w.path[w.depth++] = next;
        w.chars = chars + add;
        extend(w, child);
        w.chars = chars;
        w.depth--;
        w.used[next] = false;
    }
}

void board_read(Walk &w)
{
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            const Block *b = block_at(c, r);
            w.letter[cell_index(c, r)] = b && b->letter && !cell_locked(c, r) ? uint8_t(block_letter_index(b)) : NO_LETTER;
        }
    }
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            unsigned i = cell_index(c, r);
            w.neighbour_count[i] = 0;
            if (w.letter[i] == NO_LETTER) continue;
            for (int dc = -1; dc <= 1; dc++) {
                for (int dr = -1; dr <= 1; dr++) {
                    int nc = int(c) + dc, nr = int(r) + dr;
                    if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= int(BOARD_COLUMNS) || nr >= int(BOARD_ROWS))
                        continue;
                    unsigned j = cell_index(unsigned(nc), unsigned(nr));
                    if (w.letter[j] != NO_LETTER) w.neighbours[i][w.neighbour_count[i]++] = uint8_t(j);
                }
            }
        }
    }
}

int found_order(const void *a, const void *b)
{
    const FoundWord *x = static_cast<const FoundWord *>(a), *y = static_cast<const FoundWord *>(b);
    if (x->score != y->score) return x->score > y->score ? -1 : 1;
    return std::strcmp(x->word, y->word);
}

}  // namespace

uint32_t finder_run(const Dictionary *dict, zeb_array *out)
{
    array_clear(out);
    if (out->step < 64) out->step = 64;
    if (!dict) return 0;
    block_filter_prepare();
    Walk w = {};
    w.dict = dict;
    w.reversed = game.reversed_words != 0;
    w.out = out;
    w.slots = TABLE_START;
    w.keys = zeb_new_zeroed<const DictNode *>(w.slots);
    w.values = zeb_new_zeroed<uint32_t>(w.slots);
    board_read(w);
    board_codes(w.board.blocks);
    for (uint8_t start = 0; start < BOARD_CELLS; start++) {
        if (w.letter[start] == NO_LETTER) continue;
        w.chars = 0;
        const DictNode *node = step(w, nullptr, w.letter[start]);
        if (!node) continue;
        w.used[start] = true;
        w.path[0] = start;
        w.depth = 1;
        w.chars = w.first_chars = w.letter[start] == 'q' - 'a' ? 2 : 1;
        extend(w, node);
        w.used[start] = false;
    }
    zeb_free(w.keys);
    zeb_free(w.values);
    if (out->count > 1) std::qsort(out->items, out->count, sizeof(FoundWord), found_order);
    return out->count;
}

uint32_t finder_run_game(zeb_array *out)
{
    return finder_run(vell_dictionary, out);
}

void finder_free(zeb_array *out)
{
    array_free_storage(out);
}
