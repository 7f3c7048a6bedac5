// vell_menu: the menu screen (the title menu at start, the menu during play).
//
// The menu holds an instance of "VELLSPLASHNEW" (title menu) or
// "VELLSPLASHINGAME" (during play) and, at the title menu when a saved game
// was found, the prompt "RETURNEDTOSAVED" that offers it back
// ("useSavedGame" resumes it, "IntroMenu" declines and deletes it). Its
// buttons report commands; the menu matches each against its command table:
//
//   quit/vellsplash                        request_quit (saves, then quits)
//   newgame/vellsplash, backtogame/vellsplash   close the menu
//   daily/vellsplash                       the daily castle: closes the menu
//                                          into the day's game, or with a
//                                          saved game waiting asks first
//                                          ("Daily-Replace-Saved": daily-replace
//                                          deletes it and starts, daily-back
//                                          brings the saved game's question)
//   options/vellsplash, highscores/vellsplash, stats/vellsplash,
//   tumblygames/vellsplash,
//   checkup/vellsplash, intro-tilde, useSavedGame, IntroMenu,
//   sound/castle-sound                     their screens and actions
//
// Escape (unless the saved-game prompt is up) goes back to the game from the
// in-game menu and quits from the title menu; closing the window quits as
// well. Closing the menu with nothing beneath it opens the game through
// menu_game_open (refused, the menu staying, while none is set).
#pragma once

#include <cstdint>

#include "zeb_util.h"

union SDL_Event;
struct Movie;
struct SurfaceEntry;
struct zeb_frame_state;
struct zeb_screen;
struct SavedGame;

constexpr const char *MENU_MOVIE_NEW = "VELLSPLASHNEW";
constexpr const char *MENU_MOVIE_IN_GAME = "VELLSPLASHINGAME";
constexpr const char *MENU_SAVED_PROMPT = "RETURNEDTOSAVED";

struct vell_menu_state {
    Movie *movie;        // the menu movie instance, or none
    Movie *prompt;       // the saved-game prompt or the no-browser note, or none
    int in_game;         // opened from the game screen
    zeb_screen *screen;  // the menu's screen while it is on the stack
    SavedGame *saved;    // the saved game to resume when the start menu closes
    zeb_array effects;   // sounds the menu's commands play
    uint32_t web_watch_until;  // frame time until which a web link's handler is watched
};
extern vell_menu_state vell_menu;

// Makes the menu movie (unless one is held), places it at (0, 0), starts it
// on frame_clock and pushes the menu screen. Fatal when the movie is missing.
void menu_open(int in_game);
// Frees the prompt, the menu movie and the tilde and pops the menu screen;
// with no screen left beneath it, menu_game_open takes over. Refused (the
// menu stays) when nothing would be left on the stack and menu_game_open is
// none. Returns 1 when the menu closed.
int menu_close(void);
// Opens the game screen after the start menu closes (set by the game), with
// the held saved game (vell_menu.saved, handed over and forgotten) or none.
extern void (*menu_game_open)(void);

// Runs one command of the menu's table; 1 when the table has it, 0 (and a
// warning) for any other text.
int menu_command(const char *cmd);

// The menu screen's handler functions.
void menu_event(SDL_Event *event);
void menu_update(zeb_frame_state *fs);
void menu_draw(SurfaceEntry *target);
void menu_report(zeb_array *reports);
