// zeb_main_loop: the engine clock, one pass of the main loop, the input state.
//
// Every pass: clock_update; update the top screen when at least a millisecond
// has passed; hand pending_reports to the top screen; draw and present a frame
// after an update; take SDL events, keeping the input state of both frame
// states and passing each event to the topmost handler. A mouse button event
// ends the event taking of its pass, so a press and a release queued together
// reach two different passes.
#pragma once

#include <csignal>
#include <cstdint>

#include "zeb_util.h"

struct Movie;
struct SurfaceEntry;

// Modifier bits of zeb_frame_state::modifiers.
constexpr int ZEB_MOD_CTRL = 1;
constexpr int ZEB_MOD_ALT = 2;
constexpr int ZEB_MOD_SHIFT = 4;

struct zeb_frame_state {
    uint32_t time;        // clock value of this pass, ms
    uint32_t delta;       // advance since the previous clock update, ms
    float mouse_x, mouse_y;  // window pixels
    float view_x, view_y;    // the same in view coordinates
    float rel_x, rel_y;      // relative motion of the last motion event
    uint8_t button;       // last button pressed (SDL numbering); 0 after a release
    int modifiers;        // ZEB_MOD_* bits held
};

// frame_clock: time is the tick count at the last clock update. action_clock:
// runs in step, ahead by the tick count at the end of start-up; its delta and
// input fields equal frame_clock's.
extern zeb_frame_state frame_clock;
extern zeb_frame_state action_clock;

// The engine's one time source (SDL_GetTicks by default). Tests replace it.
extern uint32_t (*zeb_ticks)(void);

// Advances both frame states; returns frame_clock's delta.
uint32_t clock_update(void);
// Sets the time of both frame states to t (start-up).
void clock_set_time(uint32_t t);

// The next presentation flips the whole screen.
extern int zeb_force_full_flip;
// 1 (the start value): every frame is drawn, rendered and presented. 0: the
// passes draw nothing (no screen's draw operation runs), for a headless
// driver that looks at a frame only now and then; zeb_render_now draws,
// renders and presents the frame of the moment, as a whole-screen flip.
// Drawing changes no state the updates read, so play goes on the same.
extern int zeb_render_on;
void zeb_render_now(void);
// Waiting mode: the loop blocks for events instead of polling (set_idle_wait).
extern int zeb_idle_wait;
// Activation events are ignored until frame_clock's time exceeds this (set
// 10 seconds ahead by every video mode setting).
extern uint32_t ignore_activation_until;

// Termination signals (SIGTERM, SIGINT, SIGHUP): zeb_signals_install makes
// each one set zeb_quit_signal (its number); the next pass then leaves
// through request_quit, whatever screen is up, as a quit from the menu does.
// Waits of the loop end early when one arrives.
extern volatile sig_atomic_t zeb_quit_signal;
void zeb_signals_install(void);

// 1 while the window has lost the keyboard focus or is minimised, as the
// last activation events told (whatever the activation guard); the action
// clock does not run then.
int zeb_window_away(void);

// One pass. Returns 1 when the pass updated the screens.
int zeb_main_pass(void);
// One clock_update, then passes forever, each followed by main_loop_idle.
void zeb_main_loop(void);

// Pacing. An update is due ZEB_FRAME_MS after the previous one, or as soon as
// the clock has moved when input was taken since the last update (so a click
// or a key is seen and drawn at once). main_loop_idle_ms: how long until then
// (0: a pass may run now). main_loop_idle: first prepares images left pending
// by a video change (surface_load_pending) within that time, then sleeps
// what is left, in short slices, returning early when an SDL event is
// pending. Both read time through
// zeb_ticks; the order inside a pass does not change.
constexpr uint32_t ZEB_FRAME_MS = 16;
uint32_t main_loop_idle_ms(void);
void main_loop_idle(void);
// Puts the loop's private state (countdown, flip counters, waiting) and both
// frame states back to their start values. For start-up and tests.
void main_loop_reset(void);

// Counters of what the loop did, for diagnostics and tests.
struct zeb_loop_stats {
    uint32_t passes;
    uint32_t updates;        // screens_update calls
    uint32_t frames;         // frames due (drawn and presented unless rendering is off)
    uint32_t full_flips;     // whole-screen flips
    uint32_t rect_updates;   // SDL_UpdateRects presentations
    uint32_t rects_sent;     // rectangles sent by those
    uint32_t unpresented;    // drawn frames that reached no display call
};
extern zeb_loop_stats loop_stats;

// What the loop and the screen stack need from the player and the report
// queue. Slots that are none do nothing. The player and the report queue put
// their functions here.
struct zeb_player_calls {
    void (*movie_start)(Movie *m, zeb_frame_state *fs);
    void (*movie_update)(Movie *m, zeb_frame_state *fs);
    void (*movie_draw)(Movie *m, SurfaceEntry *target);
    void (*movie_free)(Movie *m);
    zeb_array *(*reports)(void);       // pending_reports
    void (*reports_clear)(void);       // frees the texts, empties the list
};
extern zeb_player_calls player_calls;
// The calls the engine starts with (restores player_calls).
void player_calls_reset(void);
