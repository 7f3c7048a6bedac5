// vell_screen_stats: the statistics screen.
//
// Opened from the title menu ("stats/vellsplash") and from the game-over
// scroll ("stats/game-over-dialog"): "STATSDIALOG" with the player's
// statistics (vell_store_stats) written into its texts, and a chart of the
// last games' scores that the screen builds from the chart pieces of the
// movie file: a bar per game on a scale of round steps with its figures, the
// game numbers of the first and last bar, and the best of them in red under
// the word "Best". Back ("stats/back"), Escape or Space close it.
#pragma once

#include <cstdint>

union SDL_Event;

void stats_screen_open(void);
void stats_screen_close(void);
int stats_screen_up(void);
void stats_event(SDL_Event *event);
// The top of the chart's scale for a highest score: the smallest of 1, 2 and
// 5 times a power of ten that is at least the score (100 at least); the
// scale has five steps.
uint32_t stats_chart_top(uint32_t highest);
