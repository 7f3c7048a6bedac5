// zeb_game_methods: the game method table, start-up and shutdown.
//
// The engine never calls the game directly: it calls the slots of the current
// game method table, `game_methods`. Tables are chained through `parent`; the
// engine's root table, zeb_default_methods, holds the engine defaults. At
// start-up the game's (zero-filled) table is linked in front of the current
// one and every slot it left empty is filled from the nearest ancestor that
// fills it. A game function that wants its parent's behaviour calls the same
// slot of game_methods->parent itself.
//
// Program entry: zeb_main(argc, argv, &game_table) resolves the table, starts
// the network library and calls the run slot, whose default runs the start-up
// sequence and then the main loop. The process ends in zeb_shutdown.
#pragma once

#include <cstdint>

#include "zeb_util.h"

struct Movie;
struct zeb_wad;

// Every slot in table order; X(name) is expanded once per slot.
#define ZEB_GAME_SLOTS(X)                                                                     \
    X(run) X(prepare) X(parse_args) X(load_settings) X(load_scores) X(open_archive)           \
    X(configure) X(init_media) X(load_data) X(load_movies) X(start) X(preload_main)           \
    X(bind_movies) X(begin) X(set_idle_wait) X(title) X(find_movie) X(request_quit) X(quit)   \
    X(save_state)

struct zeb_game_methods {
    zeb_game_methods *parent;
    int (*run)(void);                      // start-up sequence, then the main loop
    void (*prepare)(void);                 // first step of run (the game primes pools)
    void (*parse_args)(int argc, char **argv);
    void (*load_settings)(void);
    void (*load_scores)(void);
    void (*open_archive)(void);            // opens "data.wad" into zeb_archive
    void (*configure)(void);
    void (*init_media)(void);              // SDL, mixer, caption, video mode, icon
    void (*load_data)(void);
    void (*load_movies)(void);             // parse, bind, resolve, first preload
    void (*start)(void);                   // shows the splash screen
    void (*preload_main)(void);            // second preload and the sanity check
    void (*bind_movies)(void);
    void (*begin)(void);
    void (*set_idle_wait)(int on);         // the main loop's waiting mode
    const char *(*title)(void);            // window title
    Movie *(*find_movie)(const char *name);
    void (*request_quit)(void);            // save_state, then quit
    void (*quit)(void);                    // normal shutdown
    void (*save_state)(void);
};

// The current (most derived) table and the engine's root table.
extern zeb_game_methods *game_methods;
extern zeb_game_methods zeb_default_methods;

// Links game in front of the current table (its parent becomes the current
// table, it becomes current), then fills each of its empty slots from the
// nearest table up the chain that fills it. A slot no table fills stays empty.
void game_methods_resolve(zeb_game_methods *game);

// The program entry: resolves game, starts the network library, stores the
// arguments (zeb_argc, zeb_argv) and returns what the run slot returns.
int zeb_main(int argc, char **argv, zeb_game_methods *game);
extern int zeb_argc;
extern char **zeb_argv;

// The open archive, from open_archive until zeb_shutdown; none before.
extern zeb_wad *zeb_archive;

// Every top-level movie parsed from the archive, in archive order and, within
// a file, in file order (Movie pointers). Owns the trees for the process's life.
extern zeb_array movie_list;

// Movie names of the engine's start-up.
constexpr const char *ZEB_PRELOAD_BEFORE_SPLASH = "%Preload-Before-Splash";
constexpr const char *ZEB_PRELOAD_AFTER_SPLASH = "%Preload-After-Splash";

// The online score client's part in start-up and shutdown. Each call may be
// none (nothing is done). start returns 1 when the network library started;
// sign_off drops queued requests, signs off and frees the client when one
// exists (waiting a bounded time); release releases the network library.
struct zeb_online_calls {
    int (*start)(void);
    void (*sign_off)(void);
    void (*release)(void);
};
extern zeb_online_calls zeb_online;
// 1 once the network library started; 0 keeps online scores off.
extern int zeb_online_ok;

// Parses one movie file of the archive and appends its top-level movies to
// list; records parse errors as load problems. Installed by the movie
// language module; none loads nothing.
extern void (*zeb_movie_file_loader)(zeb_wad *wad, const char *entry_name, zeb_array *list);

// The window's WM_CLASS class name; a second copy of the game finds the first
// by it and by the title.
constexpr const char *ZEB_WINDOW_CLASS = "TumblyGames_app";

// Single-instance check: when an X display is reachable and a top-level
// window of class ZEB_WINDOW_CLASS titled title exists, raises and activates
// it and returns 1. Otherwise 0.
int instance_raise_existing(const char *title);
// Shows the splash screen (the default of the start slot calls it). Installed
// by the splash module; none shows nothing.
extern void (*zeb_splash_start)(void);
