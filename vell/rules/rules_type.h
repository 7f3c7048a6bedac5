// rules_type: the paths a typed text can take on the board, and the score
// below which the next word is weak.
//
// A player spells by typing: rules_type_paths lists every clickable path
// (neighbouring blocks, diagonals included, each once, none in a locked
// cell) whose blocks read the text, best score first (the first walked among
// equals). A "q" takes a Q block and the "u" after it is part of that block;
// a "q" with no "u" after it (the text as typed so far) takes a Q block too.
// Paths may be asked to begin with a given path (the selection the player
// has clicked or typed so far). The walk first marks, from the text's end
// backwards, the cells from which the rest of the text can still be read
// ignoring repeated cells, so dead branches end at once; a budget of steps
// bounds boards of one repeated letter.
//
// rules_weak_below is the weak-word rule read the other way round: the
// points below which the next word played would be weak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rules.h"

constexpr unsigned RULES_TYPE_CHARS_MAX = 15;   // characters a typed selection may spell
constexpr unsigned RULES_TYPE_PATHS_MAX = 16;   // paths kept, best first
constexpr uint32_t RULES_TYPE_STEPS_MAX = 4000;  // walk steps before the search settles for what it has

struct RulesTyped {
    uint32_t score;
    uint8_t count;
    uint8_t cells[RULES_PATH_MAX];  // click order
};

// The 100 block codes (0 an empty cell) and the locked cells (bit i of cell i).
struct RulesTypeBoard {
    uint16_t blocks[RULES_CELLS];
    uint64_t locked[2];
};

// The board of a rules state (locked cells from its bars).
RulesTypeBoard rules_type_board(const RulesState &s);

// Splits text (lower-case letters) into the letters of its blocks ("qu" and
// a closing "q" one Q block, 0 for A); returns the count, 0 when the text
// holds anything else or needs more than RULES_PATH_MAX blocks.
unsigned rules_type_letters(std::string_view text, uint8_t *letters);

// Every path for text beginning with prefix (prefix_n cells, which must read
// the text's first blocks), best score first, at most RULES_TYPE_PATHS_MAX;
// returns the count. None for a text of more than RULES_TYPE_CHARS_MAX
// characters or one with other characters than letters.
size_t rules_type_paths(const RulesTypeBoard &b, std::string_view text, const uint8_t *prefix, unsigned prefix_n,
                        std::vector<RulesTyped> &out);

// The points below which the next word would be weak (it is weak exactly when
// its score is below this): the ceiling of mean - deviation x factor of the
// weak-word rule over the newest played words (of the mean when the
// deviation is 0). 0 while no word can be weak: fewer than ten words played,
// or the action mode, where slidey blocks come from the clock.
uint32_t rules_weak_below(const RulesState &s);
