// vell_screen_options: the options screen.
//
// "VELLOPTIONS" with five check marks: full screen, sound, hints (made once
// and kept for the process), the action mode of new games and slow hints. Its buttons
// report the toggles; "accept/options", Escape or Space write the
// preferences and close it.
#pragma once

union SDL_Event;

void options_screen_open(void);
void options_screen_close(void);
int options_screen_up(void);
// Runs one command of the options screen; 1 when it knows the command.
int options_command(const char *cmd);
void options_event(SDL_Event *event);
