// vell_replay: a game record played back through the real game.
//
// replay_load reads a record (docs/GAME-RECORDS.md); the next new game is
// then dealt from its seed in its mode (replay_deal, from game_start), and
// its moves are made through the game's own input, as a player makes them:
// a word's cells clicked (cell_click) and submitted (word_submit), the key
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
//
// While a replay is loaded the player's files and the online tables are
// left alone: no saved game, record, high score or statistics is written or
// deleted, and no score is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rules.h"

// Reads the record at path; false with the reason in error. With watch set
// the game paces the moves itself (replay_tick); otherwise the caller makes
// them (replay_ready, replay_make).
bool replay_load(const char *path, bool watch, std::string &error);
// A replay was loaded in this run.
bool replay_active(void);
// The first game started after replay_load takes the record's seed and
// modes: true (and the values) once, for that game.
bool replay_deal(uint32_t *seed, bool *action, bool *reversed);
// Moves made and in the record.
size_t replay_done(void);
size_t replay_total(void);
// The next move (none when every move was made).
const RulesMove *replay_next(void);
// The game has come to the next move.
bool replay_ready(void);
// Makes the next move through the game's input; false when the game refused
// it (the replay stops there). A timeout the game's own clock already ran
// (it is in the game's record) is only counted.
bool replay_make(void);
// The game's time now (from its start), as records keep it.
uint32_t replay_game_time(void);
// Per frame of the game screen in vell-castle: paces the replay.
void replay_tick(void);
