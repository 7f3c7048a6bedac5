// zeb_harness: runs the engine in the test process, headless.
//
// The harness drives the real engine code: SDL with its dummy video and audio
// drivers, the real main-loop pass, the real screen stack. It replaces the two
// things a test must control:
//
//   time      the engine reads time only through zeb_ticks; the harness points
//             it at harness_now, which only tests move (harness_set_time,
//             harness_advance, harness_run_until). No test ever waits.
//   the end   the engine ends the process only through zeb_process_end; the
//             harness replaces it with a function that throws harness_exit,
//             so zeb_shutdown (and so zeb_fatal, "-h", quit...) unwinds back
//             into the test instead of ending it.
//
// Typical test:
//
//   TEST(Loop, Something) {
//       harness_session h;              // setup now, teardown at scope end
//       harness_open_media();           // SDL + an 800x600 window
//       screen_push(screen_new(handler_new(on_event, on_update, on_draw, nullptr)));
//       harness_push_button(1, true, 10, 10);
//       harness_advance(5);
//       harness_pass();                 // one zeb_main_pass
//       ...
//   }
//
// Observing a shutdown:
//
//   harness_exit_status status = harness_catch_exit([] { zeb_fatal("boom"); });
//   EXPECT_TRUE(status.ended);  EXPECT_TRUE(status.abnormal);
//
// Fatal reports go to standard error; capture it (GoogleTest's CaptureStderr)
// to check the text. A shutdown calls SDL_Quit: open media again after one if
// the test goes on.
#pragma once

#include <cstdint>
#include <functional>

#include <SDL/SDL.h>

struct zeb_game_methods;

// Thrown by the harness's zeb_process_end; abnormal is its argument. Also
// thrown with stopped_after_start set when harness_run_startup reaches the
// main loop.
struct harness_exit {
    int abnormal;
    bool stopped_after_start;
};

// Puts the engine back to its start state: settings defaults, the root game
// table current, empty screen stack, main loop state and counters reset,
// time 0, the exit replacement and the tick source installed, SDL dummy
// drivers selected. Shuts SDL down if it was up. player_calls go back to what
// they were at the first harness_setup of the process (tests may install
// fakes or the real player after setup).
void harness_setup(void);
// Clears the screen stack, frees the dirty-rectangle grid, shuts SDL down and
// restores zeb_process_end, zeb_ticks and player_calls.
void harness_teardown(void);

struct harness_session {
    harness_session() { harness_setup(); }
    ~harness_session() { harness_teardown(); }
    harness_session(const harness_session &) = delete;
    harness_session &operator=(const harness_session &) = delete;
};

// Starts SDL video (dummy driver) and sets a windowed mode through
// video_apply, so screen_entry, video_scale and (when dirty rectangles are on)
// the grid are those of that mode. Returns 1 on success.
int harness_open_media(int width = 800, int height = 600);

// Time
extern uint32_t harness_now;
void harness_set_time(uint32_t ms);
void harness_advance(uint32_t ms);

// Events, queued with SDL_PushEvent for the next pass to take.
void harness_push(const SDL_Event &e);
void harness_push_key(SDLKey key, bool down);
void harness_push_button(uint8_t button, bool down, uint16_t x, uint16_t y);
void harness_push_motion(uint16_t x, uint16_t y, int16_t dx, int16_t dy);
void harness_push_active(bool gain, uint8_t state);
void harness_push_quit(void);
// Drops every queued event.
void harness_drain_events(void);

// Runs one main-loop pass; returns its result (1 when it updated).
int harness_pass(void);
// Repeats: advance time by step ms, one pass; until harness_now >= until.
// Returns the number of passes run.
int harness_run_until(uint32_t until, uint32_t step = 1);

// Runs fn and reports whether it ended in zeb_shutdown (or the stop after
// start-up) and how.
struct harness_exit_status {
    bool ended;            // fn ended through zeb_process_end or the stop
    bool abnormal;         // zeb_shutdown(1)
    bool stopped_after_start;
};
harness_exit_status harness_catch_exit(const std::function<void()> &fn);

// Runs the real program entry, zeb_main(argc, argv, game), with the start-up
// sequence of the run slot, stopping where the main loop would start (after
// the start slot). game may be none for a table that fills no slot. Returns
// how it ended: stopped_after_start, or a shutdown.
harness_exit_status harness_run_startup(zeb_game_methods *game, int argc, const char *const *argv);
