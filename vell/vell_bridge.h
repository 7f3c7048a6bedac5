// vell_bridge: the game's record seen as a rules state, and the rules'
// dictionary read from an archive.
//
// bridge_state reads what the game shows (the board's block codes, the
// score and counter, castle, stage, bars, shields held, modes and the played
// words' scores) out of `game` into a RulesState: a resumed game's rules
// state starts from it, and the game's display is checked against the
// rules' own state with it (vell_moves).
#pragma once

#include "rules.h"
#include "rules_dict.h"

// The game's display as a rules state (its random generator and what the
// rules hold pending left 0).
RulesState bridge_state(void);
// Reads "words/wordlist.dat" of the archive at wad_path into dict; false
// with a message on standard error when the archive or its word list is
// missing or malformed.
bool bridge_dict_from_wad(const char *wad_path, RulesDict &dict);
