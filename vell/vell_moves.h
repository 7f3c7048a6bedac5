// vell_moves: the player's moves, applied by the rules core.
//
// Input makes a move; moves_apply hands it to the rules with the game as it
// stands (bridge_state, and the game's copy of the rules' random generator)
// and returns what the rules made of it: whether they took it, the new
// state and the events, which the views turn into animations. The game's
// random generator moves on with the rules'.
//
// The key and the scrambler are applied this way; a word and a turn running
// out still run the game's own steps in step with the rules (vell_falls,
// vell_extras, vell_bars).
#pragma once

#include "rules.h"

// A move of kind made now, with the counter as it shows (it stays so: the
// move holds the board through no falls).
RulesMove moves_now(rules_move_kind kind);
// False when the rules refused the move (nothing changed then).
bool moves_apply(const RulesMove &m, RulesState &next, RulesResult &r);
