// Any movie file that parses and resolves is played: every top-level movie is
// instantiated, started, updated over a fixed schedule of frames with a
// pointer that moves, presses and releases, drawn after each update, and
// stopped; fork copies are taken over each frame, played and pruned as the
// game does. The sanitizers watch ownership (references taking and parking
// instances, sequences instantiating picked children, forks); the checks
// below watch the transform stack's balance and the player's end states.
// Texts play through the text module (layout, typing, cursor); sounds play
// through the player's own default work (no mixer).
#include <cstdint>
#include <cstring>

#include "zeb_draw.h"
#include "zeb_main_loop.h"
#include "zeb_mouse.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_surface.h"
#include "zeb_text.h"

namespace {

void ignore_jam(const char *) {}

// Displays draw a stand-in image without pixels: the walks queue it, nothing
// is rendered.
SurfaceEntry stand_in = {};

void give_images(Movie *m)
{
    zeb_array all;
    array_init(&all);
    movie_flatten(m, &all);
    for (uint32_t i = 0; i < all.count; i++) {
        Movie *x = static_cast<Movie *>(array_get(&all, i));
        if (x->type == MOVIE_DISPLAY) x->display.surface = &stand_in;
    }
    array_free_storage(&all);
}

struct Frame {
    uint32_t dt;
    float x, y;
    uint8_t button;
};

constexpr Frame SCHEDULE[] = {
    {0, -50, -50, 0},  {1, 0, 0, 0},       {16, 400, 300, 0}, {16, 400, 300, 1},
    {16, 400, 300, 0}, {17, 400, 300, 0},  {250, 10, 10, 0},  {500, 10, 10, 1},
    {3, 790, 590, 0},  {1000, 400, 300, 0}, {60000, 0, 0, 0},  {16, 100, 100, 3},
};

void check_balanced(void)
{
    if (transform_stack.count != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool installed = (text_install(), true);
    (void)installed;
    movie_scan_fatal = ignore_jam;
    zeb_rand_seed(1);
    zeb_array *list = movie_parse_text(reinterpret_cast<const char *>(data), size, "fuzz.vud");
    load_problems_clear();
    if (!list) return 0;
    const int resolved = movie_resolve_refs(list, nullptr, nullptr);
    load_problems_clear();
    if (resolved) {
        for (uint32_t i = 0; i < list->count; i++) give_images(static_cast<Movie *>(array_get(list, i)));
        zeb_array forks = {0, 0, 16, nullptr};  // the copies taken over, as the game does
        for (uint32_t i = 0; i < list->count && i < 8; i++) {
            Movie *inst = movie_instantiate(static_cast<Movie *>(array_get(list, i)));
            zeb_frame_state fs = {};
            fs.time = 1000;
            for (const Frame &f : SCHEDULE) {
                fs.time += f.dt;
                fs.view_x = fs.mouse_x = f.x;
                fs.view_y = fs.mouse_y = f.y;
                fs.button = f.button;
                frame_clock = action_clock = fs;
                if (f.dt == 0) {
                    movie_start(inst, &fs);
                } else {
                    movie_update(inst, &fs);
                }
                check_balanced();
                draw_lists_clear();
                movie_draw(inst, &screen_entry);
                check_balanced();
                movie_list_take_forked(&forks);
                movie_list_update(&forks, &fs);
                movie_list_prune(&forks);
                pending_reports_clear();
            }
            movie_stop(inst);
            check_balanced();
            if (!movie_is_done(inst)) __builtin_trap();
            movie_free(inst);
            movie_list_free(forked_movies());
            movie_list_free(&forks);
            pending_reports_clear();
        }
        array_free_storage(&forks);
    }
    draw_lists_clear();
    frame_clock = action_clock = zeb_frame_state{};
    transform_stack_reset();
    movie_monadic_reset();
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
    return 0;
}
