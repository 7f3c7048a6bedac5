// vell_scores: the local high-score table.
//
// Entries (score, name, action flag) kept sorted by score, highest first; at
// most five are shown and written. A finished game's score is offered to the
// table; a rank below five opens the high-score screen in name entry mode on
// that row.
#pragma once

#include <cstdint>

#include "zeb_util.h"

union SDL_Event;
struct Movie;

constexpr unsigned SCORES_SHOWN = 5;
constexpr unsigned SCORE_NAME_MAX = 14;
// score_offer's answer for a score that does not rank is at least this.
constexpr uint32_t SCORE_NO_RANK = 1000;

struct ScoreEntry {
    uint32_t score;
    char *name;     // owned
    int action;     // the game ran in the action mode
};

struct ScoreTable {
    zeb_array entries;  // ScoreEntry records
};
extern ScoreTable high_scores;

// Offers a score (with the running game's mode): its row, or a value of at
// least SCORE_NO_RANK when it does not rank.
uint32_t score_offer(uint32_t score);
// Sorts the table, highest first (equal scores keep their order).
// The distance between the centres of two "hs_" glyphs side by side, a then
// b (b 0 after the last): letters stand their ink apart with one even gap
// (a word about as long as at one spacing a letter), digits and the rest
// one spacing.
float hs_step(char a, char b, float spacing);

void scores_sort(void);
void scores_append(uint32_t score, const char *name, int action);
void scores_clear(void);
ScoreEntry *score_entry(uint32_t row);

// The rows on a high-score screen: a name group per row (rebuilt after each
// key of name entry) and the score figures and hourglasses (built once).
struct ScoreRows {
    int entry_mode;
    uint32_t cursor_row;
    int16_t depth;          // the dialog movie's depth
    zeb_array names;        // Movie pointers, one per row
    zeb_array figures;      // Movie pointers
    Movie *cursor;          // "%HS-Cursor", entry mode only
};
// Builds every row (row < 0) or rebuilds one.
void scores_rows_build(ScoreRows *rows, int row);
void scores_rows_free(ScoreRows *rows);
// Name entry: a key of the entry mode. Returns 1 when the key finished the
// entry (Enter).
int score_name_key(ScoreRows *rows, const SDL_Event *event);
