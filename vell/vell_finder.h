// vell_finder: every word the board can spell, with a selection and a score.
//
// finder_run lists each distinct word that some selection on the board as it
// stands would make valid, as word_validate judges a selection: a path of
// neighbouring blocks (diagonals included), each block at most once, no block
// in a cell locked by iron bars, a Q block reading "qu", at least 3
// characters, a word of the dictionary and not of the block-list. Each word
// comes with the selection that earns the most for it (cells_score: letters,
// bonus blocks, line and length factors; the first one walked among equals)
// and that score.
//
// Lengths are those a player can click: a click on a new block with 15
// bottom letters shown starts over, so every block but the last one clicked
// spells at most 14 characters together; the longest word has 15 characters,
// or 16 when the last block clicked is a Q.
//
// The reversed words mode is honoured as validation honours it: every word
// reads backwards, from the block clicked last. A finder lists the words that
// count in the mode as it stands; the long words (7 or more characters) that
// would count only by switching the mode on submission are not listed.
//
// The walk follows the board and the dictionary's letter tree together: from
// every playable block it extends the path one neighbour at a time, stepping
// down the tree by the block's letters, and gives up a branch as soon as no
// word begins with what it spells. A word's tree node ends the same path
// whatever cells spell it, so words are told apart by their end node.
#pragma once

#include <cstdint>

#include "vell_select.h"
#include "vell_state.h"
#include "zeb_util.h"

struct Dictionary;

struct FoundWord {
    char word[WORD_MAX + 1];  // lower case, "qu" for a Q block
    uint32_t score;           // what the selection earns
    uint8_t count;            // cells of the selection
    Cell cells[WORD_MAX];     // the selection, in click order
};

// Clears out (an array of FoundWord records) and fills it with every word of
// the current board under the game's reversed words mode, using dict (none
// finds nothing), best score first, then alphabetical. Returns the count.
uint32_t finder_run(const Dictionary *dict, zeb_array *out);

// The same with the game's dictionary (vell_dictionary).
uint32_t finder_run_game(zeb_array *out);

// Frees the storage of a result array.
void finder_free(zeb_array *out);
