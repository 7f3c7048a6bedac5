// The player's common behaviour: the time check, transforms (position, depth,
// opacity, colour), skipped starts, references through cargo scopes,
// endlessness, list pruning.
#include <gtest/gtest.h>

#include "player_helpers.h"
#include "zeb_draw.h"

using namespace play;

namespace {

// One row of the duration table: the time of the single update after a start at 1000, and whether
// the movie should then be done and by how much it ran past its end.
struct TimeCase {
    const char *name;
    uint32_t update_at;
    bool done;
    uint32_t overshoot;
};

// A 500 ms movie started at 1000 ends at 1500, and the overshoot is the update time minus 1500
// once done, so 1520 gives 20. Times at or before the start leave it running with no overshoot.
TEST(Player, DisplayDurationEndsAtItsTime)
{
    const TimeCase cases[] = {
        {"before the end", 1499, false, 0},
        {"exactly at the end", 1500, true, 0},
        {"past the end", 1520, true, 20},
        {"at the start time", 1000, false, 0},
        {"before the start time", 900, false, 0},
    };
    for (const TimeCase &c : cases) {
        // Each row gets its own World, whose constructor clears the transform stack, pending
        // reports, forked movies and load problems, so no row sees another's leftovers.
        World w;
        Movie *m = w.make("fill-rect { -rect (4, 4) -dur 500 }");
        start(m, 1000);
        update(m, c.update_at);
        EXPECT_EQ(movie_is_done(m), c.done) << c.name;
        EXPECT_EQ(movie_overshoot(m), c.overshoot) << c.name;
    }
}

TEST(Player, UpdateAtTheStartTimeChangesNothing)
{
    World w;
    // The two 1 ms delays let the sequence step on after one millisecond, while its velocity keeps
    // moving it: 500 ms at 100 per second gives x = 50 at time 1500.
    Movie *m = w.make("sequence { -velocity (100, 0) delay { -dur 1 } delay { -dur 1 } }");
    start(m, 1000);
    // Zero elapsed time finishes nothing, so the first delay stays current and the position stays
    // at 0.
    update(m, 1000);
    EXPECT_FALSE(movie_is_done(m));
    EXPECT_EQ(m->sequence.current, 0u);
    EXPECT_FLOAT_EQ(m->body.cur_pos.x, 0);
    update(m, 1001);
    EXPECT_EQ(m->sequence.current, 1u);
    update(m, 1500);
    EXPECT_NEAR(m->body.cur_pos.x, 50.0f, 1e-3);
}

TEST(Player, EndlessTable)
{
    // The rows expect a movie with no duration (display, fill-rect, sound, music, a zero delay) to
    // be endless. A sequence follows its last child, and a parallel is endless only when every
    // child is. A -dur on a box or tween overrides its child.
    const struct {
        const char *src;
        bool endless;
    } cases[] = {
        {"display { -f a.png }", true},
        {"display { -f a.png -dur 10 }", false},
        {"fill-rect { -rect (2, 2) }", true},
        {"delay { -dur 0 }", true},
        {"delay { -dur 5 }", false},
        {"sound { -f a.wav }", true},
        {"music { -f a.ogg }", true},
        {"report { -cmd x }", false},
        {"wait { -cmd x }", false},
        {"fork { delay { -dur 0 } }", false},
        {"box { delay { -dur 0 } }", true},
        {"box { -dur 5 delay { -dur 0 } }", false},
        {"box { delay { -dur 5 } }", false},
        {"sequence { delay { -dur 5 } delay { -dur 0 } }", true},
        {"sequence { delay { -dur 5 } delay { -dur 5 } }", false},
        {"sequence { -loop forever delay { -dur 5 } }", true},
        {"sequence { -choose-k 1 delay { -dur 5 } delay { -dur 0 } }", false},
        {"parallel { delay { -dur 0 } delay { -dur 5 } }", false},
        {"parallel { delay { -dur 0 } sound { -f a.wav } }", true},
        {"parallel { -loop forever delay { -dur 5 } }", true},
        {"mouse-action { delay { -dur 5 } delay { -dur 0 } }", true},
        {"mouse-action { delay { -dur 5 } }", false},
        {"tween-alpha { -dur 5 delay { -dur 0 } }", false},
        {"tween-color { delay { -dur 5 } }", true},
    };
    // Each source is parsed and instantiated in a fresh World, so the template names of one row
    // never resolve in another.
    for (const auto &c : cases) {
        World w;
        EXPECT_EQ(movie_is_endless(w.make(c.src)), c.endless) << c.src;
    }
}

// Draws the movie and returns the one queued item.
DrawItem draw_one(Movie *m)
{
    // Clearing first means only the items of this one draw are counted.
    draw_lists_clear();
    movie_draw(m, &screen_entry);
    // If neither list holds an item, a default DrawItem is returned, so the caller's checks fail
    // on its values instead of reading an empty list.
    EXPECT_EQ(main_draw_list.count + overlay_draw_list.count, 1u);
    if (main_draw_list.count) return *array_item<DrawItem>(&main_draw_list, 0);
    if (overlay_draw_list.count) return *array_item<DrawItem>(&overlay_draw_list, 0);
    return DrawItem{};
}

// Depths add and are clamped to a range: 10000 + 30000 = 40000 clamps to 32766, -40000 clamps to
// -32767, and 5 - 7 gives -2. An opacity below 1 on the child replaces the parent's, and a child
// at 1 takes the parent's.
TEST(Player, DepthAndOpacityFlowDown)
{
    const struct {
        int16_t parent_z, child_z;
        float parent_alpha, child_alpha;
        int16_t z;
        float alpha;
    } cases[] = {
        {10000, 30000, 1, 1, 32766, 1},      // clamped at the back
        {-20000, -20000, 1, 1, -32767, 1},   // clamped at the front
        {5, -7, 1, 1, -2, 1},
        {0, 0, 0.5f, 0.5f, 0, 0.5f},        // opacities do not multiply
        {0, 0, 0.5f, 1, 0, 0.5f},           // a fade above is inherited
        {0, 0, 1, 0.25f, 0, 0.25f},
        {0, 0, 0.5f, 0.25f, 0, 0.25f},       // an own opacity overrides
    };
    for (const auto &c : cases) {
        World w;
        // The child's offset (10, 20) is added to the box's (100, 50), giving the centre (110,
        // 70).
        Movie *box = w.make("box { -pos (100, 50) fill-rect { -pos (10, 20) -rect (4, 4) } }");
        box->z = c.parent_z;
        box->alpha = c.parent_alpha;
        box->box.child->z = c.child_z;
        box->box.child->alpha = c.child_alpha;
        start(box, 0);
        DrawItem item = draw_one(box);
        EXPECT_EQ(item.z, c.z) << c.parent_z << " " << c.child_z;
        EXPECT_FLOAT_EQ(item.alpha, c.alpha) << c.parent_alpha << " " << c.child_alpha;
        EXPECT_FLOAT_EQ(item.rect.x, 108);  // centred 4 by 4 at (110, 70)
        EXPECT_FLOAT_EQ(item.rect.y, 68);
        // Every transform pushed while drawing must be popped again.
        EXPECT_EQ(transform_stack.count, 1u);  // only the identity entry stays
    }
}

// With -absolute the child uses only its own place and depth: (10, 20) centred gives (8, 18), and
// the depth is 3, not 7 + 3.
TEST(Player, AbsoluteMovieIgnoresItsParent)
{
    World w;
    Movie *box = w.make(
        "box { -pos (100, 50) -z 7 fill-rect { -absolute true -pos (10, 20) -rect (4, 4) -z 3 } }");
    start(box, 0);
    DrawItem item = draw_one(box);
    EXPECT_FLOAT_EQ(item.rect.x, 8);
    EXPECT_FLOAT_EQ(item.rect.y, 18);
    EXPECT_EQ(item.z, 3);
}

TEST(Player, DrawAtPlacesTheMovie)
{
    World w;
    // With -top-left the rectangle starts at its position instead of being centred on it, so
    // drawing at (400, 300) puts it at (410, 320).
    Movie *m = w.make("fill-rect { -pos (10, 20) -rect (4, 4) -top-left true }");
    start(m, 0);
    draw_lists_clear();
    movie_draw_at(m, &screen_entry, 400, 300);
    ASSERT_EQ(main_draw_list.count, 1u);
    DrawItem item = *array_item<DrawItem>(&main_draw_list, 0);
    EXPECT_FLOAT_EQ(item.rect.x, 410);
    EXPECT_FLOAT_EQ(item.rect.y, 320);
    EXPECT_EQ(transform_stack.count, 1u);
}

// Halfway through a white-to-black tween each channel is about 0x7F with full alpha. The fill's
// own red is replaced.
TEST(Player, TweenColorOverridesTheColourBelowIt)
{
    World w;
    Movie *m = w.make(
        "tween-color { -from #ffffffff -to #000000ff -dur 1000 "
        "  box { fill-rect { -rect (4, 4) -color #ff0000ff } } }");
    start(m, 0);
    update(m, 500);
    DrawItem item = draw_one(m);
    EXPECT_EQ(item.colour, 0x7F7F7FFFu);
}

// Each start while skip_count is above zero uses up one skip and leaves origin_time unset, so only
// the third start, at 30, sets it.
TEST(Player, SkipCountSwallowsStarts)
{
    World w;
    Movie *m = w.make("delay { -dur 100 }");
    m->skip_count = 2;
    const uint32_t starts[] = {10, 20, 30};
    const uint32_t origin_after[] = {0, 0, 30};
    for (int i = 0; i < 3; i++) {
        start(m, starts[i]);
        EXPECT_EQ(m->body.origin_time, origin_after[i]) << i;
    }
    EXPECT_EQ(m->skip_count, 0);
}

// A group carrying a running instance in its cargo: the reference inside
// takes the instance over unchanged and parks it again when stopped.
TEST(Player, ReferenceTakesOverAParkedInstance)
{
    World w;
    w.parse("delay Thing { -dur 1000 }");
    Movie *seq = w.make("sequence { $Thing }");
    // The cargo is built by hand and installed in the group's cargo slot so that the reference in
    // the group can look Thing up there.
    Movie *cargo = movie_new(MOVIE_CARGO);
    cargo->flags |= MOVIE_INSTANCE;
    *movie_cargo_slot(seq) = cargo;
    cargo_set(seq, "Thing", movie_instantiate(World::lookup("Thing")));
    Movie *parked = cargo_find(cargo, "Thing")->ref.target;
    ASSERT_NE(parked, nullptr);

    start(seq, 100);  // the cargo's parked instance starts with the group
    EXPECT_EQ(parked->body.origin_time, 100u);
    Movie *ref = child(seq, 0);
    EXPECT_EQ(ref->ref.target, parked);
    EXPECT_TRUE(ref->ref.owns_target);
    // The take-over moves ownership: the reference owns the instance and the cargo slot is left
    // empty.
    EXPECT_EQ(cargo_find(cargo, "Thing")->ref.target, nullptr);
    EXPECT_EQ(parked->body.origin_time, 100u);

    // Stopping the reference (inside the group's scope) parks it again.
    transform_push_movie(seq);
    movie_stop(ref);
    transform_pop();
    EXPECT_EQ(ref->ref.target, nullptr);
    EXPECT_EQ(cargo_find(cargo, "Thing")->ref.target, parked);

    // Started again while the parked instance still runs: taken over as is.
    parked->flags &= ~MOVIE_DONE;
    start(seq, 300);
    EXPECT_EQ(ref->ref.target, parked);
    EXPECT_EQ(parked->body.origin_time, 300u);  // the group's start restarted its cargo
}

TEST(Player, ReferenceWithoutScopeUsesALoadedMovie)
{
    World w;
    w.parse("delay Thing { -dur 100 }");
    Movie *ref = w.keep(movie_make_ref("Thing", nullptr));
    ref->flags |= MOVIE_INSTANCE;
    // With no cargo scope the target is a movie the reference does not own. Started at 50 with 100
    // ms, an update at 160 is done with 10 over.
    start(ref, 50);
    ASSERT_NE(ref->ref.target, nullptr);
    EXPECT_FALSE(ref->ref.owns_target);
    Movie *first = ref->ref.target;
    update(ref, 160);
    EXPECT_TRUE(movie_is_done(ref));
    EXPECT_EQ(movie_overshoot(ref), 10u);
    start(ref, 200);  // the same instance is restarted
    EXPECT_EQ(ref->ref.target, first);
    EXPECT_FALSE(movie_is_done(ref));
}

TEST(Player, ReferenceToNothingIsDone)
{
    World w;
    // A name that resolves to nothing is done after one update, is not endless, and draws nothing.
    Movie *ref = w.keep(movie_make_ref("Nowhere", nullptr));
    ref->flags |= MOVIE_INSTANCE;
    start(ref, 50);
    update(ref, 60);
    EXPECT_TRUE(movie_is_done(ref));
    EXPECT_FALSE(movie_is_endless(ref));
    draw_lists_clear();
    movie_draw(ref, &screen_entry);
    EXPECT_EQ(main_draw_list.count, 0u);
}

TEST(Player, PruneDropsDoneAndFarAwayMovies)
{
    World w;
    const struct {
        float x, y;
        bool done;
        uint32_t origin;
        bool kept;
    } cases[] = {
        {400, 300, false, 0, true},
        {400, 300, true, 0, false},
        {-199, 300, false, 0, true},    // inside the grown view
        {-202, 300, false, 0, false},   // beyond a quarter of the width
        {400, 750.5f, false, 0, true},
        {400, 751, false, 0, false},    // touching the edge is not overlapping
        {5000, 300, true, 1000, true},  // its clock has not moved past its start
    };
    zeb_array list = {0, 0, 4, nullptr};
    for (const auto &c : cases) {
        Movie *m = movie_make_delay(0);
        m->body.cur_pos = Vec2{c.x, c.y};
        m->body.origin_time = c.origin;
        if (c.done) m->flags |= MOVIE_DONE;
        // char_code holds each row's index, so the kept order can be read back as digits.
        m->char_code = uint32_t(&c - cases);
        array_push(&list, m);
    }
    // The frame clock stands at 1000 so the last row, whose origin is also 1000, counts as not yet
    // past its start. It is put back to 0 afterwards for later tests.
    frame_clock.time = 1000;
    uint32_t freed = movie_list_prune(&list);
    frame_clock.time = 0;
    std::string kept;
    for (uint32_t i = 0; i < list.count; i++)
        kept += char('0' + static_cast<Movie *>(array_get(&list, i))->char_code);
    EXPECT_EQ(kept, "0246");
    EXPECT_EQ(freed, 3u);
    // Prune already freed the three dropped movies; this frees the four kept ones, and the array
    // storage is freed separately.
    movie_list_free(&list);
    array_free_storage(&list);
}

TEST(Player, BoxedInstanceCarriesTheCode)
{
    World w;
    Movie *t = w.parse("delay Letter { -dur 5 }");
    t->char_code = 17;
    // The box takes the template's character code and the given name, and owns a new instance of
    // the template rather than borrowing the template.
    Movie *box = w.keep(movie_boxed_instance_named(t, "slot"));
    EXPECT_EQ(box->type, MOVIE_BOX);
    EXPECT_EQ(box->char_code, 17u);
    EXPECT_STREQ(box->name, "slot");
    EXPECT_FALSE(box->box.borrowed);
    ASSERT_NE(box->box.child, nullptr);
    EXPECT_NE(box->box.child, t);
    EXPECT_TRUE(box->box.child->flags & MOVIE_INSTANCE);
}

TEST(Player, ActionClockMovieUpdatesOnTheActionClock)
{
    World w;
    Movie *m = w.make("delay { -dur 100 }");
    // The flag makes the movie read action_clock instead of the frame state's time: started at
    // 5000, the action clock at 5100 completes the 100 ms.
    m->flags |= MOVIE_ACTION_CLOCK;
    start(m, 5000);
    action_clock.time = 5100;
    update(m, 1);  // the frame clock's time is ignored
    action_clock.time = 0;
    EXPECT_TRUE(movie_is_done(m));
    EXPECT_EQ(movie_clock_for(m), &action_clock);
    // With no movie the frame clock is the one used.
    EXPECT_EQ(movie_clock_for(nullptr), &frame_clock);
}

}  // namespace
