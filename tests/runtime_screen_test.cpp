// The screen stack: walks that stop on a push or pop, input focus, the mouse
// hold count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_screen.h"

namespace {

// Handlers and movies write what happens to them into one trace. Movies are
// fake records that only the fake player calls below look at.
std::vector<std::string> trace;

struct fake_movie {
    const char *name;
    void (*action)(void);
};

Movie *fake(fake_movie *m)
{
    return reinterpret_cast<Movie *>(m);
}

void fake_start(Movie *m, zeb_frame_state *) { trace.push_back(std::string("start ") + reinterpret_cast<fake_movie *>(m)->name); }
void fake_update(Movie *m, zeb_frame_state *)
{
    auto *f = reinterpret_cast<fake_movie *>(m);
    // Records mouse_hold_count as it is when each movie is updated, so the tests can see the count
    // every layer is given.
    trace.push_back(std::string("update ") + f->name + " hold " + std::to_string(mouse_hold_count));
    if (f->action) f->action();
}
void fake_draw(Movie *m, SurfaceEntry *)
{
    auto *f = reinterpret_cast<fake_movie *>(m);
    trace.push_back(std::string("draw ") + f->name);
    if (f->action) f->action();
}
void fake_free(Movie *m) { trace.push_back(std::string("free ") + reinterpret_cast<fake_movie *>(m)->name); }

// Hooks that the base and overlay handlers call after tracing. Each session resets them to null,
// and a test sets one to push or pop during a walk.
void (*base_action)(void) = nullptr;
void (*overlay_action)(void) = nullptr;

void base_event(SDL_Event *) { trace.push_back("base event"); }
void base_update(zeb_frame_state *)
{
    trace.push_back("base update hold " + std::to_string(mouse_hold_count));
    if (base_action) base_action();
}
void base_draw(SurfaceEntry *)
{
    trace.push_back("base draw");
    if (base_action) base_action();
}
void base_report(zeb_array *)
{
    trace.push_back("base report");
    if (base_action) base_action();
}
void overlay_event(SDL_Event *) { trace.push_back("overlay event"); }
void overlay_update(zeb_frame_state *)
{
    trace.push_back("overlay update hold " + std::to_string(mouse_hold_count));
    if (overlay_action) overlay_action();
}
void overlay_draw(SurfaceEntry *) { trace.push_back("overlay draw"); }
void overlay_report(zeb_array *)
{
    trace.push_back("overlay report");
    if (overlay_action) overlay_action();
}

void do_pop(void) { screen_pop(); }
// The pushed screen's handler has event, update and draw but no report; the overlay from
// do_push_overlay has only update and report.
void do_push_screen(void) { screen_push(screen_new(handler_new(base_event, base_update, base_draw, nullptr))); }
void do_push_overlay(void) { overlay_push(handler_new(nullptr, overlay_update, nullptr, overlay_report)); }

// Clears the trace and both hooks and routes the player calls to the fakes, so every start,
// update, draw and free of a movie lands in the trace. The fake movies are members, one set per
// session.
struct screen_session : harness_session {
    fake_movie a{"a", nullptr}, b{"b", nullptr}, c{"c", nullptr}, o{"o", nullptr};
    screen_session()
    {
        trace.clear();
        base_action = overlay_action = nullptr;
        player_calls.movie_start = fake_start;
        player_calls.movie_update = fake_update;
        player_calls.movie_draw = fake_draw;
        player_calls.movie_free = fake_free;
    }
    // A screen whose base handler plays a, b, c.
    void push_base(void)
    {
        // a is given to the handler at creation and b and c are appended after it, so its movies
        // are started, updated and drawn in the order a, b, c.
        zeb_handler *h = handler_new_with_movie(base_event, base_update, base_draw, base_report, fake(&a));
        array_push(&h->movies, fake(&b));
        array_push(&h->movies, fake(&c));
        screen_push(screen_new(h));
    }
};

using trace_t = std::vector<std::string>;

// Pushing starts the new handler's movies at once and in order. Popping frees them: the overlay's
// movie when the overlay goes, and the screen's three when the screen goes.
TEST(RuntimeScreen, PushStartsMoviesAndPopFreesThem)
{
    screen_session s;
    s.push_base();
    overlay_push(handler_new_with_movie(nullptr, nullptr, nullptr, nullptr, fake(&s.o)));
    EXPECT_EQ(trace, (trace_t{"start a", "start b", "start c", "start o"}));
    EXPECT_EQ(screen_has_overlays(), 1);
    trace.clear();
    overlay_pop();
    EXPECT_EQ(screen_has_overlays(), 0);
    screen_pop();
    EXPECT_EQ(trace, (trace_t{"free o", "free a", "free b", "free c"}));
    EXPECT_EQ(screen_stack_not_empty(), 0);
    EXPECT_EQ(screen_has_overlays(), 0);
    screen_pop();  // an empty stack is left alone
    overlay_pop();
}

// The base handler is updated before its movies. As soon as a callback pushes or pops, the walk
// stops and screens_update returns 1. When the base pops its own screen, no movie is updated, only
// freed; when b pushes, c is not updated.
TEST(RuntimeScreen, UpdateWalkStopsWhenTheStackChanges)
{
    struct {
        const char *name;
        void (*base_action)(void);
        void (*b_action)(void);
        trace_t want;
    } cases[] = {
        {"no change", nullptr, nullptr,
         {"base update hold 0", "update a hold 0", "update b hold 0", "update c hold 0"}},
        {"base pops its own screen", do_pop, nullptr, {"base update hold 0", "free a", "free b", "free c"}},
        {"second movie pushes a screen", nullptr, do_push_screen,
         {"base update hold 0", "update a hold 0", "update b hold 0"}},
        {"second movie pushes an overlay", nullptr, do_push_overlay,
         {"base update hold 0", "update a hold 0", "update b hold 0"}},
    };
    for (const auto &c : cases) {
        screen_session s;
        s.push_base();
        trace.clear();
        base_action = c.base_action;
        s.b.action = c.b_action;
        frame_clock.time = 10;
        int changed = screens_update(&frame_clock);
        // The result is 1 exactly for the rows that install an action, and 0 for the unchanged
        // walk.
        EXPECT_EQ(changed, c.base_action || c.b_action ? 1 : 0) << c.name;
        EXPECT_EQ(trace, c.want) << c.name;
    }
}

// Two overlays sit above the base, and only the top one has a movie. The trace shows the base, its
// movies and the lower overlay updated with hold 1, and the top overlay and its movie with hold 0.
// It also shows an overlay's movies updated before the overlay itself, and the count back at 0
// once the walk ends.
TEST(RuntimeScreen, OverlaysAreUpdatedWithTheHoldCountOfTheirPlace)
{
    screen_session s;
    s.push_base();
    overlay_push(handler_new(nullptr, overlay_update, nullptr, nullptr));
    zeb_handler *top = handler_new_with_movie(nullptr, overlay_update, nullptr, nullptr, fake(&s.o));
    overlay_push(top);
    trace.clear();
    screens_update(&frame_clock);
    EXPECT_EQ(trace, (trace_t{"base update hold 1", "update a hold 1", "update b hold 1", "update c hold 1",
                              "overlay update hold 1", "update o hold 0", "overlay update hold 0"}));
    EXPECT_EQ(mouse_hold_count, 0);
}

TEST(RuntimeScreen, DrawOrderAndStop)
{
    screen_session s;
    s.push_base();
    overlay_push(handler_new_with_movie(nullptr, nullptr, overlay_draw, nullptr, fake(&s.o)));
    trace.clear();
    screens_draw(nullptr);
    // The base draws before its movies, an overlay after its movies.
    EXPECT_EQ(trace, (trace_t{"base draw", "draw a", "draw b", "draw c", "draw o", "overlay draw"}));
    trace.clear();
    // a now pushes a screen while it is drawn: the walk stops right after a, and screens_draw
    // returns 1.
    s.a.action = do_push_screen;
    EXPECT_EQ(screens_draw(nullptr), 1);
    EXPECT_EQ(trace, (trace_t{"base draw", "draw a"}));
}

// Reports go to the base first, then to each overlay from bottom to top. A push from the base
// report stops the walk before any overlay, even the newly pushed one. The lower overlay popping
// the top one stops the walk after that report.
TEST(RuntimeScreen, ReportsReachEveryHandlerUntilTheStackChanges)
{
    struct {
        const char *name;
        void (*base_action)(void);
        void (*overlay_action)(void);
        trace_t want;
    } cases[] = {
        {"all handlers", nullptr, nullptr, {"base report", "overlay report", "overlay report"}},
        {"base pushes a dialog", do_push_overlay, nullptr, {"base report"}},
        {"first overlay closes the top dialog", nullptr, [] { overlay_pop(); }, {"base report", "overlay report"}},
    };
    for (const auto &c : cases) {
        screen_session s;
        s.push_base();
        // Two overlays whose report calls overlay_action, so in the last row the lower one pops
        // the upper.
        do_push_overlay();
        do_push_overlay();
        trace.clear();
        base_action = c.base_action;
        overlay_action = c.overlay_action;
        screens_report(nullptr);
        EXPECT_EQ(trace, c.want) << c.name;
    }
}

// Only the topmost handler is offered the event: the base when no overlay is open, otherwise the
// overlay. An overlay with no event function still keeps the event from reaching the base.
TEST(RuntimeScreen, EventsGoToTheTopmostHandlerOnly)
{
    struct {
        const char *name;
        int overlays;
        void (*top_event)(SDL_Event *);
        trace_t want;
    } cases[] = {
        {"no overlay", 0, nullptr, {"base event"}},
        {"dialog open", 1, overlay_event, {"overlay event"}},
        {"dialog without an event function swallows it", 1, nullptr, {}},
    };
    for (const auto &c : cases) {
        screen_session s;
        s.push_base();
        if (c.overlays) overlay_push(handler_new(c.top_event, nullptr, nullptr, nullptr));
        trace.clear();
        // A zeroed event with only a type set; the fake handlers ignore its contents.
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        screens_event(&e);
        EXPECT_EQ(trace, c.want) << c.name;
    }
}

}  // namespace
