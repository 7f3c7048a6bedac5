// Autoplay: the real game, headless as vell-play runs it (dummy drivers, no
// sound, a virtual clock, no frames rendered), playing the best word of the
// board again and again: the finder lists the words, the word's blocks are
// clicked (a press and a release, each reaching its own update), Enter
// submits it, and passes of 10 ms of virtual time run until the board takes
// input again and the score counter has caught up. Each iteration is one
// word played; a game that ends is followed by a new one. Target: at least
// 200 words per second.
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_extras.h"
#include "vell_finder.h"
#include "vell_game.h"
#include "vell_menu.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"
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

namespace {

uint32_t now = 0;
uint32_t bench_ticks(void)
{
    return now;
}

void pass(uint32_t ms)
{
    now += ms;
    zeb_main_pass();
}

void push_and_pass(SDL_Event e)
{
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
}

void click_cell(Cell s)
{
    Vec2 p = cell_centre(s.c, s.r);
    SDL_Event e = {};
    e.type = e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = Uint16(p.x);
    e.button.y = Uint16(p.y);
    push_and_pass(e);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    push_and_pass(e);
}

void press_return(void)
{
    SDL_Event e = {};
    e.type = e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    push_and_pass(e);
    e.type = e.key.type = SDL_KEYUP;
    push_and_pass(e);
}

void open_archive(void)
{
    zeb_archive = wad_open(VELL_BENCH_WAD);
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}

bool game_ready(void)
{
    static bool ready = false, ok = false;
    if (ready) return ok;
    ready = true;
    static char data_dir[] = "/tmp/vell-bench.XXXXXX";
    if (mkdtemp(data_dir)) setenv("XDG_DATA_HOME", data_dir, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    zeb_ticks = bench_ticks;
    static zeb_game_methods table = {};
    vell_methods_init(&table);
    vell_engine_install();
    movie_names = &vell_movie_names;
    table.open_archive = open_archive;
    game_methods_resolve(&table);
    zeb_full_screen = 0;
    no_audio = audio_disabled = 1;
    zeb_seed_given = 1;
    zeb_seed = 1;
    zeb_rand_seed(1);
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
    zeb_render_on = 0;
    pass(1);
    hints_set(0);
    menu_close();
    pass(1);
    ok = vell_dictionary != nullptr;
    return ok;
}

bool reports_pending(void)
{
    zeb_array *r = player_calls.reports ? player_calls.reports() : nullptr;
    return r && r->count > 0;
}

// Passes until play runs on a settled board; a game over starts a new game.
void until_ready(void)
{
    for (;;) {
        if (game.game_over_dialog || !game.in_progress) {
            held_free(&game.game_over_dialog);
            set_pause(PAUSE_NONE);
            game_start(nullptr);
        } else if (game.pause == PAUSE_OVERLAY && context_help_current()) {
            game_command("continue-context-help");
        } else if (game.pause == PAUSE_CASTLE_COMPLETE) {
            game_command("nextlevel/castlecomplete");
        } else if (game.input_lock == 0 && game.shown_score == game.score && !reports_pending() && play_runs()) {
            return;
        }
        pass(10);
    }
}

void BM_Autoplay(benchmark::State &state)
{
    if (!game_ready()) {
        state.SkipWithError("no game");
        return;
    }
    zeb_array found;
    array_init(&found);
    uint64_t passes = loop_stats.passes;
    for (auto _ : state) {
        for (;;) {
            until_ready();
            if (finder_run_game(&found) == 0) {
                if (game.scrambler_icon) game_command("scrambler-shield-clicked");
                else game_start(nullptr);
                continue;
            }
            const FoundWord *w = array_item<FoundWord>(&found, 0);
            for (unsigned i = 0; i < w->count; i++) click_cell(w->cells[i]);
            press_return();
            until_ready();
            break;
        }
    }
    finder_free(&found);
    state.counters["words_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["passes"] = double(loop_stats.passes - passes) / double(state.iterations());
}
BENCHMARK(BM_Autoplay)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
