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

#include "vell_board.h"
#include "vell_game.h"
#include "vell_menu.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"
#include "zeb_draw.h"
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

void click_cell(unsigned c, unsigned r)
{
    Vec2 p = cell_centre(c, r);
    SDL_Event e = {};
    e.type = e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = Uint16(p.x);
    e.button.y = Uint16(p.y);
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    pass(1);
    pass(1);
}

void open_archive(void)
{
    zeb_archive = wad_open(VELL_BENCH_WAD);
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}

// The game, started and dealt; returns once, later calls do nothing.
void game_ready(void)
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    // The game's files go to a scratch folder, never a player's.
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
    zeb_seed = 5;
    zeb_rand_seed(5);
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
    pass(1);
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
