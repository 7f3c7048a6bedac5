// Any movie file that parses goes through everything done to templates and
// instances: references resolved (circles included), searches, the load and
// unload walks, instantiation, placements, export and freeing. The sanitizers
// watch ownership; the checks below watch the walks' results.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zeb_movie_export.h"
#include "zeb_movie_lang.h"

namespace {

void ignore_jam(const char *) {}

FILE *sink()
{
    static FILE *f = std::fopen("/dev/null", "w");
    return f;
}

void check_flatten(Movie *m)
{
    zeb_array all;
    array_init(&all);
    movie_flatten(m, &all);
    if (all.count == 0 || array_get(&all, 0) != m) __builtin_trap();
    // Every named non-reference movie below m is found by its name, as the
    // first of that name (which may be an earlier one).
    for (uint32_t i = 0; i < all.count; i++) {
        Movie *x = static_cast<Movie *>(array_get(&all, i));
        if (x->type == MOVIE_REF || !x->name) continue;
        Movie *found = movie_find(m, x->name);
        if (!found || std::strcmp(found->name, x->name) != 0 || found->type == MOVIE_REF) __builtin_trap();
        if (!movie_find_type(m, x->type)) __builtin_trap();
    }
    array_free_storage(&all);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    movie_scan_fatal = ignore_jam;
    zeb_rand_seed(1);
    zeb_array *list = movie_parse_text(reinterpret_cast<const char *>(data), size, "fuzz.vud");
    load_problems_clear();
    if (!list) return 0;

    int resolved = movie_resolve_refs(list, nullptr, nullptr);
    if (!resolved && load_problem_count() != 1) __builtin_trap();
    if (resolved && load_problem_count() != 0) __builtin_trap();
    load_problems_clear();

    movie_list_export(list, sink());
    for (uint32_t i = 0; i < list->count; i++) {
        Movie *m = static_cast<Movie *>(array_get(list, i));
        check_flatten(m);
        movie_load_resources(m, nullptr);
        movie_unload_resources(m);
        if (!resolved) continue;  // instances need every reference bound
        Movie *inst = movie_instantiate(m);
        placements_apply(inst);
        movie_export(inst, sink(), 0);
        movie_free(inst);
    }
    movie_monadic_reset();
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
    return 0;
}
