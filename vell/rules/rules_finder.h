// rules_finder: every word the board can spell, with a selection and a score.
//
// rules_find lists each distinct word that some clickable selection on the
// board would make valid (rules_check): neighbouring blocks, diagonals
// included, each at most once, none locked by iron bars, a Q reading "qu", at
// least 3 characters, at most 14 before the block clicked last, a word of
// the dictionary and not of the block-list, read backwards from the block
// clicked last in the reversed words mode. Each word comes with the
// selection that earns the most for it (the first walked among equals) and
// that score; the list is sorted best score first, then alphabetically. Long
// words that would count only by switching the reversed mode are not listed.
//
// The walk follows the board and the compact letter tree together: the
// cells' neighbour lists are fixed, the path's cells are a bit mask, a step
// down the tree is a mask test, and a branch ends as soon as no neighbour's
// letter continues a word. A word's tree node ends every path that spells
// it, so words are told apart by their end node.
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

// Scratch space reused from one run to the next (one per thread).
struct RulesFinder {
    std::vector<uint32_t> keys;    // open addressing: tree node of a found word
    std::vector<uint32_t> index;   // its entry in the result + 1 (0: a free slot)
    std::vector<uint64_t> order;   // sort keys
    std::vector<RulesFound> sorted;
};

// Fills out with every word of the board; returns the count.
size_t rules_find(const RulesState &s, const RulesDict &d, RulesFinder &f, std::vector<RulesFound> &out);
