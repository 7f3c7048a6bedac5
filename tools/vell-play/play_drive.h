// play_drive: how vell-play drives the running game (main.cpp), for the
// commands that play on their own (play_words.cpp).
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// The longest step of virtual time between two passes.
constexpr uint32_t PASS_STEP_MS = 10;

// Prints "line N: why" on standard error and ends with status 2.
[[noreturn]] void script_error(unsigned line, const char *why);
// One pass after ms milliseconds of virtual time.
void pass_after(uint32_t ms);
// ms of virtual time, a pass at least every PASS_STEP_MS.
void advance(uint32_t ms);
// A left click (press and release, each reaching its own update) at a world point.
void click_at(float x, float y);
void press_key(SDLKey key);
// The words of text (split) or the whole text, as one batch of reports to the top screen.
void deliver(const char *text, bool split);
// The board takes input, the counter has caught up and no report waits.
bool settled(void);
// Time passes until settled; more than 120 s of it is a script error.
void settle(unsigned line);
// "menu", "options", "highscores", "credits", "game", "other" or "none".
const char *top_screen_name(void);
// The seed given with --seed, or 1.
uint32_t play_seed(void);
