// vell_castle: castles, stages, the playfield and the shields.
//
// Every 1000 points of the shown score (the rolling counter, not the score)
// complete a stage of the castle and every 10000 a whole castle, which brings
// up the castle-complete scroll with the castle's statistics. At fixed points
// of each castle a key shield (8500) and a scrambler shield (3500) appear on
// random plain blocks; a word using such a block earns the key or the
// scrambler, held as an icon. The key removes the last iron bar; the
// scrambler deals every cell a fresh letter in a diagonal wave.
#pragma once

#include <cstdint>

#include "rules.h"

struct SavedGame;
struct Movie;

constexpr uint32_t POINTS_PER_CASTLE = RULES_CASTLE_POINTS;
constexpr uint32_t POINTS_PER_STAGE = RULES_STAGE_POINTS;
constexpr uint32_t STAGE_MAX = RULES_STAGE_MAX;

// Thresholds of the current castle against a shown score.
uint32_t next_stage_at(void);
uint32_t next_castle_at(void);
uint32_t next_key_at(uint32_t shown);
uint32_t next_scrambler_at(uint32_t shown);

// Shows the playfield for a new castle or game (with a saved game, its
// stage).
void playfield_show(const SavedGame *saved);
// Per update of the game screen.
void castle_update(void);
void castle_number_update(void);
void progress_meter_update(void);
void castle_draw(struct SurfaceEntry *target);
// Forgets the castle number shown (a new game).
void castle_number_reset(void);

// With the board waiting for input (the caller knows) and no pause, the
// rules' counter follows the one on display (vell_moves) and the shields
// they place show.
void counter_follow(void);
// Shows the shields the rules placed in the last part of a move.
void shields_show(void);

// Command handlers.
void earn_key_start(void);
void earn_key_done(void);
void earn_scrambler_start(void);
void earn_scrambler_done(void);
void key_use(void);
void scrambler_use(void);
// "scrambler-flip-CR": 1 when the text is such a command (and it ran).
int scrambler_flip_command(const char *cmd);
void castle_next(void);

// Gives the player the key or the scrambler icon (resuming a saved game).
void key_icon_give(void);
void scrambler_icon_give(void);

// The castle-complete scroll (mode 1: this castle's words) or the
// statistics of the whole game (mode 0) on the movie `name`.
Movie *castle_scroll_build(const char *name, int mode);
constexpr const char *CASTLE_SCROLL = "%CastleComplete";
