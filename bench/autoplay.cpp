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

#include "game_bench.h"
#include "vell_bars.h"
#include "vell_board.h"
#include "vell_extras.h"
#include "vell_finder.h"
#include "vell_menu.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"

namespace {

using game_bench::pass;

void push_and_pass(SDL_Event e)
{
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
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

bool game_ready(void)
{
    static bool ready = false, ok = false;
    if (ready) return ok;
    ready = true;
    game_bench::start(1);
    zeb_render_on = 0;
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
            for (unsigned i = 0; i < w->count; i++) game_bench::click_cell(w->cells[i].c, w->cells[i].r);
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
