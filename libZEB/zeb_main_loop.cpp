// The main loop: clock, update, reports, drawing and presentation, events.
#include "zeb_main_loop.h"

#include <algorithm>
#include <cmath>
#include <poll.h>

#include <SDL/SDL.h>

#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_movie.h"
#include "zeb_screen.h"
#include "zeb_surface.h"
#include "zeb_video.h"

zeb_frame_state frame_clock = {};
zeb_frame_state action_clock = {};

static uint32_t sdl_ticks(void)
{
    return SDL_GetTicks();
}
uint32_t (*zeb_ticks)(void) = sdl_ticks;

int zeb_force_full_flip = 1;
int zeb_render_on = 1;
int zeb_idle_wait = 0;
uint32_t ignore_activation_until = 0;
zeb_loop_stats loop_stats = {};

// Loop-private state.
static uint32_t last_ticks = 0;  // t of the previous clock update
static int draw_countdown = 1;
static uint32_t frames_since_full_flip = 0;
static int waiting = 0;
static int window_unfocused = 0, window_minimised = 0;
static int stop_events = 0;
// Set by a mouse-button event, cleared by the next update: until an update has
// seen the button, no further events are taken, so a press and a release that
// arrive together always reach two different updates, even when the pass
// after the press comes less than a millisecond later and updates nothing.
static int button_unseen = 0;
static zeb_array dirty_rects = {0, 0, 16, nullptr};  // SDL_Rect records
static zeb_array repaint_rects = {0, 0, 16, nullptr};  // SDL_Rect records
// Pacing: the time of the last update, and whether input was taken since.
static uint32_t last_update_ticks = 0;
static int input_unseen = 0;
// The size of the last window resize taken this pass (0: none).
static int resize_w = 0, resize_h = 0;

constexpr uint32_t FULL_FLIP_EVERY = 16;
// Without a window connection to wait on, the loop sleeps between updates in
// slices of at most this, looking for input after each.
constexpr uint32_t IDLE_SLICE_MS = 4;

static void free_movie(Movie *m)
{
    movie_free(m);
}

static const zeb_player_calls initial_player_calls = {
    nullptr, nullptr, nullptr, free_movie, nullptr, nullptr,
};
zeb_player_calls player_calls = initial_player_calls;

void player_calls_reset(void)
{
    player_calls = initial_player_calls;
}

// ---------------------------------------------------------------------------
// Clock

uint32_t clock_update(void)
{
    uint32_t t = zeb_ticks();
    uint32_t d = t - last_ticks;
    last_ticks = t;
    frame_clock.delta = d;
    frame_clock.time = t;
    action_clock.time += d;
    action_clock.delta = d;
    return d;
}

void clock_set_time(uint32_t t)
{
    frame_clock.time = t;
    action_clock.time = t;
}

void main_loop_reset(void)
{
    frame_clock = {};
    action_clock = {};
    last_ticks = 0;
    draw_countdown = 1;
    frames_since_full_flip = 0;
    zeb_force_full_flip = 1;
    zeb_render_on = 1;
    waiting = 0;
    window_unfocused = window_minimised = 0;
    stop_events = 0;
    button_unseen = 0;
    last_update_ticks = 0;
    input_unseen = 0;
    resize_w = resize_h = 0;
    zeb_idle_wait = 0;
    ignore_activation_until = 0;
    loop_stats = {};
    array_clear(&dirty_rects);
    array_clear(&repaint_rects);
}

// ---------------------------------------------------------------------------
// Drawing and presentation

static void present(SDL_Surface *screen)
{
    if (zeb_force_full_flip || frames_since_full_flip >= FULL_FLIP_EVERY) {
        if (screen) SDL_Flip(screen);
        zeb_force_full_flip = 0;
        frames_since_full_flip = 0;
        loop_stats.full_flips++;
    } else if (zeb_drects_on) {
        if (dirty_rects.count && screen) {
            SDL_UpdateRects(screen, int(dirty_rects.count), static_cast<SDL_Rect *>(dirty_rects.items));
            loop_stats.rect_updates++;
            loop_stats.rects_sent += dirty_rects.count;
        } else {
            loop_stats.unpresented++;
        }
    } else if (zeb_full_flips) {
        if (screen) SDL_Flip(screen);
        loop_stats.full_flips++;
    } else {
        loop_stats.unpresented++;
    }
}

// Whether a frame may be rendered inside its repaint rectangles only: every
// item draws onto target and stays inside its bounds (a turned image or fill
// reaches past them).
static bool lists_stay_in_bounds(const zeb_array *list, const SDL_Surface *target)
{
    const DrawItem *items = static_cast<const DrawItem *>(list->items);
    for (uint32_t i = 0; i < list->count; i++) {
        const DrawItem &item = items[i];
        if (!item.target || item.target->pixels != target) return false;
        if (std::fabs(item.rotation) > 0.001f) return false;
    }
    return true;
}

// Renders both lists. With dirty rectangles, a frame that is not flipped
// whole for a reason from outside (exposure, focus, the splash) renders only
// where its pixels change: the rest of the screen still holds the previous
// frame, which is what those cells show, so the regular whole-screen flips
// present the same picture. A frame whose pixels do not change renders
// nothing.
static void render_lists(bool partial)
{
    SDL_Surface *target = screen_entry.pixels;
    partial = partial && target && lists_stay_in_bounds(&main_draw_list, target) &&
              lists_stay_in_bounds(&overlay_draw_list, target);
    if (!partial) {
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
        return;
    }
    drect_repaint_rects(&repaint_rects);
    SDL_Rect whole;
    SDL_GetClipRect(target, &whole);
    const SDL_Rect *rects = static_cast<const SDL_Rect *>(repaint_rects.items);
    for (uint32_t i = 0; i < repaint_rects.count; i++) {
        // Inside the picture only (the clip in force), as a whole frame is.
        SDL_Rect clip = rects[i];
        int x0 = std::max(int(clip.x), int(whole.x)), y0 = std::max(int(clip.y), int(whole.y));
        int x1 = std::min(clip.x + int(clip.w), whole.x + int(whole.w));
        int y1 = std::min(clip.y + int(clip.h), whole.y + int(whole.h));
        if (x1 <= x0 || y1 <= y0) continue;
        clip = SDL_Rect{Sint16(x0), Sint16(y0), Uint16(x1 - x0), Uint16(y1 - y0)};
        SDL_SetClipRect(target, &clip);
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
    }
    SDL_SetClipRect(target, &whole);
}

static void draw_and_render(void)
{
    draw_lists_clear();
    screens_draw(&screen_entry);
    draw_list_sort(&main_draw_list);
    array_clear(&dirty_rects);
    bool partial = false;
    if (zeb_drects_on && drects.cells) {
        drect_begin_frame();
        drect_collect(&main_draw_list);
        drect_collect(&overlay_draw_list);
        drect_finish(&dirty_rects);
        partial = !zeb_force_full_flip;
    }
    render_lists(partial);
    // The backdrop around the picture follows the scene on whole flips.
    if (zeb_force_full_flip || frames_since_full_flip >= FULL_FLIP_EVERY) draw_backdrop(screen_entry.pixels);
    present(SDL_GetVideoSurface());
    frames_since_full_flip++;
}

static void draw_frame(void)
{
    if (zeb_render_on) {
        draw_and_render();
    } else {
        // The next frame rendered must repaint the whole screen.
        zeb_force_full_flip = 1;
    }
    loop_stats.frames++;
    draw_countdown = 1;
    clock_update();
}

void zeb_render_now(void)
{
    zeb_force_full_flip = 1;
    draw_and_render();
}

// ---------------------------------------------------------------------------
// Events

static void set_modifier(int bit, bool held)
{
    if (held) frame_clock.modifiers |= bit;
    else frame_clock.modifiers &= ~bit;
    action_clock.modifiers = frame_clock.modifiers;
}

static int modifier_bit(SDLKey key)
{
    switch (key) {
    case SDLK_RSHIFT:
    case SDLK_LSHIFT:
        return ZEB_MOD_SHIFT;
    case SDLK_RCTRL:
    case SDLK_LCTRL:
        return ZEB_MOD_CTRL;
    case SDLK_RALT:
    case SDLK_LALT:
        return ZEB_MOD_ALT;
    default:
        return 0;
    }
}

static void set_button(uint8_t button)
{
    frame_clock.button = button;
    action_clock.button = button;
}

// Keeps the input state; returns 0 when the event is not passed on.
static int note_event(const SDL_Event *e)
{
    switch (e->type) {
    case SDL_VIDEOEXPOSE:
        zeb_force_full_flip = 1;
        return 1;
    case SDL_ACTIVEEVENT: {
        if (e->active.state & SDL_APPINPUTFOCUS) window_unfocused = !e->active.gain;
        if (e->active.state & SDL_APPACTIVE) window_minimised = !e->active.gain;
        bool focus = (e->active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0;
        if (!focus || frame_clock.time <= ignore_activation_until) return 1;
        if (!e->active.gain) {
            game_methods->set_idle_wait(1);
            SDL_Surface *screen = SDL_GetVideoSurface();
            if (zeb_full_screen && screen) video_change(screen->w, screen->h, 0, 0);
            return 1;
        }
        zeb_force_full_flip = 1;
        game_methods->set_idle_wait(0);
        return 0;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int bit = modifier_bit(e->key.keysym.sym);
        if (bit) set_modifier(bit, e->type == SDL_KEYDOWN);
        return 1;
    }
    case SDL_MOUSEMOTION:
        if (SDL_GetVideoSurface()) {
            float x = float(e->motion.x), y = float(e->motion.y);
            frame_clock.mouse_x = x;
            frame_clock.mouse_y = y;
            frame_clock.rel_x = float(e->motion.xrel);
            frame_clock.rel_y = float(e->motion.yrel);
            screen_to_view(x, y, &frame_clock.view_x, &frame_clock.view_y);
            action_clock.mouse_x = x;
            action_clock.mouse_y = y;
            action_clock.rel_x = frame_clock.rel_x;
            action_clock.rel_y = frame_clock.rel_y;
            action_clock.view_x = frame_clock.view_x;
            action_clock.view_y = frame_clock.view_y;
        }
        return 1;
    case SDL_VIDEORESIZE:
        // Followed once the pass's events are taken: a drag sends many.
        resize_w = e->resize.w;
        resize_h = e->resize.h;
        return 1;
    case SDL_MOUSEBUTTONDOWN:
        set_button(e->button.button);
        stop_events = 1;
        button_unseen = 1;
        return 1;
    case SDL_MOUSEBUTTONUP:
        set_button(0);
        stop_events = 1;
        button_unseen = 1;
        return 1;
    default:
        return 1;
    }
}

// Waits with no time limit for the next event, as SDL_WaitEvent does, but
// returns 0 as soon as a termination signal has arrived.
static void wait_input(int fd, uint32_t ms);
static int wait_event(SDL_Event *e)
{
    while (!zeb_quit_signal) {
        if (SDL_PollEvent(e)) return 1;
        int fd = video_event_fd();
        if (fd >= 0) wait_input(fd, 100);
        else SDL_Delay(10);
    }
    return 0;
}

static void take_events(void)
{
    if (button_unseen) return;
    for (;;) {
        SDL_Event e;
        if (zeb_idle_wait && !waiting) {
            if (!wait_event(&e)) return;
            waiting = 1;
        } else if (!SDL_PollEvent(&e)) {
            waiting = 0;
            return;
        }
        input_unseen = 1;
        if (note_event(&e)) {
            screens_event(&e);
            clock_update();
        }
        if (stop_events) return;
    }
}

// ---------------------------------------------------------------------------
// The pass

int zeb_window_away(void)
{
    return window_unfocused || window_minimised;
}

volatile sig_atomic_t zeb_quit_signal = 0;

static void note_quit_signal(int signo)
{
    zeb_quit_signal = signo;
}

void zeb_signals_install(void)
{
    // Without SA_RESTART: a wait in progress (poll, a blocking read) ends at
    // once, so the next pass comes soon.
    struct sigaction sa = {};
    sa.sa_handler = note_quit_signal;
    sigemptyset(&sa.sa_mask);
    constexpr int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int signo : signals) sigaction(signo, &sa, nullptr);
}

int zeb_main_pass(void)
{
    if (zeb_quit_signal) game_methods->request_quit();
    loop_stats.passes++;
    stop_events = 0;
    uint32_t d = clock_update();
    int updated = 0;
    if (d > 0) {
        updated = 1;
        loop_stats.updates++;
        last_update_ticks = frame_clock.time;
        input_unseen = 0;
        int changed = screens_update(&frame_clock);
        button_unseen = 0;
        draw_countdown--;
        if (changed) return updated;
        clock_update();
    }
    zeb_array *reports = player_calls.reports ? player_calls.reports() : nullptr;
    int changed = screens_report(reports);
    if (player_calls.reports_clear) player_calls.reports_clear();
    if (changed) return updated;
    clock_update();
    if (draw_countdown <= 0) draw_frame();
    take_events();
    if (resize_w > 0 && resize_h > 0) {
        video_resize(resize_w, resize_h);
        resize_w = resize_h = 0;
    }
    return updated;
}

// ---------------------------------------------------------------------------
// Pacing

uint32_t main_loop_idle_ms(void)
{
    // A frame is owed (the pass was cut short by a change of screens).
    if (draw_countdown <= 0) return 0;
    uint32_t now = zeb_ticks();
    // Input waits only for the clock to move, so the next update sees it.
    if (input_unseen || button_unseen) return now == last_ticks ? 1 : 0;
    uint32_t since = now - last_update_ticks;
    return since >= ZEB_FRAME_MS ? 0 : ZEB_FRAME_MS - since;
}

static int event_pending(void)
{
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// Waits up to ms for input on fd (the window's event connection).
static void wait_input(int fd, uint32_t ms)
{
    pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, int(ms));
}

void main_loop_idle(void)
{
    // Images still to be prepared for a new video mode take the spare time
    // first, a little short of it.
    uint32_t spare = main_loop_idle_ms();
    if (spare > 2) surface_load_pending(spare - 2);
    // Never longer than the first answer, whatever the clock does.
    uint32_t budget = main_loop_idle_ms();
    while (budget) {
        if (zeb_quit_signal || event_pending()) {
            // The pass that takes it needs the clock to have moved.
            if (zeb_ticks() == last_ticks) SDL_Delay(1);
            return;
        }
        uint32_t wait = main_loop_idle_ms();
        if (wait > budget) wait = budget;
        if (!wait) return;
        // With the window's connection, one wait that input ends; without,
        // short sleeps with a look for input after each.
        int fd = video_event_fd();
        if (fd < 0 && wait > IDLE_SLICE_MS) wait = IDLE_SLICE_MS;
        uint32_t before = zeb_ticks();
        if (fd >= 0) wait_input(fd, wait);
        else SDL_Delay(wait);
        uint32_t slept = fd >= 0 ? zeb_ticks() - before : wait;
        budget -= slept < 1 ? 1 : slept > budget ? budget : slept;
    }
}

void zeb_main_loop(void)
{
    clock_update();
    for (;;) {
        zeb_main_pass();
        main_loop_idle();
    }
}
