// Motion of movie bodies, launch velocities, Bezier chains, random placements
// and colour interpolation.
#include <cmath>

#include "zeb_movie.h"

static constexpr float TWO_PI = 6.283185307179586f;
// Elapsed time of at most this many seconds (1 ms) counts as no time at all, and a flight no
// longer than it gets no launch speed.
static constexpr float TOO_SMALL = 0.001f;

// ---------------------------------------------------------------------------
// Bodies

static float elapsed_seconds(const MovieBody *b, uint32_t now)
{
    // The subtraction is done in uint32_t before the conversion, so a clock that wrapped still
    // gives the true gap; milliseconds become seconds, e.g. origin 1000 and now 1250 give 0.25.
    return float(uint32_t(now - b->origin_time)) * 0.001f;
}

static Vec2 acceleration(const MovieBody *b)
{
    // Constant over the flight: gravity plus the force divided by the mass.
    float inv_mass = 1.0f / b->mass;
    return {b->gravity.x + b->force.x * inv_mass, b->gravity.y + b->force.y * inv_mass};
}

static Vec2 position_at(const MovieBody *b, float t)
{
    Vec2 a = acceleration(b);
    // Constant-acceleration motion, pos + vel·t + a·t²/2; e.g. pos 0, vel 10, no acceleration, t
    // 0.5 gives 5.
    float half_t2 = t * t * 0.5f;
    return {b->pos.x + b->vel.x * t + a.x * half_t2, b->pos.y + b->vel.y * t + a.y * half_t2};
}

static Vec2 velocity_at(const MovieBody *b, float t)
{
    Vec2 a = acceleration(b);
    return {b->vel.x + a.x * t, b->vel.y + a.y * t};
}

void body_update(MovieBody *b, uint32_t now)
{
    float t = elapsed_seconds(b, now);
    // Within the first millisecond, or while frozen, the current values keep what was last written
    // (tween_linear_launch sets cur_pos to pos), and last_time is not advanced.
    if (std::fabs(t) <= TOO_SMALL || t == 0.0f || b->frozen) return;
    b->cur_pos = position_at(b, t);
    b->cur_vel = velocity_at(b, t);
    b->cur_spin = b->spin;
    b->cur_angle = b->angle + b->spin * t;
    b->last_time = now;
}

Vec2 body_position_at(const MovieBody *b, uint32_t now)
{
    float t = elapsed_seconds(b, now);
    // Reads only: it never writes the body's current fields, unlike body_update.
    return std::fabs(t) <= TOO_SMALL ? b->pos : position_at(b, t);
}

Vec2 body_velocity_at(const MovieBody *b, uint32_t now)
{
    float t = elapsed_seconds(b, now);
    return std::fabs(t) <= TOO_SMALL ? b->vel : velocity_at(b, t);
}

Vec2 launch_velocity(const MovieBody *b, Vec2 d, float t)
{
    // Too short a flight has no sensible launch speed: stand still.
    if (!(t > TOO_SMALL)) return {0.0f, 0.0f};
    // Solves d = v·t + a·t²/2 for v so the body lands d away after t seconds despite its
    // acceleration; e.g. d (100,0), t 2, a (0,10) gives v (50,-10), and y at t 2 is -20 + 20 = 0.
    Vec2 a = acceleration(b);
    float half_t = t * 0.5f;
    return {d.x / t - a.x * half_t, d.y / t - a.y * half_t};
}

void tween_linear_launch(Movie *m)
{
    if (!m || m->type != MOVIE_TWEEN_LINEAR || m->duration == 0) return;
    // The tween's duration in seconds is the flight time from pos to the target. cur_pos is reset
    // so a draw before the first body update shows the start point.
    float t = float(m->duration) * 0.001f;
    Vec2 d = {m->tween_linear.to.x - m->body.pos.x, m->tween_linear.to.y - m->body.pos.y};
    m->body.vel = launch_velocity(&m->body, d, t);
    m->body.cur_pos = m->body.pos;
}

// ---------------------------------------------------------------------------
// Bezier chains

Vec2 bezier_point(const zeb_array *segments, float u)
{
    uint32_t n = segments ? segments->count : 0;
    if (n == 0) return {0.0f, 0.0f};
    // u is clamped to [0,1] and spread evenly over the n segments.
    if (!(u > 0.0f)) u = 0.0f;  // also catches NaN
    if (u > 1.0f) u = 1.0f;
    float d = u * float(n);
    // Example: n 4, u 0.6 gives d 2.4, so segment 2 at s 0.4; u 1 gives i 4, which falls to the
    // last segment at s 1.
    uint32_t i = uint32_t(std::floor(d));
    float s;
    if (i < n) {
        s = d - float(i);
    } else {
        i = n - 1;
        s = 1.0f;
    }
    Vec2 start = {0.0f, 0.0f};
    // Each segment's points are offsets from where the previous one ended, so its start is the sum
    // of the earlier ends.
    for (uint32_t k = 0; k < i; k++) {
        const BezierSegment *seg = array_item<BezierSegment>(segments, k);
        start.x += seg->end.x;
        start.y += seg->end.y;
    }
    const BezierSegment *seg = array_item<BezierSegment>(segments, i);
    float r = 1.0f - s;
    // Cubic Bernstein weights with the first point at the segment's own start (offset zero), so
    // its weight drops out.
    float k1 = 3.0f * s * r * r;
    float k2 = 3.0f * s * s * r;
    float k3 = s * s * s;
    return {start.x + k1 * seg->c1.x + k2 * seg->c2.x + k3 * seg->end.x,
            start.y + k1 * seg->c1.y + k2 * seg->c2.y + k3 * seg->end.y};
}

void bezier_apply_continuity(Movie *tween)
{
    if (!tween || tween->type != MOVIE_TWEEN_BEZIER) return;
    const MovieTweenBezierFields &f = tween->tween_bezier;
    // C1 takes priority when both flags are set; the first segment is never changed.
    if (!f.c1_continuous && !f.g1_continuous) return;
    for (uint32_t k = 1; k < f.segments.count; k++) {
        const BezierSegment *p = array_item<BezierSegment>(&f.segments, k - 1);
        BezierSegment *s = array_item<BezierSegment>(&f.segments, k);
        // The previous segment's outgoing tangent. Since each segment is relative to its own
        // start, C1 copies it as the next c1, and G1 keeps c1's own length but turns it to this
        // direction.
        float dx = p->end.x - p->c2.x;
        float dy = p->end.y - p->c2.y;
        if (f.c1_continuous) {
            s->c1 = {dx, dy};
        } else {
            float len = std::sqrt(s->c1.x * s->c1.x + s->c1.y * s->c1.y);
            vec_normalise(&dx, &dy);
            s->c1 = {dx * len, dy * len};
        }
    }
}

// ---------------------------------------------------------------------------
// Colours

uint32_t color_lerp(uint32_t c0, uint32_t c1, float x)
{
    // x is clamped to [0,1], NaN becoming 0. Each of the four bytes is blended separately and
    // floored; e.g. 0x00 to 0xFF at 0.5 gives 127.
    if (!(x > 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        float a = float((c0 >> shift) & 0xFFu);
        float b = float((c1 >> shift) & 0xFFu);
        uint32_t v = uint32_t(std::floor(a + (b - a) * x));
        out |= (v & 0xFFu) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Random placements. The order of the draws is fixed: it decides which
// random numbers go where.

static void vector_draw(const Placement *pl, Vec2 *f)
{
    float p0 = pl->p[0].f, p1 = pl->p[1].f, p2 = pl->p[2].f, p3 = pl->p[3].f;
    switch (pl->dist) {
    case DIST_SCALE: {
        // y is drawn before x here and in the range case; swapping them would change which numbers
        // land on which axis. SCALE multiplies the existing vector per axis, while the range case
        // replaces it.
        float ky = rand_range(p1, p3);
        float kx = rand_range(p0, p2);
        *f = {f->x * kx, f->y * ky};
        break;
    }
    case DIST_IN_RANGE: {
        float y = rand_range(p1, p3);
        float x = rand_range(p0, p2);
        *f = {x, y};
        break;
    }
    case DIST_ON_ELLIPSE: {
        float theta = rand_signed() * TWO_PI;
        *f = {p0 * std::cos(theta), p1 * std::sin(theta)};
        break;
    }
    case DIST_IN_ELLIPSE:
    case DIST_IN_ELLIPSES: {
        // IN_ELLIPSE draws radii between zero and (p0, p1); IN_ELLIPSES draws them between the
        // inner (p0, p1) and the outer (p2, p3).
        float a1 = 0.0f, b1 = 0.0f, a2 = p0, b2 = p1;
        if (pl->dist == DIST_IN_ELLIPSES) {
            a1 = p0;
            b1 = p1;
            a2 = p2;
            b2 = p3;
        }
        float rx = a1 + rand_float(a2 - a1);
        float ry = b1 + rand_float(b2 - b1);
        float theta = rand_signed() * TWO_PI;
        *f = {rx * std::cos(theta), ry * std::sin(theta)};
        break;
    }
    // Other distributions leave the vector untouched.
    default:
        break;
    }
}

static uint32_t color_draw(const Placement *pl)
{
    // The colour lies on the line from p[0] to p[1], and color_lerp clamps x.
    float x = rand_float(1.0f);
    return color_lerp(pl->p[0].color, pl->p[1].color, x);
}

// A drawn number of milliseconds, truncated toward zero; a range reaching
// below zero gives 0 rather than a wrapped, near-endless time.
static uint32_t ms_draw(const Placement *pl)
{
    float v = rand_range(float(pl->p[0].ms), float(pl->p[1].ms));
    return v > 0.0f ? uint32_t(v) : 0u;
}

static void placement_apply(Movie *m, const Placement *pl)
{
    switch (pl->target) {
    case PLACE_POS:
        vector_draw(pl, &m->body.pos);
        break;
    case PLACE_VEL:
        vector_draw(pl, &m->body.vel);
        break;
    case PLACE_GRAVITY:
        vector_draw(pl, &m->body.gravity);
        break;
    case PLACE_TO_POS:
        if (m->type == MOVIE_TWEEN_LINEAR) vector_draw(pl, &m->tween_linear.to);
        break;
    case PLACE_FROM_VALUE:
    case PLACE_TO_VALUE: {
        // The number is drawn even when the movie is not an alpha tween, so the random sequence
        // stays the same whatever the type; the colour, T0 and start-offset cases do the same.
        float v = rand_range(pl->p[0].f, pl->p[1].f);
        if (m->type == MOVIE_TWEEN_ALPHA)
            (pl->target == PLACE_FROM_VALUE ? m->tween_alpha.from : m->tween_alpha.to) = v;
        break;
    }
    case PLACE_COLOR: {
        uint32_t c = color_draw(pl);
        if (m->type == MOVIE_FILL_RECT) m->fill_rect.color = c;
        else if (m->type == MOVIE_GLYPH_SET) m->glyph_set.color = c;
        break;
    }
    case PLACE_FROM_COLOR:
    case PLACE_TO_COLOR: {
        uint32_t c = color_draw(pl);
        if (m->type == MOVIE_TWEEN_COLOR)
            (pl->target == PLACE_FROM_COLOR ? m->tween_color.from : m->tween_color.to) = c;
        break;
    }
    case PLACE_DUR:
        m->duration = ms_draw(pl);
        break;
    case PLACE_T0: {
        float v = rand_range(pl->p[0].f, pl->p[1].f);
        if (m->type == MOVIE_TWEEN_BEZIER) m->tween_bezier.t0 = v;
        break;
    }
    case PLACE_START_OFFSET: {
        uint32_t v = ms_draw(pl);
        if (m->type == MOVIE_MUSIC) m->music.start_offset = v;
        break;
    }
    default:  // PLACE_RECT and unknown targets: nothing
        break;
    }
}

void placements_apply(Movie *m)
{
    if (!m) return;
    // Placements apply in list order, so a scale placement multiplies whatever an earlier
    // placement drew for the same target.
    for (const Placement *pl = m->placements; pl; pl = pl->next) placement_apply(m, pl);
}
