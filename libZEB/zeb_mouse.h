// zeb_mouse: mouse actions and reports.
//
// A mouse-action movie makes an area of the screen react to the pointer. Its
// children come in groups of five, one per pointer state (idle, hover,
// pressed, released, left); child toggle * 5 + state is the movie shown. A
// click plays the released child once and returns to hover when it is done;
// leaving plays the left child and returns to idle. With auto_toggle each
// click moves on to the next whole group (the faces of a toggle button).
//
// Report movies are the only way movies talk to the game: starting one queues
// a copy of its command text on pending_reports, which the main loop hands to
// the top screen's report handlers once per pass and then empties.
#pragma once

#include <cstdint>

#include "zeb_util.h"

struct Movie;
struct SurfaceEntry;
struct zeb_frame_state;

enum MousePointerState : uint8_t {
    MOUSE_IDLE = 0,      // pointer outside, nothing pending
    MOUSE_HOVER = 1,     // inside, no button
    MOUSE_PRESSED = 2,   // inside with a button down
    MOUSE_RELEASED = 3,  // released inside after a press: the click
    MOUSE_LEFT = 4,      // went outside after any other state
};
constexpr uint32_t MOUSE_STATES = 5;

// The command texts queued in this pass: a pointer array of owned char *
// texts, in the order the report movies started. Handlers read them with
// array_get; the main loop clears the list after the report dispatch.
extern zeb_array pending_reports;
// Frees every text and empties the list.
void pending_reports_clear(void);

// The state the pointer of fs asks for, against the area of the top
// transform (the mouse-action's own transform inside its update).
uint8_t mouse_desired_state(const Movie *m, const zeb_frame_state *fs);

// The work of the two types inside the player's entry points.
void mouse_action_start(Movie *m, zeb_frame_state *fs);
void mouse_action_update(Movie *m, zeb_frame_state *fs);
void mouse_action_draw(Movie *m, SurfaceEntry *target);
void report_start(Movie *m, zeb_frame_state *fs);
