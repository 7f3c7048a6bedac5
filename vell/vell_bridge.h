// vell_bridge: the game's record seen as a rules state, and the rules'
// dictionary read from an archive.
//
// bridge_state reads the board's block codes, the score and counter,
// castle, stage, bars, shields, slidey and bonus counts, modes and the
// played words' scores out of `game` into a RulesState, so the players of
// rules_ai can choose a move on the game as it stands.
#pragma once

#include "rules.h"
#include "rules_dict.h"

// The rules state of the game in progress (its random generator left 0).
RulesState bridge_state(void);
// Reads "words/wordlist.dat" of the archive at wad_path into dict; false
// with a message on standard error when the archive or its word list is
// missing or malformed.
bool bridge_dict_from_wad(const char *wad_path, RulesDict &dict);
