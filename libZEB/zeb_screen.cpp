// The screen stack: screens, overlays and the per-pass walks.
#include "zeb_screen.h"

#include "zeb_main_loop.h"

// Starts empty with no storage; the first push allocates it.
zeb_array screen_stack = {0, 0, 8, nullptr};
// Set by every push and pop. The update, draw and report passes clear it on entry; the event pass
// does not, so screens_event also returns a change left over from earlier.
int screens_changed = 0;
// A counter rather than a flag, so the paired increments and decrements in screens_update stay
// balanced.
int16_t mouse_hold_count = 0;

// ---------------------------------------------------------------------------
// Handlers and screens

zeb_handler *handler_new(void (*on_event)(SDL_Event *), void (*on_update)(zeb_frame_state *),
                         void (*on_draw)(SurfaceEntry *), void (*on_report)(zeb_array *))
{
    // The record is zeroed first, then array_init sets up the movie list.
    zeb_handler *h = zeb_new_zeroed<zeb_handler>();
    h->on_event = on_event;
    h->on_update = on_update;
    h->on_draw = on_draw;
    h->on_report = on_report;
    array_init(&h->movies);
    return h;
}

zeb_handler *handler_new_with_movie(void (*on_event)(SDL_Event *),
                                    void (*on_update)(zeb_frame_state *),
                                    void (*on_draw)(SurfaceEntry *),
                                    void (*on_report)(zeb_array *), Movie *movie)
{
    zeb_handler *h = handler_new(on_event, on_update, on_draw, on_report);
    // The movie becomes owned by the handler and is freed by handler_free.
    array_push(&h->movies, movie);
    return h;
}

void handler_free(zeb_handler *h)
{
    if (!h) return;
    for (uint32_t i = 0; i < h->movies.count; i++) {
        auto *m = static_cast<Movie *>(array_get(&h->movies, i));
        // Null entries are skipped, and movies are freed only when the player supplies movie_free.
        if (m && player_calls.movie_free) player_calls.movie_free(m);
    }
    array_free_storage(&h->movies);
    zeb_free(h);
}

zeb_screen *screen_new(zeb_handler *base)
{
    zeb_screen *s = zeb_new_zeroed<zeb_screen>();
    s->base = base;
    array_init(&s->overlays);
    return s;
}

void screen_free(zeb_screen *s)
{
    if (!s) return;
    // The screen owns its base and every overlay; all are freed here along with their movies.
    handler_free(s->base);
    for (uint32_t i = 0; i < s->overlays.count; i++)
        handler_free(static_cast<zeb_handler *>(array_get(&s->overlays, i)));
    array_free_storage(&s->overlays);
    zeb_free(s);
}

static zeb_screen *top_screen(void)
{
    return screen_stack.count ? static_cast<zeb_screen *>(array_last(&screen_stack)) : nullptr;
}

static zeb_handler *overlay_at(const zeb_screen *s, uint32_t i)
{
    return static_cast<zeb_handler *>(array_get(&s->overlays, i));
}

static void start_movies(zeb_handler *h)
{
    if (!player_calls.movie_start) return;
    for (uint32_t i = 0; i < h->movies.count; i++) {
        auto *m = static_cast<Movie *>(array_get(&h->movies, i));
        // Every movie starts on the shared frame_clock.
        if (m) player_calls.movie_start(m, &frame_clock);
    }
}

// ---------------------------------------------------------------------------
// Pushes and pops

void screen_push(zeb_screen *s)
{
    // Movies start when the screen is pushed, not when it is created.
    array_push(&screen_stack, s);
    start_movies(s->base);
    for (uint32_t i = 0; i < s->overlays.count; i++) start_movies(overlay_at(s, i));
    screens_changed = 1;
}

void screen_pop(void)
{
    if (!screen_stack.count) return;
    // The screen is freed at once, so a handler that pops from inside its own callback frees
    // itself; the flag tells the running walk to stop.
    screen_free(static_cast<zeb_screen *>(array_pop(&screen_stack)));
    screens_changed = 1;
}

void overlay_push(zeb_handler *h)
{
    zeb_screen *s = top_screen();
    // With an empty stack nothing is pushed and no movie starts.
    if (!s) return;
    array_push(&s->overlays, h);
    start_movies(h);
    screens_changed = 1;
}

void overlay_pop(void)
{
    zeb_screen *s = top_screen();
    if (!s || !s->overlays.count) return;
    handler_free(static_cast<zeb_handler *>(array_pop(&s->overlays)));
    screens_changed = 1;
}

int screen_has_overlays(void)
{
    zeb_screen *s = top_screen();
    return s && s->overlays.count ? 1 : 0;
}

int screen_stack_not_empty(void)
{
    return screen_stack.count ? 1 : 0;
}

void screen_stack_clear(void)
{
    while (screen_stack.count) screen_pop();
    // Storage is released so the next push starts afresh. The flag and the counter are reset
    // because no walk is running.
    array_free_storage(&screen_stack);
    screens_changed = 0;
    mouse_hold_count = 0;
}

// ---------------------------------------------------------------------------
// Per-pass walks. A walk never touches a handler after screens_changed is
// set: the handler may have been freed by the pop that set it.

static void update_movies(zeb_handler *h, zeb_frame_state *fs)
{
    // The flag is checked before each movie, so a pop made by a movie callback ends the loop
    // before the freed handler is read again.
    for (uint32_t i = 0; !screens_changed && i < h->movies.count; i++) {
        auto *m = static_cast<Movie *>(array_get(&h->movies, i));
        if (m && player_calls.movie_update) player_calls.movie_update(m, fs);
    }
}

static void draw_movies(zeb_handler *h, SurfaceEntry *target)
{
    for (uint32_t i = 0; !screens_changed && i < h->movies.count; i++) {
        auto *m = static_cast<Movie *>(array_get(&h->movies, i));
        if (m && player_calls.movie_draw) player_calls.movie_draw(m, target);
    }
}

int screens_update(zeb_frame_state *fs)
{
    screens_changed = 0;
    zeb_screen *s = top_screen();
    if (!s) return 0;
    // held is 1 when any overlay exists, so the base updates with mouse_hold_count raised. With
    // two overlays: the base gets +1, overlay 0 gets +1 (0 + 1 < 2) and overlay 1 gets 0.
    int held = s->overlays.count ? 1 : 0;
    mouse_hold_count = int16_t(mouse_hold_count + held);
    // on_update, on_draw and on_event are called on the base without a null check, so a base
    // handler must supply all three.
    s->base->on_update(fs);
    // The base runs its update before its movies; overlays below run their movies first.
    if (!screens_changed) update_movies(s->base, fs);
    // The decrement runs even when screens_changed was set, so the count stays balanced.
    mouse_hold_count = int16_t(mouse_hold_count - held);
    for (uint32_t i = 0; !screens_changed && i < s->overlays.count; i++) {
        zeb_handler *h = overlay_at(s, i);
        int below = i + 1 < s->overlays.count ? 1 : 0;
        mouse_hold_count = int16_t(mouse_hold_count + below);
        update_movies(h, fs);
        if (!screens_changed && h->on_update) h->on_update(fs);
        mouse_hold_count = int16_t(mouse_hold_count - below);
    }
    return screens_changed;
}

int screens_draw(SurfaceEntry *target)
{
    screens_changed = 0;
    zeb_screen *s = top_screen();
    if (!s) return 0;
    // The base is drawn first and overlays in stack order, so the topmost overlay ends up over
    // everything.
    s->base->on_draw(target);
    if (!screens_changed) draw_movies(s->base, target);
    for (uint32_t i = 0; !screens_changed && i < s->overlays.count; i++) {
        zeb_handler *h = overlay_at(s, i);
        draw_movies(h, target);
        if (!screens_changed && h->on_draw) h->on_draw(target);
    }
    return screens_changed;
}

int screens_event(SDL_Event *event)
{
    zeb_screen *s = top_screen();
    if (!s) return screens_changed;
    if (s->overlays.count) {
        // Only the topmost overlay sees events; the base gets none while any overlay exists, and
        // an overlay without on_event drops them.
        zeb_handler *h = static_cast<zeb_handler *>(array_last(&s->overlays));
        if (h->on_event) h->on_event(event);
    } else {
        s->base->on_event(event);
    }
    return screens_changed;
}

int screens_report(zeb_array *reports)
{
    screens_changed = 0;
    zeb_screen *s = top_screen();
    if (!s) return 0;
    // Every handler appends to the same reports array, the base first.
    if (s->base->on_report) s->base->on_report(reports);
    for (uint32_t i = 0; !screens_changed && i < s->overlays.count; i++) {
        zeb_handler *h = overlay_at(s, i);
        if (h->on_report) h->on_report(reports);
    }
    return screens_changed;
}
