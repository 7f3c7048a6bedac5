// vell_screen_scores: the high-score screen.
//
// View mode (from the menu) pushes a screen with "HIGHSCORESDIALOG" and the
// table's rows; Escape, Space or "highscores/back" close it. Entry mode
// (after a game whose score ranks) lays "HIGHSCORESSCROLL" over the living
// game screen, with a cursor on the new row: letters, digits and spaces type
// the name, Backspace removes a character, Enter or "highscores/back" finish,
// and a new game starts.
#pragma once

#include <cstdint>

union SDL_Event;

void scores_screen_open(int entry_mode, uint32_t cursor_row);
void scores_screen_close(void);
// 1 while the screen (either mode) is up.
int scores_screen_up(void);
int scores_screen_entry_mode(void);

void scores_event(SDL_Event *event);
