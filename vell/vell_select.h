// vell_select: the player's selection.
//
// The player spells a word by clicking a path
// of neighbouring blocks (diagonals included): each selected block carries a
// mask, the word's letters are echoed below the board (the bottom letters,
// a Q giving "q" and "u"), and the submit button and the masks show at every
// click whether the selection is a word. Clicking the last selected block
// again, the submit button, Enter or Space submits it.
//
// A word submitted is the rules' move (vell_moves): they take or refuse it.
// Words are validated against the dictionary and the block-list; in the
// reversed words mode every word reads backwards, and submitting a word of 7
// or more characters that reads as a word only the other way round switches
// the mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vell_board.h"  // selection_length, selection_valid_word
#include "zeb_movie.h"

// A click on a new block while this many bottom letters stand starts over,
// so a selection grows only while it spells at most 14 characters.
constexpr unsigned BOTTOM_LETTERS_MAX = 15;
// Longest selection word in characters: 15 bottom letters, and a Q as the
// last click adds two.
constexpr unsigned WORD_MAX = 16;


// The selection's word (lower case, "qu" for a Q) into buf; returns its length.
size_t selection_word(char *buf, size_t size);
// 1 when the current selection is a valid word. Submitting (1) also runs the
// zorbo egg and may switch the reversed words mode. The word as found is kept
// in the game's word buffer (selection_valid_word).
int word_validate(int submitting);

// The board's reaction to a click on the block at (c, r).
void cell_click(unsigned c, unsigned r);
// Keeps the first k selected cells (freeing the others' masks) and updates
// the submit display; selection_clear keeps none.
void selection_truncate(uint32_t k);
void selection_clear(void);
// Validates the selection for submission and accepts or rejects it.
void word_submit(void);

void bottom_letter_add(char ch);
void bottom_letters_clear(void);
// Moves every bottom letter to its place under the current mode.
void bottom_letters_relayout(void);
// Switches the reversed words mode on or off (nothing when unchanged).
void reversed_words_set(int on);
// Replaces the submit button and every selected block's mask.
void submit_display_update(int valid);
// Plays the not-a-word sound when the mixer is open and audio is on.
void not_a_word_sound(void);
// Shows why a submitted word was refused ("Word-Too-Short" or
// "Word-Not-A-Word") in the word's worth box for about a second.
void word_rejected_show(const char *reason);
