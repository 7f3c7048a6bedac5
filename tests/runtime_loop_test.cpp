// The main loop: update and drawing rules, presentation, input state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_screen.h"
#include "zeb_surface.h"
#include "zeb_video.h"

namespace {

struct seen {
    std::vector<uint8_t> update_buttons;  // frame_clock.button at each update
    std::vector<int> update_modifiers;
    std::vector<uint32_t> event_types;
    std::vector<uint32_t> event_pass;     // pass number of each event
    int draws = 0;
    int reports = 0;
};
seen log;

void on_event(SDL_Event *e)
{
    log.event_types.push_back(e->type);
    log.event_pass.push_back(loop_stats.passes);
}
void on_update(zeb_frame_state *fs)
{
    log.update_buttons.push_back(fs->button);
    log.update_modifiers.push_back(fs->modifiers);
}
void on_draw(SurfaceEntry *) { log.draws++; }
void on_report(zeb_array *) { log.reports++; }

// A session with a window and one plain screen; time starts at 1000.
struct loop_session : harness_session {
    loop_session()
    {
        log = seen{};
        EXPECT_EQ(harness_open_media(), 1);
        screen_push(screen_new(handler_new(on_event, on_update, on_draw, on_report)));
        harness_set_time(1000);
        clock_update();
    }
};

TEST(RuntimeLoop, PressAndReleaseInOneBatchReachTwoPasses)
{
    loop_session s;
    harness_push_button(SDL_BUTTON_LEFT, true, 10, 20);
    harness_push_button(SDL_BUTTON_LEFT, false, 10, 20);
    harness_run_until(1004);
    ASSERT_EQ(log.event_types.size(), 2u);
    EXPECT_EQ(log.event_types[0], SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(log.event_types[1], SDL_MOUSEBUTTONUP);
    EXPECT_LT(log.event_pass[0], log.event_pass[1]);
    // Updates see the press on its own, then the release.
    std::vector<uint8_t> want = {0, 1, 0, 0};
    EXPECT_EQ(log.update_buttons, want);
    EXPECT_EQ(action_clock.button, 0);
}

TEST(RuntimeLoop, ReleaseWaitsForAnUpdateThatSawThePress)
{
    // The pass after the press comes within the same millisecond and updates
    // nothing: the release must stay queued until an update has seen the press.
    loop_session s;
    harness_advance(1);
    harness_push_button(SDL_BUTTON_LEFT, true, 10, 20);
    harness_push_button(SDL_BUTTON_LEFT, false, 10, 20);
    harness_pass();  // updates with no button, then takes the press
    harness_pass();  // no time passed: no update, so no events either
    ASSERT_EQ(log.event_types.size(), 1u);
    harness_advance(1);
    harness_pass();  // the update sees the press, then the release is taken
    harness_advance(1);
    harness_pass();
    ASSERT_EQ(log.event_types.size(), 2u);
    std::vector<uint8_t> want = {0, 1, 0};
    EXPECT_EQ(log.update_buttons, want);
}

TEST(RuntimeLoop, ModifierBitsFollowKeys)
{
    struct key {
        SDLKey sym;
        bool down;
    };
    struct {
        const char *name;
        std::vector<key> keys;
        int want;
    } cases[] = {
        {"left shift", {{SDLK_LSHIFT, true}}, ZEB_MOD_SHIFT},
        {"both shifts, one released", {{SDLK_LSHIFT, true}, {SDLK_RSHIFT, true}, {SDLK_RSHIFT, false}}, 0},
        {"ctrl and alt", {{SDLK_RCTRL, true}, {SDLK_LALT, true}}, ZEB_MOD_CTRL | ZEB_MOD_ALT},
        {"ctrl released", {{SDLK_LCTRL, true}, {SDLK_RALT, true}, {SDLK_LCTRL, false}}, ZEB_MOD_ALT},
        {"other keys", {{SDLK_a, true}, {SDLK_LSHIFT, true}, {SDLK_a, false}}, ZEB_MOD_SHIFT},
    };
    for (const auto &c : cases) {
        loop_session s;
        for (const key &k : c.keys) harness_push_key(k.sym, k.down);
        harness_run_until(1002);
        EXPECT_EQ(frame_clock.modifiers, c.want) << c.name;
        EXPECT_EQ(action_clock.modifiers, c.want) << c.name;
        EXPECT_EQ(log.event_types.size(), c.keys.size()) << c.name;
    }
}

TEST(RuntimeLoop, MouseMotionSetsPositionInBothStates)
{
    loop_session s;
    harness_push_motion(400, 300, -3, 4);
    harness_run_until(1001);
    for (const zeb_frame_state *fs : {&frame_clock, &action_clock}) {
        EXPECT_FLOAT_EQ(fs->mouse_x, 400);
        EXPECT_FLOAT_EQ(fs->mouse_y, 300);
        EXPECT_FLOAT_EQ(fs->rel_x, -3);
        EXPECT_FLOAT_EQ(fs->rel_y, 4);
        EXPECT_FLOAT_EQ(fs->view_x, 400);
        EXPECT_FLOAT_EQ(fs->view_y, 300);
    }
}

TEST(RuntimeLoop, NoUpdateOrDrawingWithinOneMillisecond)
{
    loop_session s;
    harness_run_until(1001);
    const zeb_loop_stats before = loop_stats;
    const int draws = log.draws, reports = log.reports;
    harness_push_key(SDLK_a, true);
    harness_pass();  // the clock has not moved
    EXPECT_EQ(loop_stats.updates, before.updates);
    EXPECT_EQ(loop_stats.frames, before.frames);
    EXPECT_EQ(log.draws, draws);
    EXPECT_EQ(log.reports, reports + 1);
    EXPECT_EQ(log.event_types.size(), 1u);
    harness_advance(1);
    harness_pass();
    EXPECT_EQ(loop_stats.updates, before.updates + 1);
    EXPECT_EQ(loop_stats.frames, before.frames + 1);
}

TEST(RuntimeLoop, ClockDeltasAndActionClock)
{
    harness_session h;
    harness_set_time(500);
    clock_set_time(500);  // end of start-up
    EXPECT_EQ(clock_update(), 500u);  // the first delta counts from 0
    harness_advance(7);
    EXPECT_EQ(clock_update(), 7u);
    EXPECT_EQ(frame_clock.time, 507u);
    EXPECT_EQ(action_clock.time, 1007u);
    EXPECT_EQ(action_clock.delta, 7u);
}

TEST(RuntimeLoop, WholeScreenFlipAtLeastEverySixteenthFrame)
{
    struct {
        const char *name;
        int drects, full_flips;
        uint32_t want_flips;
    } cases[] = {
        {"dirty rectangles on", 1, 1, 3},
        {"dirty rectangles off, -F", 0, 0, 3},
        {"dirty rectangles off", 0, 1, 48},
    };
    for (const auto &c : cases) {
        harness_session h;
        zeb_drects_on = c.drects;
        zeb_full_flips = c.full_flips;
        log = seen{};
        ASSERT_EQ(harness_open_media(), 1);
        screen_push(screen_new(handler_new(on_event, on_update, on_draw, on_report)));
        harness_set_time(1000);
        clock_update();
        while (loop_stats.frames < 48) {
            harness_advance(1);
            harness_pass();
        }
        EXPECT_EQ(loop_stats.full_flips, c.want_flips) << c.name;
        EXPECT_EQ(loop_stats.full_flips + loop_stats.rect_updates + loop_stats.unpresented, 48u) << c.name;
    }
}

TEST(RuntimeLoop, ExposeForcesAWholeScreenFlip)
{
    loop_session s;
    harness_run_until(1003);
    uint32_t flips = loop_stats.full_flips;
    SDL_Event e = {};
    e.type = SDL_VIDEOEXPOSE;
    harness_push(e);
    harness_run_until(1005);
    EXPECT_EQ(loop_stats.full_flips, flips + 1);
    EXPECT_EQ(log.event_types.back(), uint32_t(SDL_VIDEOEXPOSE));
}

TEST(RuntimeLoop, ActivationEvents)
{
    struct {
        const char *name;
        uint32_t at;      // time of the event after the mode was set at 1000
        bool gain;
        bool full_screen;
        int want_wait;
        int want_full_screen;
        bool dispatched;
    } cases[] = {
        {"focus lost within the guard", 5000, false, true, 0, 1, true},
        {"focus lost after the guard", 12000, false, false, 1, 0, true},
        {"focus lost in full screen", 12000, false, true, 1, 0, true},
        {"focus regained", 12000, true, false, 0, 0, false},
    };
    for (const auto &c : cases) {
        harness_session h;
        log = seen{};
        ASSERT_EQ(harness_open_media(), 1);
        harness_set_time(1000);
        clock_update();
        zeb_full_screen = c.full_screen;
        video_apply(c.full_screen, 800, 600, 0);  // guard until 11000
        screen_push(screen_new(handler_new(on_event, on_update, on_draw, on_report)));
        zeb_idle_wait = c.gain ? 1 : 0;
        harness_set_time(c.at);
        harness_push_active(c.gain, SDL_APPINPUTFOCUS);
        // Waiting mode blocks for the next event: let one be there.
        SDL_Event later = {};
        later.type = SDL_USEREVENT;
        harness_push(later);
        harness_pass();
        EXPECT_EQ(zeb_idle_wait, c.want_wait) << c.name;
        EXPECT_EQ(zeb_full_screen, c.want_full_screen) << c.name;
        bool active_seen = !log.event_types.empty() && log.event_types[0] == SDL_ACTIVEEVENT;
        EXPECT_EQ(active_seen, c.dispatched) << c.name;
        EXPECT_EQ(log.event_types.back(), uint32_t(SDL_USEREVENT)) << c.name;
        ASSERT_NE(SDL_GetVideoSurface(), nullptr);
        EXPECT_EQ(SDL_GetVideoSurface()->w, 800) << c.name;
    }
}

TEST(RuntimeLoop, WaitingModeTakesEveryPendingEventAfterTheWait)
{
    loop_session s;
    game_methods->set_idle_wait(1);
    EXPECT_EQ(zeb_idle_wait, 1);
    for (SDLKey k : {SDLK_a, SDLK_b, SDLK_c}) harness_push_key(k, true);
    harness_advance(1);
    harness_pass();  // the wait returns the first event; the rest are polled
    EXPECT_EQ(log.event_types.size(), 3u);
    EXPECT_EQ(log.update_buttons.size(), 1u);
}

// A pass whose update changes the screen stack draws nothing; the next does.
int pops_left = 0;
void on_update_pushing(zeb_frame_state *)
{
    if (pops_left-- > 0) screen_push(screen_new(handler_new(on_event, on_update, on_draw, on_report)));
}

TEST(RuntimeLoop, ScreenChangeInUpdateSkipsDrawingThatPass)
{
    harness_session h;
    log = seen{};
    ASSERT_EQ(harness_open_media(), 1);
    screen_push(screen_new(handler_new(on_event, on_update_pushing, on_draw, on_report)));
    pops_left = 1;
    harness_set_time(1000);
    clock_update();
    harness_advance(1);
    harness_push_key(SDLK_a, true);
    harness_pass();
    EXPECT_EQ(loop_stats.frames, 0u);
    EXPECT_EQ(log.reports, 0);
    EXPECT_TRUE(log.event_types.empty());
    harness_pass();  // no time passed: the pending frame is drawn now
    EXPECT_EQ(loop_stats.frames, 1u);
    EXPECT_EQ(log.draws, 1);
    EXPECT_EQ(log.event_types.size(), 1u);
}

TEST(RuntimeLoop, PacingWaitsForTheNextUpdateUnlessInputCame)
{
    loop_session s;
    harness_advance(1);
    ASSERT_EQ(harness_pass(), 1);  // an update at 1001
    EXPECT_EQ(main_loop_idle_ms(), ZEB_FRAME_MS);
    harness_advance(5);
    EXPECT_EQ(main_loop_idle_ms(), ZEB_FRAME_MS - 5);
    harness_advance(ZEB_FRAME_MS);
    EXPECT_EQ(main_loop_idle_ms(), 0u);  // late: at once

    harness_pass();
    harness_advance(3);
    harness_push_key(SDLK_a, true);
    harness_pass();  // updates, then takes the key
    EXPECT_EQ(log.event_types.size(), 1u);
    EXPECT_EQ(main_loop_idle_ms(), 1u);  // only until the clock moves
    harness_advance(1);
    EXPECT_EQ(main_loop_idle_ms(), 0u);
    harness_pass();  // the update that sees the key
    EXPECT_EQ(main_loop_idle_ms(), ZEB_FRAME_MS);

    // A pending event ends the wait at once, and stays queued for the pass.
    harness_push_key(SDLK_b, true);
    harness_advance(1);
    main_loop_idle();
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 1);
}

TEST(RuntimeLoop, NoWaitWhileAFrameIsOwed)
{
    harness_session h;
    log = seen{};
    ASSERT_EQ(harness_open_media(), 1);
    screen_push(screen_new(handler_new(on_event, on_update_pushing, on_draw, on_report)));
    pops_left = 1;
    harness_set_time(1000);
    clock_update();
    harness_advance(1);
    harness_pass();  // the update changed the screens: no frame yet
    EXPECT_EQ(loop_stats.frames, 0u);
    EXPECT_EQ(main_loop_idle_ms(), 0u);
    harness_pass();
    EXPECT_EQ(loop_stats.frames, 1u);
    EXPECT_EQ(main_loop_idle_ms(), ZEB_FRAME_MS);
}

// Frames rendered only where pixels change leave the screen exactly as a
// whole render of the same items would: a backdrop, a square gliding by
// fractions of a pixel over an additive band (drawn once, not once per
// rectangle), a square that blinks out, a character.
float glide_x = 0;
int blink = 0;
void on_draw_scene(SurfaceEntry *target)
{
    draw_queue_fill(zeb_frect{0, 0, 800, 600}, target, 0x202040ffu, 100, 1, 0, 0);
    draw_queue_fill(zeb_frect{0, 100, 800, 40}, target, 0x402000ffu, 50, 1, 0, 1);
    draw_queue_fill(zeb_frect{glide_x, 90, 30, 30}, target, 0xc0c0c0ffu, 10, 1, 0, 0);
    if (blink) draw_queue_fill(zeb_frect{420, 300, 50, 50}, target, 0x00ff00ffu, 10, 0.5f, 0, 0);
    draw_queue_char('A', 600, 500 + glide_x / 50, target, 0xffffffffu, 0, 1);
}
void on_update_scene(zeb_frame_state *fs)
{
    glide_x = 50 + float(fs->time - 1000) * 0.37f;
    blink = (fs->time / 7) % 2;
}

std::vector<uint8_t> screen_bytes(void)
{
    SDL_Surface *s = screen_entry.pixels;
    std::vector<uint8_t> bytes;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        const uint8_t *row = static_cast<const uint8_t *>(s->pixels) + y * s->pitch;
        bytes.insert(bytes.end(), row, row + s->w * s->format->BytesPerPixel);
    }
    SDL_UnlockSurface(s);
    return bytes;
}

TEST(RuntimeLoop, RenderingWherePixelsChangeMatchesAWholeRender)
{
    harness_session h;
    zeb_drects_on = 1;
    ASSERT_EQ(harness_open_media(), 1);
    ASSERT_NE(drects.cells, nullptr);
    screen_push(screen_new(handler_new(nullptr, on_update_scene, on_draw_scene, nullptr)));
    harness_set_time(1000);
    clock_update();
    for (int frame = 0; frame < 40; frame++) {
        harness_advance(frame % 3 + 1);
        harness_pass();
    }
    ASSERT_EQ(loop_stats.frames, 40u);
    EXPECT_GT(loop_stats.rect_updates, 0u);  // most frames were partial
    std::vector<uint8_t> partial = screen_bytes();
    SDL_FillRect(screen_entry.pixels, nullptr, 0);
    draw_list_render(&main_draw_list);
    draw_list_render(&overlay_draw_list);
    std::vector<uint8_t> whole = screen_bytes();
    ASSERT_EQ(partial.size(), whole.size());
    EXPECT_TRUE(partial == whole);
}

}  // namespace
