// Motion formulas, launch velocities, Bezier chains, continuity, colour
// interpolation and the random placements with their order of draws.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "zeb_movie.h"

namespace {

// Absolute tolerance for every vector compare in this file.
constexpr float EPS = 1e-3f;

// Both pos and cur_pos start at the given position; every other field is zero except mass and
// radius, which are 1.
MovieBody body_at(Vec2 pos, Vec2 vel, Vec2 gravity, uint32_t origin)
{
    MovieBody b = {};
    b.pos = b.cur_pos = pos;
    b.vel = vel;
    b.gravity = gravity;
    b.mass = 1.0f;
    b.radius = 1.0f;
    b.origin_time = origin;
    return b;
}

void expect_vec(Vec2 got, Vec2 want, const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, EPS) << what;
    EXPECT_NEAR(got.y, want.y, EPS) << what;
}

}  // namespace

TEST(MovieMotion, BodyUpdate)
{
    struct Case {
        const char *what;
        Vec2 vel, gravity, force;
        float mass;
        uint32_t frozen;
        uint32_t now;
        // `pos` and `cur_vel` are the expected cur_pos and cur_vel after the update.
        Vec2 pos, cur_vel;
        bool changed;
    } cases[] = {
        {"steady half second", {10, 0}, {0, 0}, {0, 0}, 1, 0, 1500, {15, 20}, {10, 0}, true},
        {"at the start", {10, 0}, {0, 0}, {0, 0}, 1, 0, 1000, {0, 0}, {0, 0}, false},
        {"one millisecond", {10, 0}, {0, 0}, {0, 0}, 1, 0, 1001, {0, 0}, {0, 0}, false},
        {"frozen", {10, 0}, {0, 0}, {0, 0}, 1, 1, 3000, {0, 0}, {0, 0}, false},
        {"gravity", {0, 0}, {0, 10}, {0, 0}, 1, 0, 3000, {10, 20 + 20}, {0, 20}, true},
        {"force over mass", {0, 0}, {0, 0}, {8, 0}, 4, 0, 2000, {10 + 1, 20}, {2, 0}, true},
    };
    for (const Case &c : cases) {
        MovieBody b = body_at({10, 20}, c.vel, c.gravity, 1000);
        // cur_pos is zeroed so that the cases with no change show the update wrote nothing.
        b.cur_pos = {0, 0};
        b.force = c.force;
        b.mass = c.mass;
        b.frozen = c.frozen;
        // Spin 90 and angle 5 give cur_angle 5 + 90·t, for example 50 after 0.5 s.
        b.spin = 90;
        b.angle = 5;
        body_update(&b, c.now);
        expect_vec(b.cur_pos, c.pos, c.what);
        expect_vec(b.cur_vel, c.cur_vel, c.what);
        if (c.changed) {
            float t = float(c.now - 1000) * 0.001f;
            EXPECT_NEAR(b.cur_angle, 5 + 90 * t, EPS) << c.what;
            EXPECT_EQ(b.cur_spin, 90.0f) << c.what;
            EXPECT_EQ(b.last_time, c.now) << c.what;
        } else {
            // At the origin time, 1 ms after it, or when frozen, last_time keeps its zero.
            EXPECT_EQ(b.last_time, 0u) << c.what;
        }
    }
}

TEST(MovieMotion, BodyUpdateDependsOnlyOnElapsedTime)
{
    MovieBody a = body_at({0, 0}, {3, 4}, {1, -2}, 100);
    MovieBody b = a;
    // Many 37 ms steps must give the same state as one direct call, so the state comes from the
    // elapsed time since origin_time and does not build up.
    for (uint32_t now = 150; now <= 2000; now += 37) body_update(&a, now);
    body_update(&a, 2100);
    body_update(&b, 2100);
    expect_vec(a.cur_pos, b.cur_pos, "stepped vs direct");
    expect_vec(body_position_at(&b, 2100), b.cur_pos, "position_at");
    expect_vec(body_velocity_at(&b, 2100), b.cur_vel, "velocity_at");
    expect_vec(body_position_at(&b, 100), b.pos, "position_at start");
    // Just 1 ms after the origin the velocity is still the starting one.
    expect_vec(body_velocity_at(&b, 101), b.vel, "velocity_at start");
}

TEST(MovieMotion, TweenLinearLaunch)
{
    struct Case {
        const char *what;
        Vec2 from, to, gravity;
        uint32_t duration;
        Vec2 vel;
    } cases[] = {
        {"thrown", {0, 0}, {100, 0}, {0, 200}, 1000, {100, -100}},
        {"straight", {10, 10}, {30, 50}, {0, 0}, 2000, {10, 20}},
        {"too short", {0, 0}, {100, 0}, {0, 200}, 1, {0, 0}},
    };
    for (const Case &c : cases) {
        Movie *m = movie_new(MOVIE_TWEEN_LINEAR);
        m->body = body_at(c.from, {0, 0}, c.gravity, 5000);
        // Set away from the start, so the check below shows the launch puts cur_pos back at
        // `from`.
        m->body.cur_pos = {-1, -1};
        m->tween_linear.to = c.to;
        m->duration = c.duration;
        tween_linear_launch(m);
        expect_vec(m->body.vel, c.vel, c.what);
        expect_vec(m->body.cur_pos, c.from, c.what);
        // The arrival check is skipped for the 1 ms case, whose velocity stays zero.
        if (c.duration > 1) {
            body_update(&m->body, 5000 + c.duration);
            expect_vec(m->body.cur_pos, c.to, c.what);
        }
        movie_free(m);
    }
    // The thrown case passes through (50, -25) half way.
    MovieBody b = body_at({0, 0}, {100, -100}, {0, 200}, 0);
    body_update(&b, 500);
    // x = 100·0.5 = 50 and y = -100·0.5 + 0.5·200·0.25 = -25.
    expect_vec(b.cur_pos, {50, -25}, "half way");
}

TEST(MovieMotion, BezierPoint)
{
    zeb_array one, two, none;
    for (zeb_array *a : {&one, &two, &none}) array_init(a);
    // A segment is (c1, c2, end) with points measured from the segment's start; the first starts
    // at the origin.
    BezierSegment arch = {{0, 100}, {100, 100}, {100, 0}};
    array_push_copy(&one, &arch, sizeof arch);
    array_push_copy(&two, &arch, sizeof arch);
    BezierSegment line = {{0, 10}, {0, 20}, {0, 30}};
    // The line's points are offsets from (100,0), where the arch ends; u = 1 on `two` therefore
    // gives (100,30).
    array_push_copy(&two, &line, sizeof line);
    struct Case {
        const zeb_array *segs;
        float u;
        Vec2 want;
    } cases[] = {
        {&one, 0.0f, {0, 0}},     {&one, 0.5f, {50, 75}},  {&one, 1.0f, {100, 0}},
        {&one, -3.0f, {0, 0}},    {&one, 7.0f, {100, 0}},  {&two, 0.5f, {100, 0}},
        {&two, 0.25f, {50, 75}},  {&two, 1.0f, {100, 30}}, {&two, 0.75f, {100, 15}},
        {&none, 0.5f, {0, 0}},
    };
    for (const Case &c : cases)
        expect_vec(bezier_point(c.segs, c.u), c.want, "u=" + std::to_string(c.u) + " n=" + std::to_string(c.segs->count));
    for (zeb_array *a : {&one, &two}) array_free_storage(a);
}

TEST(MovieMotion, BezierContinuity)
{
    struct Case {
        const char *what;
        uint32_t c1, g1;
        Vec2 first_control;  // written for the second segment
        Vec2 want;
    } cases[] = {
        {"c1 takes the arrival", 1, 0, {7, 7}, {3, 4}},
        {"c1 wins over g1", 1, 1, {7, 7}, {3, 4}},
        {"g1 keeps the length", 0, 1, {10, 0}, {6, 8}},
        {"neither", 0, 0, {7, 7}, {7, 7}},
    };
    for (const Case &c : cases) {
        Movie *m = movie_new(MOVIE_TWEEN_BEZIER);
        m->tween_bezier.c1_continuous = c.c1;
        m->tween_bezier.g1_continuous = c.g1;
        BezierSegment a = {{1, 1}, {2, 2}, {5, 6}};
        BezierSegment b = {c.first_control, {0, 0}, {1, 1}};
        array_push_copy(&m->tween_bezier.segments, &a, sizeof a);
        array_push_copy(&m->tween_bezier.segments, &b, sizeof b);
        array_push_copy(&m->tween_bezier.segments, &b, sizeof b);
        // Running the step a second time must leave the points unchanged.
        for (int pass = 0; pass < 2; pass++) {  // applying twice changes nothing more
            bezier_apply_continuity(m);
            const BezierSegment *first = array_item<BezierSegment>(&m->tween_bezier.segments, 0);
            const BezierSegment *second = array_item<BezierSegment>(&m->tween_bezier.segments, 1);
            const BezierSegment *third = array_item<BezierSegment>(&m->tween_bezier.segments, 2);
            expect_vec(first->c1, {1, 1}, c.what);
            expect_vec(second->c1, c.want, c.what);
            expect_vec(second->end, {1, 1}, c.what);
            // The third follows the second: its end (1,1) minus its c2 (0,0).
            if (c.c1) expect_vec(third->c1, {1, 1}, c.what);
        }
        movie_free(m);
    }
    // A joint with no arrival direction collapses a g1 control point.
    Movie *m = movie_new(MOVIE_TWEEN_BEZIER);
    m->tween_bezier.c1_continuous = 0;
    // c2 equals the end, so the arrival direction is zero and the g1 control point shrinks to
    // (0,0).
    BezierSegment a = {{1, 1}, {5, 6}, {5, 6}};
    BezierSegment b = {{3, 3}, {0, 0}, {1, 1}};
    array_push_copy(&m->tween_bezier.segments, &a, sizeof a);
    array_push_copy(&m->tween_bezier.segments, &b, sizeof b);
    bezier_apply_continuity(m);
    expect_vec(array_item<BezierSegment>(&m->tween_bezier.segments, 1)->c1, {0, 0}, "zero");
    movie_free(m);
}

TEST(MovieMotion, ColorLerp)
{
    struct Case {
        uint32_t c0, c1;
        float x;
        uint32_t want;
    } cases[] = {
        {0x000000FFu, 0xFFFFFFFFu, 0.0f, 0x000000FFu},
        {0x000000FFu, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0x000000FFu, 0xFFFFFFFFu, 0.5f, 0x7F7F7FFFu},
        {0x000000FFu, 0xFFFFFFFFu, 2.0f, 0xFFFFFFFFu},
        {0x000000FFu, 0xFFFFFFFFu, -1.0f, 0x000000FFu},
        {0xFF000000u, 0x00FF0080u, 0.25f, 0xBF3F0020u},
        {0x10203040u, 0x10203040u, 0.7f, 0x10203040u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(color_lerp(c.c0, c.c1, c.x), c.want) << std::hex << c.c0 << " " << c.c1 << " " << c.x;
}

// ---------------------------------------------------------------------------
// Placements: each case runs the placement after seeding the generator, and
// replays the expected draws in their order from the same seed.

namespace {

constexpr uint32_t SEED = 12345;

// Fills the float member of the four parameters; ScalarAndColourPlacements sets other members
// directly.
Placement make_placement(uint32_t target, uint32_t dist, float p0, float p1, float p2, float p3)
{
    Placement pl = {};
    pl.target = target;
    pl.dist = dist;
    pl.p[0].f = p0;
    pl.p[1].f = p1;
    pl.p[2].f = p2;
    pl.p[3].f = p3;
    return pl;
}

// Writes the start value into the field, attaches a copy of the placement, seeds and applies, then
// reads the field back; the caller reseeds to replay the expected draws.
Vec2 apply_vector(MovieType type, const Placement &pl, Vec2 start, std::function<Vec2 &(Movie *)> field)
{
    Movie *m = movie_new(type);
    field(m) = start;
    movie_add_placement(m, &pl);
    zeb_rand_seed(SEED);
    placements_apply(m);
    Vec2 v = field(m);
    movie_free(m);
    return v;
}

}  // namespace

TEST(MovieMotion, VectorDrawsInOrder)
{
    const float TWO_PI = 6.283185307179586f;
    struct Case {
        const char *what;
        uint32_t dist;
        float p[4];
        Vec2 start;
        std::function<Vec2()> expected;  // replays the draws after seeding
    } cases[] = {
        {"in-range draws y first", DIST_IN_RANGE, {0, 100, 10, 200}, {0, 0},
         [] { float y = rand_range(100, 200); float x = rand_range(0, 10); return Vec2{x, y}; }},
        {"in-range fixed", DIST_IN_RANGE, {5, 5, 5, 5}, {1, 1}, [] { zeb_rand(); zeb_rand(); return Vec2{5, 5}; }},
        {"scale draws ky first", DIST_SCALE, {1, 2, 3, 4}, {10, 100},
         [] { float ky = rand_range(2, 4); float kx = rand_range(1, 3); return Vec2{10 * kx, 100 * ky}; }},
        {"scale by one", DIST_SCALE, {1, 1, 1, 1}, {7, -3}, [] { zeb_rand(); zeb_rand(); return Vec2{7, -3}; }},
        {"on ellipse", DIST_ON_ELLIPSE, {30, 20, 0, 0}, {0, 0},
         [&] { float t = rand_signed() * TWO_PI; return Vec2{30 * std::cos(t), 20 * std::sin(t)}; }},
        {"in ellipse", DIST_IN_ELLIPSE, {30, 20, 0, 0}, {0, 0},
         [&] {
             float rx = rand_float(30);
             float ry = rand_float(20);
             float t = rand_signed() * TWO_PI;
             return Vec2{rx * std::cos(t), ry * std::sin(t)};
         }},
        {"in ellipses", DIST_IN_ELLIPSES, {10, 5, 30, 20}, {0, 0},
         [&] {
             float rx = 10 + rand_float(20);
             float ry = 5 + rand_float(15);
             float t = rand_signed() * TWO_PI;
             return Vec2{rx * std::cos(t), ry * std::sin(t)};
         }},
        {"unknown distribution", 9, {1, 2, 3, 4}, {6, 6}, [] { return Vec2{6, 6}; }},
    };
    struct Field {
        uint32_t target;
        MovieType type;
        std::function<Vec2 &(Movie *)> get;
    } fields[] = {
        {PLACE_POS, MOVIE_DISPLAY, [](Movie *m) -> Vec2 & { return m->body.pos; }},
        {PLACE_VEL, MOVIE_DELAY, [](Movie *m) -> Vec2 & { return m->body.vel; }},
        {PLACE_GRAVITY, MOVIE_FILL_RECT, [](Movie *m) -> Vec2 & { return m->body.gravity; }},
        {PLACE_TO_POS, MOVIE_TWEEN_LINEAR, [](Movie *m) -> Vec2 & { return m->tween_linear.to; }},
    };
    // Every distribution is checked against four vector targets, each on a movie type that has
    // that field.
    for (const Field &f : fields) {
        for (const Case &c : cases) {
            Placement pl = make_placement(f.target, c.dist, c.p[0], c.p[1], c.p[2], c.p[3]);
            Vec2 got = apply_vector(f.type, pl, c.start, f.get);
            zeb_rand_seed(SEED);
            expect_vec(got, c.expected(), std::string(c.what) + " target " + std::to_string(f.target));
        }
    }
}

TEST(MovieMotion, PlacementsApplyInListOrder)
{
    // Two placements share the generator: the second continues where the
    // first stopped.
    Movie *m = movie_new(MOVIE_TWEEN_ALPHA);
    Placement from = make_placement(PLACE_FROM_VALUE, DIST_IN_RANGE, 0, 1, 0, 0);
    Placement to = make_placement(PLACE_TO_VALUE, DIST_IN_RANGE, 2, 3, 0, 0);
    movie_add_placement(m, &from);
    movie_add_placement(m, &to);
    zeb_rand_seed(SEED);
    placements_apply(m);
    zeb_rand_seed(SEED);
    float want_from = rand_range(0, 1);
    float want_to = rand_range(2, 3);
    EXPECT_FLOAT_EQ(m->tween_alpha.from, want_from);
    EXPECT_FLOAT_EQ(m->tween_alpha.to, want_to);
    movie_free(m);
}

TEST(MovieMotion, ScalarAndColourPlacements)
{
    struct Case {
        const char *what;
        MovieType type;
        uint32_t target;
        PlacementParam p0, p1;
        // Float fields are compared as their bits, so the expected value must match exactly.
        std::function<uint32_t(const Movie *)> read;  // the field, as bits
        std::function<uint32_t()> expected;          // replays the draws
    } cases[] = {
        {"duration truncated", MOVIE_DELAY, PLACE_DUR, {.ms = 100}, {.ms = 200},
         [](const Movie *m) { return m->duration; },
         [] { return uint32_t(rand_range(100, 200)); }},
        {"below zero gives 0", MOVIE_DELAY, PLACE_DUR, {.ms = -500}, {.ms = -400},
         [](const Movie *m) { return m->duration; }, [] { zeb_rand(); return 0u; }},
        {"music start offset", MOVIE_MUSIC, PLACE_START_OFFSET, {.ms = 0}, {.ms = 3000},
         [](const Movie *m) { return m->music.start_offset; },
         [] { return uint32_t(rand_range(0, 3000)); }},
        {"bezier t0", MOVIE_TWEEN_BEZIER, PLACE_T0, {.f = 0.25f}, {.f = 0.5f},
         [](const Movie *m) { float v = m->tween_bezier.t0; uint32_t u; std::memcpy(&u, &v, 4); return u; },
         [] { float v = rand_range(0.25f, 0.5f); uint32_t u; std::memcpy(&u, &v, 4); return u; }},
        {"fill colour", MOVIE_FILL_RECT, PLACE_COLOR, {.color = 0x000000FFu}, {.color = 0xFFFFFFFFu},
         [](const Movie *m) { return m->fill_rect.color; },
         [] { return color_lerp(0x000000FFu, 0xFFFFFFFFu, rand_float(1)); }},
        {"glyph colour", MOVIE_GLYPH_SET, PLACE_COLOR, {.color = 0xFF0000FFu}, {.color = 0x0000FF00u},
         [](const Movie *m) { return m->glyph_set.color; },
         [] { return color_lerp(0xFF0000FFu, 0x0000FF00u, rand_float(1)); }},
        {"colour on a display does nothing", MOVIE_DISPLAY, PLACE_COLOR, {.color = 1}, {.color = 2},
         [](const Movie *m) { return uint32_t(m->display.blend); }, [] { rand_float(1); return 0u; }},
        {"tween colour from", MOVIE_TWEEN_COLOR, PLACE_FROM_COLOR, {.color = 0x000000FFu}, {.color = 0x00FF00FFu},
         [](const Movie *m) { return m->tween_color.from; },
         [] { return color_lerp(0x000000FFu, 0x00FF00FFu, rand_float(1)); }},
        {"tween colour to", MOVIE_TWEEN_COLOR, PLACE_TO_COLOR, {.color = 0x000000FFu}, {.color = 0x00FF00FFu},
         [](const Movie *m) { return m->tween_color.to; },
         [] { return color_lerp(0x000000FFu, 0x00FF00FFu, rand_float(1)); }},
        {"rect does nothing", MOVIE_FILL_RECT, PLACE_RECT, {.f = 5}, {.f = 6},
         [](const Movie *m) { return uint32_t(m->fill_rect.rect.x); }, [] { return 0u; }},
    };
    for (const Case &c : cases) {
        Movie *m = movie_new(c.type);
        Placement pl = {};
        pl.target = c.target;
        pl.dist = DIST_IN_RANGE;
        pl.p[0] = c.p0;
        pl.p[1] = c.p1;
        movie_add_placement(m, &pl);
        zeb_rand_seed(SEED);
        placements_apply(m);
        uint32_t got = c.read(m);
        // The next number after the placement must equal the next one after the replay, so both
        // used the same count of draws.
        int after = zeb_rand();
        zeb_rand_seed(SEED);
        uint32_t want = c.expected();
        EXPECT_EQ(got, want) << c.what;
        // The placement used exactly the draws the replay used.
        EXPECT_EQ(after, zeb_rand()) << c.what;
        movie_free(m);
    }
}

TEST(MovieMotion, GreyFromBlackToWhite)
{
    Movie *m = movie_new(MOVIE_FILL_RECT);
    Placement pl = {};
    pl.target = PLACE_COLOR;
    pl.dist = DIST_IN_RANGE;
    pl.p[0].color = 0x000000FFu;
    pl.p[1].color = 0xFFFFFFFFu;
    movie_add_placement(m, &pl);
    // Blending from black to white gives grey for any draw: alpha stays FF and the red, green and
    // blue bytes stay equal.
    for (uint32_t seed = 1; seed < 40; seed++) {
        zeb_rand_seed(seed);
        placements_apply(m);
        uint32_t c = m->fill_rect.color;
        EXPECT_EQ(c & 0xFFu, 0xFFu);
        EXPECT_EQ(c >> 24, (c >> 16) & 0xFFu);
        EXPECT_EQ(c >> 24, (c >> 8) & 0xFFu);
    }
    movie_free(m);
}
