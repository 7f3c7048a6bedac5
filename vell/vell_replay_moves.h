// vell_replay_moves: the game record a replay plays, and how far it has got.
//
// replay_load reads a record (docs/GAME-RECORDS.md); the next new game is
// then dealt from its seed in its mode (replay_deal, from game_start), and
// vell_replay makes its moves one by one (replay_next, replay_advance).
// The files and modules of the game's lower floors ask replay_active: while
// a replay is loaded the player's files and the online tables are left
// alone (no saved game, record, high score or statistics is written or
// deleted, and no score is reported).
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
// vell-castle paces the moves.
bool replay_watching(void);
// The first game started after replay_load takes the record's seed and
// modes: true (and the values) once, for that game.
bool replay_deal(uint32_t *seed, bool *action, bool *reversed);
// The record's seed was dealt.
bool replay_dealt(void);
// Moves made and in the record.
size_t replay_done(void);
size_t replay_total(void);
// The next move (none when every move was made, or the replay stopped).
const RulesMove *replay_next(void);
// The move made last (none before the first).
const RulesMove *replay_last(void);
// The next move was made.
void replay_advance(void);
// The game refused a move: the replay stops there.
void replay_stop(void);
bool replay_stopped(void);
