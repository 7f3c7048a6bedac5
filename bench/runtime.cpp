// Runtime costs: finding a movie by name through the fast lookup table
// against the linear search it replaces, and the dirty-rectangle pass of one
// frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_movie.h"
#include "zeb_movie_names.h"

namespace {

// movie_list with n named top-level movies, all of them in the table.
struct named_movies {
    // Built from exactly the names pushed here, not from any movies already in the global
    // movie_list.
    movie_name_table *table;
    std::vector<std::string> names;
    explicit named_movies(int n)
    {
        zeb_array list = {0, 0, 256, nullptr};
        for (int i = 0; i < n; i++) {
            names.push_back("%Movie-" + std::to_string(i));
            Movie *m = movie_new(MOVIE_DELAY);
            m->name = str_dup(names.back().c_str());
            // Each movie goes onto the global movie_list, while a second copy of its name goes
            // into the local list that the table is built from.
            array_push(&movie_list, m);
            array_push(&list, str_dup(m->name));
        }
        table = movie_names_build(&list);
        array_free_items(&list);
        // Published globally before binding, and cleared in the destructor before the table is
        // freed.
        movie_names = table;
        movie_names_bind(table, &movie_list);
    }
    ~named_movies()
    {
        // Frees every movie in the global movie_list, including any added before this object.
        for (uint32_t i = 0; i < movie_list.count; i++) movie_free(static_cast<Movie *>(array_get(&movie_list, i)));
        array_free_storage(&movie_list);
        movie_names = nullptr;
        movie_names_free(table);
    }
};

void BM_FindMovieThroughTable(benchmark::State &state)
{
    named_movies w(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_movie_default(w.names[i].c_str()));
        // A step of 7 is coprime with both 100 and 1000, so every name is looked up in turn (for
        // 100: 0, 7, …, 98, 5, …).
        i = (i + 7) % w.names.size();
    }
}
BENCHMARK(BM_FindMovieThroughTable)->Arg(100)->Arg(1000);

void BM_FindMovieBySearch(benchmark::State &state)
{
    named_movies w(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        // Linear search of the same list, for comparison with the table lookup.
        benchmark::DoNotOptimize(movie_list_find(&movie_list, w.names[i].c_str()));
        i = (i + 7) % w.names.size();
    }
}
BENCHMARK(BM_FindMovieBySearch)->Arg(100)->Arg(1000);

// One frame of n fill items, every fourth of which moved since the last frame.
void BM_DirtyRectangleFrame(benchmark::State &state)
{
    int n = int(state.range(0));
    drect_init(8, 8, 800, 600);
    zeb_array list = {0, 0, 256, nullptr};
    zeb_array out = {0, 0, 64, nullptr};
    int frame = 0;
    for (auto _ : state) {
        // Clearing keeps the array's storage, so later frames reuse it.
        array_clear(&list);
        for (int i = 0; i < n; i++) {
            DrawItem d = {};
            d.kind = DRAW_FILL;
            // Every fourth item sits 30 px further right on odd frames: item 0 is at x 0, then 30,
            // then 0 again. Each frame therefore has moved items to report.
            float shift = (i % 4 == 0) ? float(frame % 2) * 30.0f : 0.0f;
            d.rect = {float((i * 37) % 760) + shift, float((i * 53) % 560), 40, 40};
            d.colour = 0xff0000ff;
            d.alpha = 1;
            array_push_copy(&list, &d, sizeof d);
        }
        // Begin, collect and finish must run in this order for each frame.
        drect_begin_frame();
        drect_collect(&list);
        drect_finish(&out);
        benchmark::DoNotOptimize(out.count);
        frame++;
    }
    array_free_storage(&list);
    array_free_storage(&out);
    drect_free();
}
BENCHMARK(BM_DirtyRectangleFrame)->Arg(50)->Arg(300);

}  // namespace
