// zeb_screen: the screen stack and input focus.
//
// A screen is a base handler plus a stack of overlay handlers (dialogs); a
// handler is four functions and a list of movie instances the engine updates
// and draws for it. Only the top screen of screen_stack runs. Updating and
// drawing reach every handler of the top screen; events reach only the
// topmost handler. Every push and pop sets screens_changed, and each per-pass
// entry point stops its walk as soon as it is set.
#pragma once

#include <cstdint>

#include "zeb_util.h"

union SDL_Event;
struct SurfaceEntry;
struct zeb_frame_state;
struct Movie;

struct zeb_handler {
    void (*on_event)(SDL_Event *event);        // may be none for an overlay
    void (*on_update)(zeb_frame_state *fs);    // may be none for an overlay
    void (*on_draw)(SurfaceEntry *target);     // may be none for an overlay
    void (*on_report)(zeb_array *reports);     // may be none
    zeb_array movies;                          // Movie instances, owned
};

struct zeb_screen {
    zeb_handler *base;     // owned
    zeb_array overlays;    // zeb_handler pointers, owned; last is topmost
};

// zeb_screen pointers; the last is the top screen.
extern zeb_array screen_stack;
extern int screens_changed;
// Non-zero while a handler with another handler above it is updated.
extern int16_t mouse_hold_count;

zeb_handler *handler_new(void (*on_event)(SDL_Event *), void (*on_update)(zeb_frame_state *),
                         void (*on_draw)(SurfaceEntry *), void (*on_report)(zeb_array *));
zeb_handler *handler_new_with_movie(void (*on_event)(SDL_Event *),
                                    void (*on_update)(zeb_frame_state *),
                                    void (*on_draw)(SurfaceEntry *),
                                    void (*on_report)(zeb_array *), Movie *movie);
// Frees every movie of the list, the list and the record; none is ignored.
void handler_free(zeb_handler *h);

zeb_screen *screen_new(zeb_handler *base);
void screen_free(zeb_screen *s);

// Pushes the screen and starts the movies of its handlers on frame_clock.
void screen_push(zeb_screen *s);
// Pops and frees the top screen (nothing on an empty stack).
void screen_pop(void);
// Pushes an overlay on the top screen and starts its movies.
void overlay_push(zeb_handler *h);
// Pops and frees the top screen's topmost overlay (nothing when there is none).
void overlay_pop(void);
int screen_has_overlays(void);
int screen_stack_not_empty(void);

// The per-pass entry points (top screen; nothing on an empty stack). Each
// returns screens_changed.
int screens_update(zeb_frame_state *fs);
int screens_draw(SurfaceEntry *target);
int screens_event(SDL_Event *event);
int screens_report(zeb_array *reports);

// Pops every screen (tests and shutdown).
void screen_stack_clear(void);
