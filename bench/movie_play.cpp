// The player's walks over a busy scene: one update and one draw (queueing
// only, no pixels) per frame, as the main loop does them.
#include <benchmark/benchmark.h>

#include <string>

#include "zeb_draw.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_mouse.h"
#include "zeb_surface.h"

namespace {

// n looping pieces: each a sequence of a fall (tween-linear under gravity)
// holding a fading, tinted rectangle, then a spinning rectangle, then a
// report that asks to be ignored; and a button.
std::string scene(int n)
{
    std::string s = "parallel {\n";
    for (int i = 0; i < n; i++) {
        const std::string x = std::to_string(20 + (i * 37) % 760);
        s += "  sequence { -loop forever\n"
             "    tween-linear { -from (" + x + ", 0) -to (" + x + ", 560) -gravity (0, 300) -dur 900\n"
             "      tween-alpha { -from 1 -to 0.2 -dur 900\n"
             "        tween-color { -from #ffffffff -to #ff8000ff -dur 900\n"
             "          fill-rect { -rect (20, 20) -z 3 } } } }\n"
             "    fill-rect { -rect (10, 10) -pos (" + x + ", 560) -dur 300 }\n"
             "    report { -cmd ignore }\n"
             "  }\n";
    }
    s += "  mouse-action { -rect (100, 40) -pos (400, 300) fill-rect { -rect (100, 40) } "
         "fill-rect { -rect (100, 40) -color #808080 } }\n}\n";
    return s;
}

void BM_UpdateAndDraw(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::string src = scene(n);
    zeb_array *list = movie_parse_text(src.c_str(), src.size(), "bench.vud");
    Movie *tmpl = static_cast<Movie *>(array_get(list, 0));
    Movie *m = movie_instantiate(tmpl);
    zeb_frame_state fs = {};
    fs.time = 1000;
    fs.view_x = fs.view_y = 300;
    movie_start(m, &fs);
    uint64_t nodes = 0;
    for (auto _ : state) {
        fs.time += 16;
        movie_update(m, &fs);
        draw_lists_clear();
        movie_draw(m, &screen_entry);
        nodes += main_draw_list.count;
        pending_reports_clear();
    }
    state.counters["items/frame"] = benchmark::Counter(double(nodes) / double(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    movie_free(m);
    movie_tree_free(tmpl);
    array_free(list);
}
BENCHMARK(BM_UpdateAndDraw)->Arg(50)->Arg(300);

}  // namespace
