// game_bench: the real game started headless for the benchmarks that play it,
// as vell-play starts it: SDL's dummy drivers, no sound, a virtual clock that
// only the benchmark moves, the archive this build makes (VELL_BENCH_WAD),
// a scratch folder for the game's files and a 32-bit 800 by 600 frame.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdlib>

#include "vell_board.h"
#include "vell_game.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_names.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

#ifndef VELL_BENCH_WAD
#define VELL_BENCH_WAD "data.wad"
#endif

extern const movie_name_table vell_movie_names;

namespace game_bench {

inline uint32_t now = 0;

inline uint32_t ticks(void)
{
    return now;
}

// One pass of the main loop, ms of virtual time after the last.
inline void pass(uint32_t ms)
{
    now += ms;
    zeb_main_pass();
}

// A left click at the centre of a cell: press and release, each reaching
// two passes.
inline void click_cell(unsigned c, unsigned r)
{
    Vec2 p = cell_centre(c, r);
    SDL_Event e = {};
    e.type = e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = Uint16(p.x);
    e.button.y = Uint16(p.y);
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
}

inline void open_archive(void)
{
    zeb_archive = wad_open(VELL_BENCH_WAD);
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}

// Starts the engine and the game with the seed, up to the title menu and
// its first pass (the caller closes the menu to reach the game screen).
inline void start(uint32_t seed)
{
    // The game's files go to a scratch folder, never a player's.
    static char data_dir[] = "/tmp/vell-bench.XXXXXX";
    if (mkdtemp(data_dir)) setenv("XDG_DATA_HOME", data_dir, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    zeb_ticks = ticks;
    static zeb_game_methods table = {};
    vell_methods_init(&table);
    vell_engine_install();
    movie_names = &vell_movie_names;
    table.open_archive = open_archive;
    game_methods_resolve(&table);
    zeb_full_screen = 0;
    no_audio = audio_disabled = 1;
    zeb_seed_given = 1;
    zeb_seed = seed;
    zeb_rand_seed(seed);
    game_methods->prepare();
    game_methods->open_archive();
    game_methods->configure();
    game_methods->init_media();
    if (SDL_Surface *s = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE)) screen_entry.pixels = s;
    game_methods->load_data();
    game_methods->load_movies();
    clock_set_time(zeb_ticks());
    game_methods->preload_main();
    game_methods->bind_movies();
    game_methods->begin();
    pass(1);
}

}  // namespace game_bench
