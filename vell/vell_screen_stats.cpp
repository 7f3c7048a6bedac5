// vell_screen_stats: the statistics screen.
#include "vell_screen_stats.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>

#include "vell_params.h"
#include "vell_state.h"
#include "vell_store_stats.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_text.h"

namespace {

constexpr float LABEL_W = 60;      // the width of the label texts
constexpr float LABEL_H = 22;      // their line height
constexpr float TICK = 4;          // the ticks' length outside the axes
constexpr uint32_t GRID_STEPS = 5; // the scale's steps

// chart owns every piece that piece() makes; all of them are freed together when the screen
// closes.
struct StatsScreen {
    int up;
    Movie *dialog;       // a box around "STATSDIALOG"
    zeb_array chart;     // the chart's pieces
};
StatsScreen screen = {};

void text_of(const char *name, const char *text)
{
    // A text that the dialog does not contain is silently skipped.
    if (Movie *t = movie_find(screen.dialog, name)) text_set(t, text);
}

void number_of(const char *name, uint64_t n)
{
    char text[32];
    // 32 bytes hold any 64-bit value in decimal, which is at most 20 digits.
    std::snprintf(text, sizeof text, "%llu", (unsigned long long)n);
    text_of(name, text);
}

// An instance of a chart piece at (x, y), started and kept.
Movie *piece(const char *name, float x, float y)
{
    // Each piece is started and appended to the chart list, which owns it from then on.
    Movie *m = movie_instantiate(require_movie(name));
    m->body.pos = m->body.cur_pos = Vec2{x, y};
    movie_start(m, &frame_clock);
    array_push(&screen.chart, m);
    return m;
}

void rect_piece(const char *name, float x, float y, float w, float h)
{
    // Rectangle pieces take their width and height through the fill rectangle's size.
    piece(name, x, y)->fill_rect.rect = Vec2{w, h};
}

// A text piece whose LABEL_W by LABEL_H box has its top-left corner at
// (x, y) (texts stand at the centre of their box).
Movie *text_piece(const char *name, float x, float y)
{
    // For example, a box whose corner is at (100, 50) puts the text at (130, 61).
    return piece(name, x + LABEL_W / 2, y + LABEL_H / 2);
}

void label(const char *name, float x, float y, uint32_t n)
{
    char text[16];
    // 16 bytes hold any 32-bit value in decimal, which is at most 10 digits.
    std::snprintf(text, sizeof text, "%u", n);
    text_set(text_piece(name, x, y), text);
}

void chart_build(void)
{
    // The chart area's corner and size both come from the "%Stats-Chart" parameter.
    Vec2 at = param_pos("%Stats-Chart"), size = param_rect("%Stats-Chart");
    float left = at.x, top = at.y, bottom = at.y + size.y;
    uint32_t n = stats.recent_count;
    // With no recent games the chart shows one "empty" piece at its centre, plus the axes drawn
    // below.
    if (n == 0) {
        piece("%Stats-Chart-Empty", left + size.x / 2, top + size.y / 2);
    } else {
        uint32_t highest = 0, best = 0;
        for (uint32_t i = 0; i < n; i++)
            if (stats.recent[i] >= highest) highest = stats.recent[best = i];
        // For example, a highest score of 230 gives a top of 500, so the grid steps by 100.
        uint32_t scale = stats_chart_top(highest);
        // The slots are sized for STATS_RECENT games whatever n is, so fewer games leave the right
        // side empty. A bar is 2 narrower than its slot and centred in it, so a slot of 20 gives a
        // bar of 18 with a gap of 1 on each side; slots of 3 or less give bars 1 wide.
        float slot = size.x / float(STATS_RECENT), bar = slot > 3 ? slot - 2 : 1;
        for (uint32_t i = 0; i < n; i++) {
            // Because the scale is at least the highest score, no bar is taller than the area. Any
            // nonzero score still gets a bar at least 1 high.
            float h = size.y * float(stats.recent[i]) / float(scale);
            if (stats.recent[i] && h < 1) h = 1;
            float x = left + slot * float(i) + (slot - bar) / 2;
            rect_piece(i == best ? "%Stats-Chart-Best-Bar" : "%Stats-Chart-Bar", x, bottom - h, bar, h);
            // The "Best" text is centred over the best bar and stands just above its top.
            if (i == best) text_piece("%Stats-Chart-Best", x + bar / 2 - LABEL_W / 2, bottom - h - LABEL_H);
        }
        // The scale: a grid line, a tick and a figure at each step.
        for (uint32_t k = 0; k <= GRID_STEPS; k++) {
            // k runs from the bottom axis (k = 0) to the top. The bottom gets no grid line, since
            // the axis lies there, but it still gets a tick and the figure 0.
            float y = bottom - size.y * float(k) / float(GRID_STEPS);
            if (k) rect_piece("%Stats-Chart-Grid", left, y, size.x, 1);
            rect_piece("%Stats-Chart-Line", left - TICK, y, TICK, 1);
            // The figures are scale / 5 * k, and every round top divides by 5, so a top of 500
            // labels 0, 100, ..., 500. Each figure stands left of its tick and is centred on its
            // line.
            label("%Stats-Chart-Label-Y", left - TICK - 2 - LABEL_W, y - LABEL_H / 2, scale / GRID_STEPS * k);
        }
        // The game numbers under the first and the last bar.
        uint32_t first = stats.games - n + 1;
        // These are the centres of the first and of the n-th slot.
        float first_x = left + slot / 2, last_x = left + slot * (float(n) - 0.5f);
        rect_piece("%Stats-Chart-Line", first_x, bottom, 1, TICK);
        label("%Stats-Chart-Label-X", first_x - LABEL_W / 2, bottom + TICK, first);
        // A single bar gets only the one game number.
        if (n > 1) {
            rect_piece("%Stats-Chart-Line", last_x, bottom, 1, TICK);
            label("%Stats-Chart-Label-X", last_x - LABEL_W / 2, bottom + TICK, stats.games);
        }
    }
    // The axes, drawn last so they lie over the bars' feet.
    rect_piece("%Stats-Chart-Line", left - 1, top, 1, size.y + 1);
    rect_piece("%Stats-Chart-Line", left - 1, bottom, size.x + 1, 1);
}

void figures_write(void)
{
    number_of("%Stats-Games", stats.games);
    number_of("%Stats-Words", stats.words);
    number_of("%Stats-Best-Game", stats.best_game);
    char best[STATS_WORD_MAX + 24];
    // The best word is written with its score after it, or "-" when there is none; the buffer
    // leaves room for the word, a space and the number.
    if (*stats.best_word) std::snprintf(best, sizeof best, "%s %u", stats.best_word, stats.best_word_score);
    else std::snprintf(best, sizeof best, "-");
    text_of("%Stats-Best-Word", best);
    number_of("%Stats-Average", stats_average());
    text_of("%Stats-Longest", *stats.longest ? stats.longest : "-");
    number_of("%Stats-Castles", stats.castles);
}

void stats_update(zeb_frame_state *fs)
{
    movie_update(screen.dialog, fs);
    movie_list_update(&screen.chart, fs);
}

void stats_draw(SurfaceEntry *target)
{
    if (screen.dialog) movie_draw_at(screen.dialog, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
    movie_list_draw(&screen.chart, target);
}

void stats_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (!cmd) continue;
        if (std::strcmp(cmd, "stats/back") == 0) stats_screen_close();
        else zeb_warn("Received unrecognized command \"%s\"", cmd);
        if (screens_changed || !screen.up) return;
    }
}

}  // namespace

// The candidates run 100, 200, 500, 1000, 2000, 5000, ..., since anything below 100 is skipped. A
// highest of 0 or 100 gives 100, 101 gives 200, and 230 gives 500. Above 2000000000 the next
// candidate, 5000000000, is clamped to UINT32_MAX.
uint32_t stats_chart_top(uint32_t highest)
{
    static constexpr uint32_t steps[] = {10, 20, 50};
    for (uint64_t power = 10; power <= 1000000000ULL; power *= 10)
        for (uint32_t s : steps) {
            uint64_t top = power * s / 10;
            if (top >= 100 && top >= highest) return top > UINT32_MAX ? UINT32_MAX : uint32_t(top);
        }
    return UINT32_MAX;
}

void stats_screen_open(void)
{
    // Opening while the screen is already up does nothing.
    if (screen.up) return;
    screen.up = 1;
    screen.dialog = movie_boxed_instance(require_movie("STATSDIALOG"));
    screen.dialog->body.pos = screen.dialog->body.cur_pos = Vec2{0, 0};
    movie_start(screen.dialog, &frame_clock);
    // The chart list is set up only when it has no storage yet, so later openings reuse it.
    if (!screen.chart.items) array_init(&screen.chart);
    // The dialog has to exist before the figures are written, because text_of looks the texts up
    // inside it.
    figures_write();
    chart_build();
    screen_push(screen_new(handler_new(stats_event, stats_update, stats_draw, stats_report)));
}

void stats_screen_close(void)
{
    if (!screen.up) return;
    screen.up = 0;
    held_free(&screen.dialog);
    movie_list_free(&screen.chart);
    screen_pop();
}

int stats_screen_up(void)
{
    return screen.up;
}

void stats_event(SDL_Event *event)
{
    // Closing the window asks the game to quit, and Escape or Space close the screen.
    if (event->type == SDL_QUIT) {
        game_methods->request_quit();
        return;
    }
    if (event->type == SDL_KEYDOWN && (event->key.keysym.sym == SDLK_ESCAPE || event->key.keysym.sym == SDLK_SPACE))
        stats_screen_close();
}
