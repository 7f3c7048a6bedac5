// Movie trees: instantiating and freeing a screen-sized tree, searching it by
// name, flattening it, and resolving references with and without the fast
// lookup answering.
#include <benchmark/benchmark.h>

#include <string>

#include "zeb_movie.h"

namespace {

Movie *named(MovieType type, const std::string &name)
{
    Movie *m = movie_new(type);
    m->name = str_dup(name.c_str());
    return m;
}

// A sequence of `groups` parallels, each holding `leaves` displays and a
// fill-rect: about the size of a game screen's movie.
Movie *screen_tree(int groups, int leaves)
{
    Movie *root = named(MOVIE_SEQUENCE, "%Screen");
    for (int g = 0; g < groups; g++) {
        Movie *p = named(MOVIE_PARALLEL, ".group-" + std::to_string(g));
        for (int l = 0; l < leaves; l++) {
            Movie *d = named(MOVIE_DISPLAY, ".leaf-" + std::to_string(g) + "-" + std::to_string(l));
            d->display.file = str_dup("gfx/leaf.png");
            array_push(&p->parallel.children, d);
        }
        array_push(&p->parallel.children, movie_new(MOVIE_FILL_RECT));
        array_push(&root->sequence.children, p);
    }
    return root;
}

void BM_InstantiateAndFree(benchmark::State &state)
{
    Movie *t = screen_tree(int(state.range(0)), 16);
    for (auto _ : state) {
        Movie *i = movie_instantiate(t);
        benchmark::DoNotOptimize(i);
        movie_free(i);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 18);
    movie_free(t);
}
BENCHMARK(BM_InstantiateAndFree)->Arg(8)->Arg(64);

void BM_FindLast(benchmark::State &state)
{
    int groups = int(state.range(0));
    Movie *t = screen_tree(groups, 16);
    std::string last = ".leaf-" + std::to_string(groups - 1) + "-15";
    for (auto _ : state) benchmark::DoNotOptimize(movie_find(t, last.c_str()));
    state.SetItemsProcessed(state.iterations() * groups * 18);
    movie_free(t);
}
BENCHMARK(BM_FindLast)->Arg(8)->Arg(64);

void BM_Flatten(benchmark::State &state)
{
    Movie *t = screen_tree(int(state.range(0)), 16);
    zeb_array list;
    array_init(&list);
    for (auto _ : state) {
        array_clear(&list);
        movie_flatten(t, &list);
    }
    state.SetItemsProcessed(state.iterations() * list.count);
    array_free_storage(&list);
    movie_free(t);
}
BENCHMARK(BM_Flatten)->Arg(64);

// `count` top-level movies, each a parallel holding a display and a
// reference to the next movie's name.
void make_linked_list(zeb_array *list, int count)
{
    array_init(list);
    for (int i = 0; i < count; i++) {
        Movie *p = named(MOVIE_PARALLEL, "%M" + std::to_string(i));
        array_push(&p->parallel.children, named(MOVIE_DISPLAY, ".d" + std::to_string(i)));
        array_push(&p->parallel.children, named(MOVIE_REF, "%M" + std::to_string((i + 1) % count)));
        array_push(list, p);
    }
}

void clear_targets(zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) {
        Movie *p = static_cast<Movie *>(array_get(list, i));
        static_cast<Movie *>(array_get(&p->parallel.children, 1))->ref.target = nullptr;
    }
}

Movie *resolve_by_number(const char *name, void *arg)
{
    // Names are "%M<i>": the list index, as a perfect lookup table gives it.
    auto *list = static_cast<zeb_array *>(arg);
    return static_cast<Movie *>(array_get(list, uint32_t(std::stoul(name + 2))));
}

void BM_ResolveRefs(benchmark::State &state)
{
    zeb_array list;
    make_linked_list(&list, int(state.range(0)));
    bool with_resolver = state.range(1) != 0;
    for (auto _ : state) {
        clear_targets(&list);
        int ok = movie_resolve_refs(&list, with_resolver ? resolve_by_number : nullptr, &list);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    movie_list_free(&list);
    array_free_storage(&list);
}
BENCHMARK(BM_ResolveRefs)->Args({500, 1})->Args({500, 0})->Args({2000, 1})->Args({2000, 0});

}  // namespace
