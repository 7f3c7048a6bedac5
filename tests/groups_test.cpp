// Groups and tweens: sequence timing and overshoot, loops, reports passing
// through, choose-k, parallel completion, fork copies, box, the four tweens.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "player_helpers.h"
#include "zeb_draw.h"
#include "zeb_harness.h"
#include "zeb_screen.h"

using namespace play;

namespace {

// Updates m at each time of the list; returns the first time at which it is
// done, or 0 when it never is.
uint32_t done_time(Movie *m, uint32_t from, uint32_t to, uint32_t step)
{
    for (uint32_t t = from; t <= to; t += step) {
        update(m, t);
        if (movie_is_done(m)) return t;
    }
    return 0;
}

struct EndCase {
    const char *src;
    uint32_t step;         // update every step ms from the start
    uint32_t done_at;      // 0: never within 10 s
    uint32_t overshoot;
};

TEST(Groups, WhenGroupsEnd)
{
    const EndCase cases[] = {
        // each delay starts exactly at its predecessor's end
        {"sequence { delay { -dur 100 } delay { -dur 100 } delay { -dur 100 } }", 350, 350, 50},
        {"sequence { delay { -dur 100 } delay { -dur 100 } delay { -dur 100 } }", 1, 300, 0},
        {"sequence { -loop 2 delay { -dur 100 } }", 1, 200, 0},
        {"sequence { -loop 2 delay { -dur 100 } }", 250, 250, 50},
        {"sequence { -loop forever delay { -dur 100 } }", 7, 0, 0},
        {"sequence { -dur 150 delay { -dur 100 } delay { -dur 100 } }", 10, 150, 0},
        {"parallel { delay { -dur 100 } delay { -dur 300 } }", 1, 300, 0},
        // one step: the largest of the children's overshoots
        {"parallel { delay { -dur 100 } delay { -dur 300 } }", 350, 350, 250},
        {"parallel { display { -f a.png } }", 10, 0, 0},
        {"parallel { fill-rect { -rect (2, 2) } delay { -dur 100 } }", 10, 100, 0},
        // a sound is done at once but does not end the cycle early
        {"parallel { delay { -dur 300 } sound { -f a.wav } }", 10, 300, 0},
        {"parallel { sound { -f a.wav } sound { -f b.wav } }", 10, 0, 0},
        // looping parallels hold their finished children (no replay)
        {"parallel { -loop 3 delay { -dur 100 } }", 10, 120, 0},
        {"parallel { -loop forever delay { -dur 100 } }", 10, 0, 0},
        {"box { delay { -dur 100 } }", 30, 120, 0},
        {"tween-linear { -from (0, 0) -to (10, 0) -dur 100 delay { -dur 0 } }", 10, 100, 0},
        {"tween-alpha { -dur 100 fill-rect { -rect (2, 2) } }", 60, 120, 20},
    };
    for (const EndCase &c : cases) {
        World w;
        Movie *m = w.make(c.src);
        start(m, 1000);
        uint32_t at = done_time(m, 1000 + c.step, 11000, c.step);
        EXPECT_EQ(at ? at - 1000 : 0, c.done_at) << c.src << " step " << c.step;
        if (at) {
            EXPECT_EQ(movie_overshoot(m), c.overshoot) << c.src << " step " << c.step;
        }
    }
}

TEST(Groups, ThingsThatEndAtOnce)
{
    const char *srcs[] = {
        "tween-linear { -from (0, 0) -to (10, 0) delay { -dur 50 } }",
        "tween-bezier { -from (0, 0) delay { -dur 50 } }",
        "fork { delay { -dur 50 } }",
        "report { -cmd ignore }",
        "sequence { report { -cmd ignore } report { -cmd ignore } }",
    };
    for (const char *src : srcs) {
        World w;
        Movie *m = w.make(src);
        start(m, 1000);
        update(m, 1001);
        EXPECT_TRUE(movie_is_done(m)) << src;
    }
}

TEST(Groups, TweenLinearWithoutDurationNeverStartsItsChildren)
{
    World w;
    Movie *m = w.make("tween-linear { -from (0, 0) -to (10, 0) report { -cmd hello } }");
    start(m, 1000);
    EXPECT_TRUE(movie_is_done(m));
    EXPECT_EQ(pending_reports.count, 0u);
    EXPECT_EQ(child(m, 0)->body.origin_time, 0u);
}

TEST(Groups, SequenceOfReportsReportsAllInItsFirstFrame)
{
    World w;
    Movie *m = w.make("sequence { report { -cmd a } report { -cmd ignore } report { -cmd b } "
                      "report { -cmd c } }");
    start(m, 1000);
    EXPECT_EQ(reports_text(), "a b c");
    EXPECT_EQ(m->sequence.current, 3u);
    update(m, 1001);
    EXPECT_TRUE(movie_is_done(m));
    EXPECT_EQ(reports_text(), "a b c");
}

// A sequence looping forever over children that all end at once makes no
// progress in time: it plays one round per frame instead of spinning.
TEST(Groups, InstantLoopPlaysARoundPerFrame)
{
    World w;
    Movie *m = w.make("sequence { -loop forever report { -cmd a } report { -cmd b } }");
    start(m, 1000);
    EXPECT_EQ(reports_text(), "a b");
    for (uint32_t t = 1001; t < 1010; t++) {
        pending_reports_clear();
        update(m, t);
        EXPECT_GE(pending_reports.count, 2u) << t;
        EXPECT_LE(pending_reports.count, 4u) << t;
    }
    EXPECT_FALSE(movie_is_done(m));
}

TEST(Groups, ChooseKPlaysAFreshSelection)
{
    World w;
    Movie *m = w.make("sequence { -choose-k 2 -shuffle true report { -cmd c0 } report { -cmd c1 } "
                      "report { -cmd c2 } report { -cmd c3 } report { -cmd c4 } }");
    std::set<std::string> seen;
    zeb_rand_seed(7);
    for (int round = 0; round < 40; round++) {
        pending_reports_clear();
        start(m, 1000 + 10 * round);
        ASSERT_EQ(pending_reports.count, 2u);
        std::string a = static_cast<const char *>(array_get(&pending_reports, 0));
        std::string b = static_cast<const char *>(array_get(&pending_reports, 1));
        EXPECT_NE(a, b);
        seen.insert(a);
        seen.insert(b);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(Groups, SequenceChildStartsWhenItsPredecessorEnded)
{
    World w;
    Movie *m = w.make("sequence { delay { -dur 100 } delay { -dur 100 } delay { -dur 100 } }");
    start(m, 1000);
    update(m, 1130);
    EXPECT_EQ(m->sequence.current, 1u);
    EXPECT_EQ(child(m, 1)->body.origin_time, 1100u);
    EXPECT_TRUE(movie_is_done(child(m, 0)));
}

TEST(Groups, ForkMakesIndependentCopiesWhereItStood)
{
    World w;
    Movie *m = w.make("box { -pos (100, 50) -z 4 fork { -count 3 -pos (1, 2) "
                      "delay { -dur 100 } fill-rect { -absolute true -pos (7, 7) } } }");
    start(m, 1000);
    zeb_array *copies = forked_movies();
    ASSERT_EQ(copies->count, 6u);
    EXPECT_TRUE(movie_is_done(m->box.child));
    for (uint32_t i = 0; i < copies->count; i++) {
        Movie *c = static_cast<Movie *>(array_get(copies, i));
        EXPECT_TRUE(c->flags & MOVIE_ABSOLUTE) << i;
        if (i % 2 == 0) {
            ASSERT_EQ(c->type, MOVIE_BOX) << i;
            EXPECT_FLOAT_EQ(c->body.cur_pos.x, 101);
            EXPECT_FLOAT_EQ(c->body.cur_pos.y, 52);
            EXPECT_EQ(c->z, 4);
            EXPECT_EQ(c->body.origin_time, 1000u);
        } else {
            EXPECT_EQ(c->type, MOVIE_FILL_RECT) << i;
        }
    }
    // The copies run on when the fork's parent is stopped.
    movie_stop(m);
    EXPECT_FALSE(movie_is_done(static_cast<Movie *>(array_get(copies, 0))));
}

TEST(Groups, ForksMakeABoundedNumberOfCopies)
{
    World w;
    // A fork built by code with more copies than a file may ask for.
    Movie *big = w.make("fork { fill-rect { -absolute true } }");
    big->fork.copies = 5000;
    start(big, 1000);
    EXPECT_EQ(forked_movies()->count, MOVIE_FORK_COUNT_MAX);
    movie_list_free(forked_movies());

    // Forks inside forks multiply: a thousand times a thousand copies stop at
    // the limit of waiting copies (passed by at most one per nesting level).
    Movie *nested = w.make("fork { -count 1000 fork { -count 1000 fork { -count 1000 "
                           "fill-rect { -absolute true } } } }");
    start(nested, 1000);
    EXPECT_GE(forked_movies()->count, MOVIE_FORKED_MAX);
    EXPECT_LE(forked_movies()->count, MOVIE_FORKED_MAX + 2);
    // No more while they wait for the game.
    uint32_t waiting = forked_movies()->count;
    start(big, 1016);
    EXPECT_EQ(forked_movies()->count, waiting);
}

TEST(Groups, OwnersOfForkedCopiesKeepABoundedNumber)
{
    World w;
    // A fork replayed every frame whose copies never end and stay on screen:
    // the game takes the copies each frame, so the limit of waiting copies
    // alone would let its list grow by a thousand a frame.
    Movie *m = w.make("sequence { -loop forever fork { -count 1000 "
                      "fill-rect { -absolute true -pos (400, 300) -rect (4, 4) } } }");
    zeb_array owner = {0, 0, 16, nullptr};
    start(m, 1000);
    uint32_t dropped = 0;
    for (uint32_t frame = 1; frame <= 30; frame++) {
        update(m, 1000 + 16 * frame);
        dropped += movie_list_take_forked(&owner);
        EXPECT_EQ(forked_movies()->count, 0u);
        ASSERT_LE(owner.count, MOVIE_FORKED_MAX) << "frame " << frame;
    }
    EXPECT_EQ(owner.count, MOVIE_FORKED_MAX);
    EXPECT_GT(dropped, 0u);
    movie_list_free(&owner);
    array_free_storage(&owner);
}

TEST(Groups, BorrowedBoxChildKeepsRunning)
{
    World w;
    Movie *inner = w.keep(movie_make_delay(500));
    Movie *borrowing = w.keep(movie_make_box(0, inner));
    Movie *owning = w.keep(movie_make_box(1, movie_make_delay(500)));
    for (Movie *box : {borrowing, owning}) {
        start(box, 0);
        movie_stop(box);
        EXPECT_TRUE(movie_is_done(box));
    }
    EXPECT_FALSE(movie_is_done(inner));
    EXPECT_TRUE(movie_is_done(owning->box.child));
}

TEST(Groups, TweenValues)
{
    const struct {
        const char *src;
        uint32_t at;
        float alpha;
        uint32_t colour;
    } cases[] = {
        {"tween-alpha { -from 1 -to 0 -dur 1000 delay { -dur 0 } }", 250, 0.75f, 0},
        {"tween-alpha { -from 1 -to 0 -dur 1000 delay { -dur 0 } }", 500, 0.5f, 0},
        {"tween-alpha { -from 0.2 -to 0.6 -dur 100 delay { -dur 0 } }", 50, 0.4f, 0},
        {"tween-alpha { -from 1 -to 0 -dur 1000 delay { -dur 0 } }", 0, 1.0f, 0},
        {"tween-color { -from #ffffffff -to #000000ff -dur 1000 delay { -dur 0 } }", 500, 1, 0x7F7F7FFF},
        {"tween-color { -from #ffffffff -to #000000ff -dur 1000 delay { -dur 0 } }", 0, 1, 0xFFFFFFFF},
        {"tween-color { -from #00000000 -to #ff8040ff -dur 100 delay { -dur 0 } }", 25, 1, 0x3F20103F},
    };
    for (const auto &c : cases) {
        World w;
        Movie *m = w.make(c.src);
        start(m, 1000);
        update(m, 1000 + c.at);
        EXPECT_NEAR(m->alpha, c.alpha, 1e-5) << c.src << " at " << c.at;
        if (m->type == MOVIE_TWEEN_COLOR) {
            EXPECT_EQ(m->tween_color.cur_color, c.colour) << c.src << " at " << c.at;
        }
    }
}

// A tween-alpha's new opacity reaches the transforms pushed from the next
// entry point on: the child drawn after the update sees it.
TEST(Groups, TweenAlphaFadesItsChildren)
{
    World w;
    Movie *m = w.make("tween-alpha { -from 1 -to 0 -dur 1000 fill-rect { -rect (2, 2) } }");
    start(m, 0);
    update(m, 250);
    draw_lists_clear();
    movie_draw(m, &screen_entry);
    ASSERT_EQ(main_draw_list.count, 1u);
    EXPECT_NEAR(array_item<DrawItem>(&main_draw_list, 0)->alpha, 0.75f, 1e-5);
}

TEST(Groups, MovingTweensCarryTheirChildren)
{
    const struct {
        const char *src;
        uint32_t at;
        float x, y;
    } cases[] = {
        {"tween-linear { -from (0, 0) -to (100, 0) -dur 1000 fill-rect { -rect (2, 2) } }", 500,
         50, 0},
        {"tween-linear { -from (0, 0) -to (100, 0) -gravity (0, 200) -dur 1000 "
         "fill-rect { -rect (2, 2) } }",
         500, 50, -25},
        {"tween-bezier { -from (10, 10) -dur 1000 -control-points #v2((0, 100) (100, 100) "
         "(100, 0)) fill-rect { -rect (2, 2) } }",
         500, 60, 85},
        {"tween-bezier { -from (10, 10) -dur 1000 -t0 0.5 -control-points #v2((0, 100) "
         "(100, 100) (100, 0)) fill-rect { -rect (2, 2) } }",
         1, 60, 85},
    };
    for (const auto &c : cases) {
        World w;
        Movie *m = w.make(c.src);
        start(m, 1000);
        update(m, 1000 + c.at);
        draw_lists_clear();
        movie_draw(m, &screen_entry);
        ASSERT_EQ(main_draw_list.count, 1u) << c.src;
        const DrawItem *item = array_item<DrawItem>(&main_draw_list, 0);
        EXPECT_NEAR(item->rect.x + 1, c.x, 0.2) << c.src;
        EXPECT_NEAR(item->rect.y + 1, c.y, 0.2) << c.src;
    }
}

}  // namespace

namespace {

void no_event(SDL_Event *) {}
void no_update(zeb_frame_state *) {}
void no_draw(SurfaceEntry *) {}

// The same timings through the main loop: a screen's movie, started when the
// screen is pushed, updated once by a pass a while later.
TEST(Groups, TimingThroughTheMainLoop)
{
    const struct {
        const char *src;
        uint32_t later;
        bool done;
        uint32_t overshoot;
    } cases[] = {
        {"sequence { delay { -dur 100 } delay { -dur 100 } delay { -dur 100 } }", 350, true, 50},
        {"sequence { delay { -dur 100 } delay { -dur 100 } delay { -dur 100 } }", 250, false, 0},
        {"parallel { delay { -dur 100 } delay { -dur 300 } }", 350, true, 250},
        {"parallel { delay { -dur 100 } delay { -dur 300 } }", 299, false, 0},
    };
    for (const auto &c : cases) {
        harness_session session;
        ASSERT_TRUE(harness_open_media());
        movie_player_install();
        World w;
        Movie *m = movie_instantiate(w.parse(c.src));
        harness_set_time(1000);
        harness_pass();
        screen_push(screen_new(handler_new_with_movie(no_event, no_update, no_draw, nullptr, m)));
        EXPECT_EQ(m->body.origin_time, 1000u) << c.src;
        harness_advance(c.later);
        harness_pass();
        EXPECT_EQ(movie_is_done(m), c.done) << c.src << " after " << c.later;
        EXPECT_EQ(movie_overshoot(m), c.overshoot) << c.src << " after " << c.later;
        screen_stack_clear();
    }
}

}  // namespace
