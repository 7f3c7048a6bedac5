// vell_screen_game: the game screen.
//
// The screen under everything while a game runs: its event operation takes
// board clicks and keys, its update runs the rules frame by frame (blocks,
// movie lists, score counter, clock), its draw queues the board, the
// displays and every held movie, and its command operation runs the
// commands the game's movies report, in one batch per pass. Commands marked
// once run at most once per batch, so several crumbles that report
// "block-cracks-done" in the same frame start one refill.
#pragma once

#include <cstdint>

#include "zeb_util.h"

union SDL_Event;
struct SavedGame;
struct SurfaceEntry;
struct zeb_frame_state;

// Pushes the game screen and starts a game (resuming saved, which it frees,
// when given).
void game_screen_open(SavedGame *saved);
// 1 while the game screen is on the screen stack.
int game_screen_open_now(void);

// Runs one batch of commands as the screen's command operation does.
void game_commands(zeb_array *reports);
// One command on its own (a batch of one).
void game_command(const char *cmd);

void game_event(SDL_Event *event);
void game_update(zeb_frame_state *fs);
void game_draw(SurfaceEntry *target);
