// The game's title menu drawn in a large picture, and the cost of a resize.
//
// The real game starts headless (game_bench.h) from this build's data.wad
// and shows its title menu; the window then becomes 1920x1080 (the picture
// is 1440x1080, with the backdrop beside it), so every image is prepared
// from the set drawn at twice the design size, resampled to 1.8 times.
//
// BM_TitleFrame1080: one frame as the main loop draws it: empty the lists,
// the screens' draw pass, sort, dirty-rectangle pass, render both lists;
// the backdrop is drawn on every 16th frame (with the whole-screen flips).
// Presenting is left out.
// BM_TitleRawBlits1080: the same frame's items, each image one
// SDL_BlitSurface and each fill one SDL_FillRect, nothing else.
// BM_ResizeRebuild: a window resize as the player sees it: video_change
// between 1920x1080 and 1280x720 (the other art set) and back, then the
// first frame, which prepares every image on screen again for the new
// scale; time per resize.
// BM_ResizeAllImages: the same, then every other loaded image prepared too
// (what the main loop does in its spare time after a resize).
#include <cmath>
#include <vector>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "game_bench.h"
#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_screen.h"
#include "zeb_video.h"

namespace {

void start_once(void)
{
    static bool started = false;
    if (started) return;
    started = true;
    game_bench::start(5);
    for (int i = 0; i < 120; i++) game_bench::pass(16);  // the menu's entrance
    video_change(1920, 1080, 32, 0);
    game_bench::pass(16);
}

void frame(uint32_t n)
{
    static zeb_array rects = {0, 0, 64, nullptr};
    draw_lists_clear();
    screens_draw(&screen_entry);
    draw_list_sort(&main_draw_list);
    drect_begin_frame();
    drect_collect(&main_draw_list);
    drect_collect(&overlay_draw_list);
    drect_finish(&rects);
    draw_list_render(&main_draw_list);
    draw_list_render(&overlay_draw_list);
    if (n % 16 == 0) draw_backdrop(screen_entry.pixels);
}

void BM_TitleFrame1080(benchmark::State &state)
{
    start_once();
    uint32_t n = 0;
    for (auto _ : state) {
        frame(n++);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(main_draw_list.count + overlay_draw_list.count);
}
BENCHMARK(BM_TitleFrame1080)->Unit(benchmark::kMicrosecond);

void BM_TitleRawBlits1080(benchmark::State &state)
{
    start_once();
    frame(1);
    std::vector<DrawItem> items;
    for (const zeb_array *list : {&main_draw_list, &overlay_draw_list})
        for (uint32_t i = 0; i < list->count; i++) items.push_back(static_cast<const DrawItem *>(list->items)[i]);
    SDL_Surface *screen = screen_entry.pixels;
    for (auto _ : state) {
        for (const DrawItem &it : items) {
            if (it.kind == DRAW_IMAGE && it.image && it.image->pixels) {
                SDL_Rect d{Sint16(std::floor(it.x + 0.5f)), Sint16(std::floor(it.y + 0.5f)), 0, 0};
                SDL_BlitSurface(it.image->pixels, nullptr, screen, &d);
            } else if (it.kind == DRAW_FILL) {
                SDL_Rect d{Sint16(it.rect.x), Sint16(it.rect.y), Uint16(it.rect.w), Uint16(it.rect.h)};
                SDL_FillRect(screen, &d, it.colour);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(items.size());
}
BENCHMARK(BM_TitleRawBlits1080)->Unit(benchmark::kMicrosecond);

void BM_ResizeRebuild(benchmark::State &state)
{
    start_once();
    bool big = true;
    for (auto _ : state) {
        big = !big;
        if (big) video_change(1920, 1080, 32, 0);
        else video_change(1280, 720, 32, 0);
        frame(0);
    }
    video_change(1920, 1080, 32, 0);
    surface_load_pending(100000);
}
BENCHMARK(BM_ResizeRebuild)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_ResizeAllImages(benchmark::State &state)
{
    start_once();
    bool big = true;
    uint32_t loaded = 0;
    for (auto _ : state) {
        big = !big;
        if (big) video_change(1920, 1080, 32, 0);
        else video_change(1280, 720, 32, 0);
        frame(0);
        surface_load_pending(100000);
    }
    for (uint32_t i = 0; i < surface_count(); i++) loaded += surface_at(i)->pixels != nullptr;
    video_change(1920, 1080, 32, 0);
    surface_load_pending(100000);
    state.counters["images"] = double(loaded);
}
BENCHMARK(BM_ResizeAllImages)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
