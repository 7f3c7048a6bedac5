// vell_score: word scores, the score displays and the bonus blocks.
//
// A word scores, in integer arithmetic:
//
//   word multiplier * (letter points + added points) * line * length
//
// where each letter is worth its points (1, 2, 3 or 6) times 15 times its
// block's letter multiplier, bonus blocks add 50 or 100 points or multiply
// the word by 2 or 3, line is 2 for a straight horizontal, vertical or
// diagonal word of 5 or more characters, and length is L - 5 for L > 5
// characters, else 1 (a Q block counts two characters).
//
// The score counter on screen rolls up towards the score (31 a frame while
// far behind, 7 when close) and the shown value, not the score, drives
// stages, castles and shields. Bonus blocks appear on plain blocks after a
// fall, chosen by the weights of the odds movies; a word made of the four
// centre blocks (from the second castle on, once a game) strips the board of
// specials and deals bonus blocks into its four corner rings.
#pragma once

#include <cstdint>

struct Cell;
struct RulesState;

enum line_shape { LINE_NONE = 0, LINE_HORIZONTAL, LINE_VERTICAL, LINE_DIAGONAL };

// Points of a letter index (0 for A) before the factor 15.
unsigned letter_points(unsigned letter);
// Shape of a path of cells in click order (tested horizontal, vertical,
// diagonal), and of the current selection.
line_shape cells_line_shape(const Cell *cells, uint32_t n);
line_shape selection_line_shape(void);
// The score a selection of these cells (click order) would earn on the
// board as it stands (the rules' path score), the same on the block codes of
// a board read once, and the score of the current selection.
uint32_t cells_score(const Cell *cells, uint32_t n);
uint32_t cells_score_on(const RulesState &board, const Cell *cells, uint32_t n);
uint32_t word_score(void);
// Length factor of a word of L characters.
uint32_t length_factor(unsigned length);

// Per update of the game screen.
void possible_score_update(void);
void score_counter_update(void);
void score_lists_update(void);
void score_lists_draw(struct SurfaceEntry *target);
// Forgets the digit lists so the next update redraws them.
void score_lists_reset(void);

// "block-crumble-start": the rising score over the removed word; adds the word.
void rising_bonus_show(void);
void score_add_word(void);
// The flash over a straight selection of 5 or more characters.
void line_preview_show(void);

// After a fall that follows a word: the bonus blocks the rules placed.
void bonuses_show(void);
// 1 when the selection is the centre-square special.
int centre_special_test(void);
void centre_special_start(void);
// "csquare-0" .. "csquare-3": bonus blocks into ring k's corners.
void corner_bonus(unsigned k);
