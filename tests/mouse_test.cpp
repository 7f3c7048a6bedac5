// Mouse actions: the hit area, the pointer states through a click and a
// leave, auto-toggling groups, the hold counter; reports queued by report
// movies and handed to the top screen by the main loop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player_helpers.h"
#include "zeb_harness.h"
#include "zeb_screen.h"
#include "zeb_surface.h"

using namespace play;

namespace {

// A button centred on (200, 100), 100 by 50: the area is x 150..250, y 75..125.
const char *const BUTTON =
    "mouse-action { -rect (100, 50) -pos (200, 100) "
    "  delay { -dur 0 } delay { -dur 0 } delay { -dur 0 } "
    "  sequence { delay { -dur 50 } report { -cmd clicked } } "
    "  delay { -dur 30 } }";

// Starts m at time 1000 with the pointer at (x, y) and the given button held, and returns the
// state the mouse action takes at start; the tests step on from 1010, so frame times keep rising
// after it.
uint8_t state_after_start(Movie *m, float x, float y, uint8_t button = 0)
{
    zeb_frame_state fs = at(1000, x, y, button);
    movie_start(m, &fs);
    return m->mouse_action.state;
}

// Feeds one update at time t with the pointer at (x, y); each call is one step of the state
// machine the tests then read back from m->mouse_action.
void step(Movie *m, uint32_t t, float x, float y, uint8_t button = 0)
{
    zeb_frame_state fs = at(t, x, y, button);
    movie_update(m, &fs);
}

TEST(Mouse, HitAreaEdges)
{
    // The box's (50, 25) adds to the child's (150, 75), putting the point at (200, 100). Centred,
    // the 100 by 50 area spans x 150..250 and y 75..125; with -top-left that point is the corner,
    // so x 200..300 and y 100..150. Left and top edges count as inside, right and bottom as
    // outside.
    const struct {
        const char *extra;
        float x, y;
        uint8_t state;
    } cases[] = {
        {"", 150, 75, MOUSE_HOVER},       // left and top edges are inside
        {"", 249.9f, 124.9f, MOUSE_HOVER},
        {"", 250, 100, MOUSE_IDLE},       // right edge is outside
        {"", 200, 125, MOUSE_IDLE},       // bottom edge is outside
        {"", 149.9f, 100, MOUSE_IDLE},
        {"", 200, 100, MOUSE_HOVER},
        {"-top-left true", 150, 75, MOUSE_IDLE},
        {"-top-left true", 200, 100, MOUSE_HOVER},
        {"-top-left true", 299.9f, 149.9f, MOUSE_HOVER},
        {"-top-left true", 300, 120, MOUSE_IDLE},
    };
    for (const auto &c : cases) {
        // A fresh world per case, so no state carries from one row to the next.
        World w;
        std::string src = "box { -pos (50, 25) mouse-action { -rect (100, 50) -pos (150, 75) ";
        src += c.extra;
        src += " delay { -dur 0 } delay { -dur 0 } } }";
        Movie *box = w.make(src);
        zeb_frame_state fs = at(1000, c.x, c.y);
        movie_start(box, &fs);
        // The state is read from the box's child, which is the mouse action itself.
        EXPECT_EQ(box->box.child->mouse_action.state, c.state) << c.extra << " " << c.x << "," << c.y;
    }
}

TEST(Mouse, PressedWithAnyButtonInside)
{
    World w;
    // Button 3 inside the area also gives pressed at start, so a press is not tied to button 1.
    EXPECT_EQ(state_after_start(w.make(BUTTON), 200, 100, 3), MOUSE_PRESSED);
}

TEST(Mouse, ClickAndLeave)
{
    // In BUTTON the fourth child (50 ms, then a report) runs while released and the fifth (30 ms)
    // while left. Released at 1030, it reports at 1080, the update where its 50 ms are up, and the
    // state returns to hover on the next update; left at 1100, its child ends at 1130 and idle
    // follows at 1140. A press that is dragged out goes to left with no report.
    const struct {
        uint32_t t;
        float x, y;
        uint8_t button;
        uint8_t state;
        const char *reports;
    } steps[] = {
        {1010, 200, 100, 0, MOUSE_HOVER, ""},
        {1020, 200, 100, 1, MOUSE_PRESSED, ""},
        {1030, 200, 100, 0, MOUSE_RELEASED, ""},  // the released child starts
        {1060, 200, 100, 0, MOUSE_RELEASED, ""},
        {1080, 200, 100, 0, MOUSE_RELEASED, "clicked"},  // it ends in this update
        {1090, 200, 100, 0, MOUSE_HOVER, ""},           // back to hover
        {1100, 10, 10, 0, MOUSE_LEFT, ""},              // the left child starts
        {1120, 10, 10, 0, MOUSE_LEFT, ""},
        {1130, 10, 10, 0, MOUSE_LEFT, ""},              // it ends
        {1140, 10, 10, 0, MOUSE_IDLE, ""},
        {1150, 200, 100, 1, MOUSE_PRESSED, ""},         // press from outside
        {1160, 10, 10, 1, MOUSE_LEFT, ""},              // dragged out: no click
    };
    World w;
    Movie *m = w.make(BUTTON);
    // Starting with the pointer outside gives idle, the state before the table's first row.
    EXPECT_EQ(state_after_start(m, 10, 10), MOUSE_IDLE);
    for (const auto &s : steps) {
        // Cleared before each update, so every row sees only the reports of its own step.
        pending_reports_clear();
        step(m, s.t, s.x, s.y, s.button);
        EXPECT_EQ(m->mouse_action.state, s.state) << "at " << s.t;
        EXPECT_EQ(reports_text(), s.reports) << "at " << s.t;
        // Five children make a single group, so clicks never move the toggle.
        EXPECT_EQ(m->mouse_action.toggle, 0) << "one group only";
    }
}

// Clicks: hover, press, release; then the released child (5 ms) runs out.
void click(Movie *m, uint32_t *t)
{
    // Ten ms apart: hover, press, release (starting the 5 ms released child), the update that
    // finds it done, then the one that returns to hover, which the callers check.
    step(m, (*t += 10), 200, 100, 0);
    step(m, (*t += 10), 200, 100, 1);
    step(m, (*t += 10), 200, 100, 0);
    step(m, (*t += 10), 200, 100, 0);
    step(m, (*t += 10), 200, 100, 0);
}

std::string button_with(int children, bool auto_toggle = true)
{
    // Builds a mouse action with the given number of children; each index whose remainder by five
    // is MOUSE_RELEASED gets a 5 ms delay so click() has a released child to wait out, and all
    // others are zero-length.
    std::string src = "mouse-action { -rect (100, 50) -pos (200, 100) ";
    if (!auto_toggle) src += "-auto-toggle false ";
    for (int i = 0; i < children; i++)
        src += (i % 5 == MOUSE_RELEASED) ? "delay { -dur 5 } " : "delay { -dur 0 } ";
    return src + "}";
}

TEST(Mouse, AutoToggleMovesThroughWholeGroups)
{
    // The toggle moves through whole groups of five after each click and wraps: 10 children give
    // 1, 0, 1, 0 and 15 give 1, 2, 0, 1. Children beyond the last multiple of five form no group,
    // so 7 behaves like 5 and 14 like 10; -auto-toggle false keeps it at 0.
    const struct {
        int children;
        bool auto_toggle;
        const char *toggles;  // toggle after each of four clicks
    } cases[] = {
        {5, true, "0000"},
        {10, true, "1010"},
        {15, true, "1201"},
        {7, true, "0000"},   // children 5 and 6 are never shown
        {14, true, "1010"},
        {10, false, "0000"},
    };
    for (const auto &c : cases) {
        World w;
        Movie *m = w.make(button_with(c.children, c.auto_toggle));
        state_after_start(m, 10, 10);
        uint32_t t = 1000;
        std::string toggles;
        for (int i = 0; i < 4; i++) {
            click(m, &t);
            EXPECT_EQ(m->mouse_action.state, MOUSE_HOVER) << c.children;
            // The toggle as one digit per click, compared against the table as a string.
            toggles += char('0' + m->mouse_action.toggle);
        }
        EXPECT_EQ(toggles, c.toggles) << c.children << " children";
    }
}

TEST(Mouse, ToggleSelectsTheChildShown)
{
    World w;
    Movie *m = w.make(button_with(10));
    state_after_start(m, 10, 10);
    uint32_t t = 1000;
    click(m, &t);
    // One click on two groups moves the toggle to 1, so the second group's children are the ones
    // shown.
    ASSERT_EQ(m->mouse_action.toggle, 1);
    // The hover child of the second group runs; the first group's does not.
    EXPECT_FALSE(movie_is_done(child(m, 5 + MOUSE_HOVER)));
    EXPECT_TRUE(movie_is_done(child(m, MOUSE_HOVER)));
}

TEST(Mouse, MissingReleasedChildGoesBackToHover)
{
    // Only three children: there is no released or left child, so released lasts one update before
    // hover, and left one update before idle.
    World w;
    Movie *m = w.make("mouse-action { -rect (100, 50) -pos (200, 100) "
                      "delay { -dur 0 } delay { -dur 0 } delay { -dur 0 } }");
    state_after_start(m, 10, 10);
    step(m, 1010, 200, 100, 0);
    step(m, 1020, 200, 100, 1);
    step(m, 1030, 200, 100, 0);
    EXPECT_EQ(m->mouse_action.state, MOUSE_RELEASED);
    step(m, 1040, 200, 100, 0);
    EXPECT_EQ(m->mouse_action.state, MOUSE_HOVER);
    step(m, 1050, 10, 10, 0);
    EXPECT_EQ(m->mouse_action.state, MOUSE_LEFT);
    step(m, 1060, 10, 10, 0);
    EXPECT_EQ(m->mouse_action.state, MOUSE_IDLE);
}

TEST(Mouse, RestartAfterAClickBeginsAtHover)
{
    // A toggle's face is restarted while the pointer still rests on it after
    // its click: the restart must not replay the click.
    World w;
    Movie *m = w.make(BUTTON);
    // The pointer rests inside from the start, so the first step presses at once and the release
    // at 1020 starts the released child.
    state_after_start(m, 200, 100);
    step(m, 1010, 200, 100, 1);
    step(m, 1020, 200, 100, 0);
    ASSERT_EQ(m->mouse_action.state, MOUSE_RELEASED);
    pending_reports_clear();
    // Restarting while released goes straight to hover, and the update 80 ms later brings no
    // report even though that outlasts the released child's 50 ms.
    EXPECT_EQ(state_after_start(m, 200, 100), MOUSE_HOVER);
    step(m, 1100, 200, 100, 0);
    EXPECT_EQ(pending_reports.count, 0u);
    // A restart with the button down still counts as a press.
    EXPECT_EQ(state_after_start(m, 200, 100, 1), MOUSE_PRESSED);
}

TEST(Mouse, HoldCountFreezesTheState)
{
    World w;
    Movie *m = w.make(BUTTON);
    state_after_start(m, 200, 100);
    ASSERT_EQ(m->mouse_action.state, MOUSE_HOVER);
    // While mouse_hold_count is non-zero, leaving and then pressing change nothing; the state
    // stays hover.
    mouse_hold_count = 1;
    step(m, 1010, 10, 10, 0);
    step(m, 1020, 200, 100, 1);
    mouse_hold_count = 0;
    EXPECT_EQ(m->mouse_action.state, MOUSE_HOVER);
    step(m, 1030, 10, 10, 0);
    // With the count back to zero the same leave now takes effect.
    EXPECT_EQ(m->mouse_action.state, MOUSE_LEFT);
}

TEST(Mouse, SizeFromTheLargestImage)
{
    World w;
    // No -rect is given, so the area comes from the children's images.
    Movie *m = w.make("mouse-action { -pos (200, 100) delay { -dur 0 } delay { -dur 0 } }");
    SDL_Surface *big = SDL_CreateRGBSurface(SDL_SWSURFACE, 60, 20, 32, 0, 0, 0, 0);
    SDL_Surface *tall = SDL_CreateRGBSurface(SDL_SWSURFACE, 30, 40, 32, 0, 0, 0, 0);
    SurfaceEntry e1 = {}, e2 = {};
    e1.pixels = big;
    e2.pixels = tall;
    Movie *d1 = movie_new(MOVIE_DISPLAY), *d2 = movie_new(MOVIE_DISPLAY);
    d1->flags |= MOVIE_INSTANCE;
    d2->flags |= MOVIE_INSTANCE;
    d1->display.surface = &e1;
    d2->display.surface = &e2;
    // The parsed delays are freed before array_set puts the display and the boxed display in their
    // slots.
    movie_free(child(m, 0));
    movie_free(child(m, 1));
    array_set(&m->mouse_action.children, 0, d1);
    array_set(&m->mouse_action.children, 1, movie_make_box(1, d2));
    // Width comes from the 60 by 20 image and height from the 30 by 40 one inside the box, so the
    // area is 60 by 40 about (200, 100), spanning x 170..230 and y 80..120; (229, 119) is just
    // inside.
    EXPECT_EQ(state_after_start(m, 229, 119), MOUSE_HOVER);
    EXPECT_FLOAT_EQ(m->mouse_action.rect.x, 60);
    EXPECT_FLOAT_EQ(m->mouse_action.rect.y, 40);
    // The movie is stopped while the surfaces its displays point at are still alive.
    movie_stop(m);
    SDL_FreeSurface(big);
    SDL_FreeSurface(tall);
}

TEST(Reports, IgnoreAndOrder)
{
    // One world serves every case; the report queue is cleared at the top of each.
    World w;
    const struct {
        const char *src;
        const char *reports;
    } cases[] = {
        {"report { -cmd ignore }", ""},
        {"report { -cmd go/there }", "go/there"},
        {"parallel { report { -cmd first } report { -cmd second } }", "first second"},
        {"parallel { report { -cmd ignore } report { -cmd x } report { -cmd x } }", "x x"},
    };
    // The command ignore is never queued, parallel children report in source order, and repeated
    // commands are all kept.
    for (const auto &c : cases) {
        pending_reports_clear();
        Movie *m = w.make(c.src);
        start(m, 10);
        EXPECT_EQ(reports_text(), c.reports) << c.src;
        start(m, 20);  // every start reports again
        // The queue is not cleared between the two starts, so the second adds the same reports
        // after the first; an empty case stays empty.
        std::string twice = c.reports;
        if (!twice.empty()) twice += std::string(" ") + c.reports;
        EXPECT_EQ(reports_text(), twice) << c.src;
    }
}

// Through the main loop: the pointer clicks a button on the top screen; its
// report reaches the screen's report handler once, and the queue is emptied.
std::vector<std::string> received;

void ignore_event(SDL_Event *) {}
void ignore_update(zeb_frame_state *) {}
void ignore_draw(SurfaceEntry *) {}
// Copies every report string handed to the screen into received, which the test then checks.
void record_reports(zeb_array *reports)
{
    for (uint32_t i = 0; i < reports->count; i++)
        received.push_back(static_cast<const char *>(array_get(reports, i)));
}

TEST(Reports, ReachTheTopScreen)
{
    // The harness session and media are opened before the player is installed and the button is
    // built.
    harness_session session;
    ASSERT_TRUE(harness_open_media());
    movie_player_install();
    World w;
    received.clear();
    Movie *button = movie_instantiate(w.parse(BUTTON));
    harness_set_time(1000);
    // One pass at time 1000 before the screen holding the button is pushed.
    harness_pass();
    screen_push(screen_new(
        handler_new_with_movie(ignore_event, ignore_update, ignore_draw, record_reports, button)));
    harness_advance(5);
    harness_pass();
    const struct {
        int kind;  // 0 motion, 1 press, 2 release
        uint16_t x, y;
    } input[] = {{0, 200, 100}, {1, 200, 100}, {2, 200, 100}};
    // Each event gets two 5 ms advance-and-pass rounds, so motion, press and release reach the
    // button in separate updates.
    for (const auto &e : input) {
        if (e.kind == 0) harness_push_motion(e.x, e.y, 1, 1);
        else harness_push_button(1, e.kind == 1, e.x, e.y);
        harness_advance(5);
        harness_pass();
        harness_advance(5);
        harness_pass();
    }
    // Right after the release the button is in its released state while its 50 ms child runs.
    EXPECT_EQ(button->mouse_action.state, MOUSE_RELEASED);
    // Running on 100 ms outlasts the released child, so its report is queued, handed to the top
    // screen's handler exactly once, and the queue is emptied.
    harness_run_until(harness_now + 100, 7);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "clicked");
    EXPECT_EQ(pending_reports.count, 0u);
    EXPECT_EQ(button->mouse_action.state, MOUSE_HOVER);
    // Clears the stack so the pushed screen does not outlive the test.
    screen_stack_clear();
}

}  // namespace
