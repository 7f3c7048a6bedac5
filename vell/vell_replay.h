// vell_replay: a game record played back through the real game.
//
// The record and how far it has got are vell_replay_moves'; this module
// makes its moves through the game's own input, as a player makes them: a
// word's cells clicked (cell_click) and submitted (word_submit), the key
// and the scrambler used, an action turn run out, a saved game resumed.
// replay_ready says when the game has come to the next move: the board
// takes input, the counter shows what it showed when the move was made, and
// in the action mode the game's time has come to the move's.
//
// vell-castle --replay plays the moves in the window (replay_tick, each
// frame of the game screen: a move 1.5 s after the last one's animations
// end, or at its own time in the action mode; tips and the castle-complete
// scroll answered after the same pause); vell-play's "replay" makes them on
// its virtual clock.
#pragma once

#include <cstdint>

#include "vell_replay_moves.h"

// The game has come to the next move.
bool replay_ready(void);
// Makes the next move through the game's input; false when the game refused
// it (the replay stops there). A timeout the game's own clock already ran
// (it is in the game's record) is only counted.
bool replay_make(void);
// The game's time now (from its start), as records keep it.
uint32_t replay_game_time(void);
// Per frame of the game screen in vell-castle: paces the replay; command
// runs a command of the game's movies (answering a tip or a scroll).
void replay_tick(void (*command)(const char *));
