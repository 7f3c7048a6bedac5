// One frame of the drawing pipeline on a busy screen, against the same
// pixels blitted straight with SDL_BlitSurface.
//
// The scene: an 800x600 32-bit video surface on SDL's dummy driver, a
// full-screen opaque background and 300 images of 38x38 pixels with
// per-pixel alpha at different depths, a third of them moving every frame.
//
// BM_EngineFrame: empty the lists, queue every item, sort the main list, the
// dirty-rectangle pass (default 8x8 grid), render both lists (presenting is
// left out of both).
// BM_RawBlits: the background and the 300 images in depth order, each one
// SDL_BlitSurface call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_surface.h"

namespace {

constexpr int SPRITES = 300;
constexpr int SPRITE_SIZE = 38;
constexpr int IMAGES = 8;

struct Sprite {
    float x, y, dx;
    int16_t z;
    int image;
};

struct Scene {
    SurfaceEntry background{};
    SurfaceEntry images[IMAGES]{};
    std::vector<Sprite> sprites;
    std::vector<int> depth_order;  // sprite indices, furthest back first
};

SurfaceEntry entry_of(SDL_Surface *pixels)
{
    SurfaceEntry e{};
    e.surface_alpha = 255;
    e.scale_x = e.scale_y = 1;
    e.pixels = pixels;
    return e;
}

Scene *scene_build()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface *screen = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE);
    if (!screen) std::abort();
    screen_entry.pixels = screen;

    Scene *s = new Scene;
    SDL_Surface *bg = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++)
            static_cast<uint32_t *>(bg->pixels)[y * bg->pitch / 4 + x] = uint32_t((x / 4) << 16 | (y / 3) << 8 | 0x40);
    s->background = entry_of(SDL_DisplayFormat(bg));
    SDL_FreeSurface(bg);

    for (int i = 0; i < IMAGES; i++) {
        SDL_Surface *img = SDL_CreateRGBSurface(SDL_SWSURFACE, SPRITE_SIZE, SPRITE_SIZE, 32, 0xFF000000u,
                                                0xFF0000u, 0xFF00u, 0xFFu);
        for (int y = 0; y < SPRITE_SIZE; y++)
            for (int x = 0; x < SPRITE_SIZE; x++) {
                // A soft disc: opaque in the middle, fading to clear.
                float d = std::hypot(x - 18.5f, y - 18.5f) / 19.0f;
                uint32_t a = d >= 1 ? 0 : uint32_t(255 * std::min(1.0f, 2 * (1 - d)));
                uint32_t r = uint32_t(32 * i), g = uint32_t(255 - 20 * i), b = uint32_t(x * 6);
                static_cast<uint32_t *>(img->pixels)[y * img->pitch / 4 + x] = r << 24 | g << 16 | b << 8 | a;
            }
        s->images[i] = entry_of(SDL_DisplayFormatAlpha(img));
        SDL_FreeSurface(img);
    }

    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < SPRITES; i++) {
        Sprite sp;
        sp.x = float(next(800 - SPRITE_SIZE));
        sp.y = float(next(600 - SPRITE_SIZE));
        sp.dx = i % 3 == 0 ? 1.5f : 0.0f;
        sp.z = int16_t(int(next(200)) - 100);
        sp.image = int(next(IMAGES));
        s->sprites.push_back(sp);
        s->depth_order.push_back(i);
    }
    drect_init(8, 8, 800, 600);
    std::stable_sort(s->depth_order.begin(), s->depth_order.end(),
                     [s](int a, int b) { return s->sprites[a].z > s->sprites[b].z; });
    return s;
}

Scene *scene()
{
    static Scene *s = scene_build();
    return s;
}

void scene_advance(Scene *s)
{
    for (Sprite &sp : s->sprites) {
        sp.x += sp.dx;
        if (sp.x > 800 - SPRITE_SIZE) sp.x = 0;
    }
}

// Empties the lists, queues the background and every sprite (small images
// with the given blend mode) and sorts the main list.
void queue_scene(Scene *s, int sprite_blend)
{
    draw_lists_clear();
    draw_queue_image(&s->background, &screen_entry, 0, 0, 1000, 1, 0, 0);
    for (const Sprite &sp : s->sprites)
        draw_queue_image(&s->images[sp.image], &screen_entry, sp.x, sp.y, sp.z, 1, 0, sprite_blend);
    draw_list_sort(&main_draw_list);
}

void dirty_pass(zeb_array *rects)
{
    drect_begin_frame();
    drect_collect(&main_draw_list);
    drect_collect(&overlay_draw_list);
    drect_finish(rects);
}

void engine_frame(Scene *s)
{
    static zeb_array rects = {0, 0, 64, nullptr};
    queue_scene(s, 0);
    dirty_pass(&rects);
    draw_list_render(&main_draw_list);
    draw_list_render(&overlay_draw_list);
}

void raw_frame(Scene *s)
{
    SDL_Surface *screen = screen_entry.pixels;
    SDL_Rect r{0, 0, 0, 0};
    SDL_BlitSurface(s->background.pixels, nullptr, screen, &r);
    for (int i : s->depth_order) {
        const Sprite &sp = s->sprites[i];
        SDL_Rect d{Sint16(std::floor(sp.x + 0.5f)), Sint16(std::floor(sp.y + 0.5f)), 0, 0};
        SDL_BlitSurface(s->images[sp.image].pixels, nullptr, screen, &d);
    }
}

void BM_EngineFrame(benchmark::State &state)
{
    Scene *s = scene();
    for (auto _ : state) {
        scene_advance(s);
        engine_frame(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (SPRITES + 1));
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_RawBlits(benchmark::State &state)
{
    Scene *s = scene();
    for (auto _ : state) {
        scene_advance(s);
        raw_frame(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (SPRITES + 1));
}
BENCHMARK(BM_RawBlits)->Unit(benchmark::kMicrosecond);

// The same frame with every small image drawn additively by the software
// blend (the background stays an ordinary blit).
void BM_AdditiveFrame(benchmark::State &state)
{
    Scene *s = scene();
    for (auto _ : state) {
        scene_advance(s);
        queue_scene(s, 1);
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (SPRITES + 1));
}
BENCHMARK(BM_AdditiveFrame)->Unit(benchmark::kMicrosecond);

// The engine's own share of a frame: queueing and sorting, no pixels.
void BM_QueueAndSort(benchmark::State &state)
{
    Scene *s = scene();
    for (auto _ : state) {
        scene_advance(s);
        queue_scene(s, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (SPRITES + 1));
}
BENCHMARK(BM_QueueAndSort)->Unit(benchmark::kMicrosecond);

// Queueing, sorting and the dirty-rectangle pass, no pixels.
void BM_QueueSortDirty(benchmark::State &state)
{
    Scene *s = scene();
    zeb_array rects = {0, 0, 64, nullptr};
    for (auto _ : state) {
        scene_advance(s);
        queue_scene(s, 0);
        dirty_pass(&rects);
        benchmark::ClobberMemory();
    }
    array_free_storage(&rects);
    state.SetItemsProcessed(state.iterations() * (SPRITES + 1));
}
BENCHMARK(BM_QueueSortDirty)->Unit(benchmark::kMicrosecond);

}  // namespace
