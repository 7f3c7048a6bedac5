// rules_finder: every word the board can spell, with a selection and a score.
//
// rules_find lists each distinct word that some clickable selection on the
// board would make valid (rules_check): neighbouring blocks, diagonals
// included, each at most once, none locked by iron bars, a Q reading "qu", at
// least 3 characters, at most 14 before the block clicked last, a word of
// the dictionary and not of the block-list, read backwards from the block
// clicked last in the reversed words mode. Each word comes with the
// selection that earns the most for it (the first walked among equals) and
// that score (among equals, the selection that comes first cell by cell in
// the order it is walked: click order, backwards in the reversed mode); the
// list is sorted best score first, then alphabetically. Long words that
// would count only by switching the reversed mode are not listed.
//
// The walk follows the board and the compact letter tree together. Per board,
// each cell gets the mask of the letters its neighbours start with and, per
// letter, the mask of the neighbours that hold it (the cells' neighbour lists
// are fixed); at a tree node the letters that go on are one AND of the node's
// mask with the cell's, so a branch ends as soon as no neighbour's letter
// continues a word, and only the neighbours with such a letter are looked
// at. A child is stepped into only when a word ends there or one of its
// letters is held by a neighbour of its block other than the block before
// it (most branches end there, without a call). Start cells are taken letter
// by letter so that the tree under a letter is walked from all of its cells
// while it is in the cache; the score is summed as the walk goes. A word's
// tree node ends every path that spells it, so words are told apart by their
// end node (one table slot holds the node and the entry). The list is put in
// order by a radix sort on a 64-bit key (inverted score, first six letters),
// whole words compared only where keys agree.
#pragma once

#include <cstdint>
#include <vector>

#include "rules.h"
#include "rules_dict.h"

struct RulesFound {
    char word[RULES_WORD_MAX];     // as read (backwards in the reversed mode)
    uint32_t score;
    uint8_t count;
    uint8_t cells[RULES_PATH_MAX];  // click order
};

struct RulesFinderSlot {
    uint32_t node;   // the tree node a found word ends at
    uint32_t entry;  // its entry in the result + 1 (0: a free slot)
};

struct RulesSortEntry {
    uint64_t key;    // the inverted score, then the first letters
    uint32_t entry;
};

// Scratch space reused from one run to the next (one per thread).
struct RulesFinder {
    std::vector<RulesFinderSlot> slots;  // open addressing by tree node
    std::vector<RulesSortEntry> order, spare;
    std::vector<RulesFound> sorted;
};

// Fills out with every word of the board; returns the count.
size_t rules_find(const RulesState &s, const RulesDict &d, RulesFinder &f, std::vector<RulesFound> &out);
