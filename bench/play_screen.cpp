// The play screen: one update pass of the game screen with a full board, and
// a busy frame (a word crumbling, its refill falling) drawn by the engine
// against the same images blitted straight with SDL.
//
// The game starts headless from the build's data.wad as vell-play starts it
// (dummy drivers, no sound, a virtual clock). Each benchmark starts from the
// board of seed 5; the frame benchmarks play TRINITIES on it and stops the clock 300 ms after the submit, when the
// cracks, crumbs, rising score and the new blocks' fall are all on screen.
//
// BM_GameUpdate: game_update on the resting board (time moves 1 ms a pass).
// BM_PlayFrame: the game screen's draw pass, sort and render of every item
// (no dirty rectangles: the whole frame), presenting left out.
// BM_PlayFrameRawBlits: the same images at the same places, SDL_BlitSurface
// each (fills by SDL_FillRect), in the same order.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "game_bench.h"
#include "vell_board.h"
#include "vell_menu.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"
#include "zeb_draw.h"

namespace {

using game_bench::click_cell;
using game_bench::now;
using game_bench::pass;

// The game, started and dealt; returns once, later calls do nothing.
void game_ready(void)
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    game_bench::start(5);
    menu_close();
    pass(1);
}

// The board of seed 5, resting; each benchmark starts from it.
void fresh_board(void)
{
    game_ready();
    zeb_rand_seed(5);
    game_start(nullptr);
    for (int i = 0; i < 5; i++) pass(10);
}

void busy_board(void)
{
    fresh_board();
    const unsigned word[][2] = {{0, 4}, {0, 3}, {1, 2}, {1, 3}, {0, 2}, {1, 1}, {2, 0}, {3, 1}, {4, 1}};
    for (const auto &c : word) click_cell(c[0], c[1]);
    SDL_Event e = {};
    e.type = e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
    pass(1);
    for (int i = 0; i < 30; i++) pass(10);
}

void BM_GameUpdate(benchmark::State &state)
{
    fresh_board();
    for (auto _ : state) {
        now++;
        clock_update();
        game_update(&frame_clock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameUpdate)->Unit(benchmark::kMicrosecond);

void queue_frame(void)
{
    draw_lists_clear();
    game_draw(&screen_entry);
    draw_list_sort(&main_draw_list);
}

void BM_PlayFrame(benchmark::State &state)
{
    busy_board();
    for (auto _ : state) {
        queue_frame();
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(main_draw_list.count + overlay_draw_list.count);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

struct RawItem {
    SDL_Surface *image;  // none for a fill
    SDL_Rect at;
    Uint32 colour;
};

std::vector<RawItem> raw_items(void)
{
    queue_frame();
    std::vector<RawItem> out;
    SDL_Surface *screen = screen_entry.pixels;
    for (const zeb_array *list : {&main_draw_list, &overlay_draw_list}) {
        for (uint32_t i = 0; i < list->count; i++) {
            const DrawItem *it = array_item<DrawItem>(list, i);
            RawItem r{};
            if (it->kind == DRAW_IMAGE && it->image && it->image->pixels) {
                r.image = it->image->pixels;
                r.at = SDL_Rect{Sint16(std::floor(it->x + 0.5f)), Sint16(std::floor(it->y + 0.5f)), 0, 0};
            } else if (it->kind == DRAW_FILL) {
                r.at = SDL_Rect{Sint16(it->rect.x), Sint16(it->rect.y), Uint16(it->rect.w), Uint16(it->rect.h)};
                r.colour = SDL_MapRGB(screen->format, Uint8(it->colour >> 24), Uint8(it->colour >> 16),
                                      Uint8(it->colour >> 8));
            } else {
                continue;
            }
            out.push_back(r);
        }
    }
    return out;
}

void BM_PlayFrameRawBlits(benchmark::State &state)
{
    busy_board();
    std::vector<RawItem> items = raw_items();
    SDL_Surface *screen = screen_entry.pixels;
    for (auto _ : state) {
        for (RawItem &r : items) {
            SDL_Rect d = r.at;
            if (r.image) SDL_BlitSurface(r.image, nullptr, screen, &d);
            else SDL_FillRect(screen, &d, r.colour);
        }
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(items.size());
}
BENCHMARK(BM_PlayFrameRawBlits)->Unit(benchmark::kMicrosecond);

}  // namespace
