// Groups and tweens inside the player's entry points: sequence, parallel,
// fork, box and the four tweens. The common steps (time check, transform
// push, cargo) are the player's; each function here runs with the movie's own
// transform on top of the stack.
#include "zeb_movie_play.h"

#include "zeb_main_loop.h"
#include "zeb_movie_type_work.h"

static Movie *child_at(Movie *m, uint32_t i)
{
    return static_cast<Movie *>(array_get(movie_children(m), i));
}

void children_draw(Movie *m, SurfaceEntry *target)
{
    zeb_array *ch = movie_children(m);
    for (uint32_t i = 0; i < ch->count; i++) movie_draw(child_at(m, i), target);
}

static void children_start(Movie *m, zeb_frame_state *fs)
{
    zeb_array *ch = movie_children(m);
    for (uint32_t i = 0; i < ch->count; i++) movie_start(child_at(m, i), fs);
}

static void children_update(Movie *m, zeb_frame_state *fs)
{
    zeb_array *ch = movie_children(m);
    for (uint32_t i = 0; i < ch->count; i++) movie_update(child_at(m, i), fs);
}

void chosen_draw(Movie *m, SurfaceEntry *target)
{
    uint32_t n = movie_chosen_count(m);
    for (uint32_t i = 0; i < n; i++) movie_draw(child_at(m, i), target);
}

// ---------------------------------------------------------------------------
// Sequence

// The child at i, made an instance the first time the sequence reaches a slot
// that still holds a template.
static Movie *sequence_child(Movie *m, uint32_t i)
{
    Movie *c = child_at(m, i);
    if (c && !(c->flags & MOVIE_INSTANCE)) {
        c = movie_instantiate(c);
        array_set(&m->sequence.children, i, c);
    }
    return c;
}

void sequence_start(Movie *m, zeb_frame_state *fs)
{
    MovieSequenceFields &s = m->sequence;
    if (!s.children.count) return;
    s.passes = 0;
    if (s.shuffle) array_shuffle(&s.children);
    const uint32_t n = movie_chosen_count(m);
    s.current = 0;
    Movie *c = sequence_child(m, 0);
    movie_start(c, fs);
    while (movie_is_done(c) && s.current + 1 < n) {
        s.current++;
        c = sequence_child(m, s.current);
        movie_start(c, fs);
    }
}

void sequence_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    MovieSequenceFields &s = m->sequence;
    const uint32_t n = movie_chosen_count(m);
    if (!n || s.current >= n) return;
    // Overshoot at the last wrap to the first child: a whole cycle that used
    // no time (children that all end at once) waits for the next frame
    // instead of spinning here.
    uint32_t wrap_ov = UINT32_MAX;
    for (;;) {
        Movie *c = sequence_child(m, s.current);
        movie_update(c, fs);
        if (!movie_is_done(c)) return;
        movie_stop(c);
        const uint32_t ov = movie_overshoot(c);
        if (s.current + 1 >= n && s.loop > 0) {
            s.passes++;
            if (s.passes >= s.loop) {
                m->flags |= MOVIE_DONE;
                m->overshoot = ov;
                return;
            }
        }
        s.current = (s.current + 1) % n;
        c = sequence_child(m, s.current);
        zeb_frame_state lowered = *fs;
        if (ov <= lowered.time) lowered.time -= ov;
        movie_start(c, &lowered);
        if (s.current == 0) {
            if (ov >= wrap_ov) return;
            wrap_ov = ov;
        }
    }
}

void sequence_draw(Movie *m, SurfaceEntry *target)
{
    if (m->sequence.current < movie_chosen_count(m))
        movie_draw(child_at(m, m->sequence.current), target);
}

// ---------------------------------------------------------------------------
// Parallel

void parallel_start(Movie *m, zeb_frame_state *fs)
{
    MovieParallelFields &p = m->parallel;
    if (!p.children.count) return;
    p.passes = 0;
    if (p.shuffle) array_shuffle(&p.children);
    const uint32_t n = movie_chosen_count(m);
    for (uint32_t i = 0; i < n; i++) movie_start(child_at(m, i), fs);
}

void parallel_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    MovieParallelFields &p = m->parallel;
    if (!p.children.count) {
        m->flags |= MOVIE_DONE;
        return;
    }
    const uint32_t n = movie_chosen_count(m);
    for (uint32_t i = 0; i < n; i++) movie_update(child_at(m, i), fs);
    // A cycle is complete when every finite child is done; endless children
    // (sounds among them, which are done at once) neither hold it back nor
    // complete it.
    uint32_t empty = 0, finite = 0, finite_done = 0;
    uint32_t ov = 0;
    for (uint32_t i = 0; i < n; i++) {
        Movie *c = child_at(m, i);
        if (!c) {
            empty++;
            continue;
        }
        if (!movie_is_endless(c)) {
            finite++;
            if (movie_is_done(c)) finite_done++;
        }
        if (movie_overshoot(c) > ov) ov = movie_overshoot(c);
    }
    const bool complete = empty == n || (finite > 0 && finite_done >= finite);
    if (!complete) return;
    // Finished children are not replayed: a looping parallel holds its place
    // (see docs/MOVIES.md).
    if (p.loop > 0) p.passes++;
    if (p.loop > 0 && p.passes >= p.loop) {
        movie_stop(m);
        m->overshoot = ov;
    }
}

// ---------------------------------------------------------------------------
// Fork

// A fork makes at most MOVIE_FORK_COUNT_MAX copies of its children, and none
// while MOVIE_FORKED_MAX copies wait in forked_movies: forks inside forks (or
// a fork replayed by a sequence every frame) multiply, and must not freeze the
// game.
void fork_start(Movie *m, zeb_frame_state *fs)
{
    m->flags |= MOVIE_DONE;
    const Transform top = *transform_top();
    const uint32_t copies = m->fork.copies < MOVIE_FORK_COUNT_MAX ? m->fork.copies : MOVIE_FORK_COUNT_MAX;
    for (uint32_t copy = 0; copy < copies; copy++) {
        for (uint32_t i = 0; i < m->fork.children.count; i++) {
            Movie *c = child_at(m, i);
            if (!c) continue;
            if (forked_movies()->count >= MOVIE_FORKED_MAX) {
                zeb_warn("fork: %u forked copies are waiting already", MOVIE_FORKED_MAX);
                return;
            }
            Movie *inst = movie_instantiate(c);
            if (!(inst->flags & MOVIE_ABSOLUTE)) {
                Movie *box = movie_new(MOVIE_BOX);
                box->flags |= MOVIE_INSTANCE | MOVIE_ABSOLUTE;
                box->box.child = inst;
                box->body.pos = box->body.cur_pos = Vec2{top.x, top.y};
                box->alpha = top.alpha;
                box->z = top.z;
                inst = box;
            }
            movie_start(inst, fs);
            movie_update(inst, fs);
            array_push(forked_movies(), inst);
        }
    }
}

void fork_update(Movie *m, zeb_frame_state *)
{
    m->flags |= MOVIE_DONE;
}

// ---------------------------------------------------------------------------
// Box

void box_start(Movie *m, zeb_frame_state *fs)
{
    movie_start(m->box.child, fs);
}

void box_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    Movie *c = m->box.child;
    if (!c) {
        m->flags |= MOVIE_DONE;
        return;
    }
    movie_update(c, fs);
    if (movie_is_done(c)) movie_stop(m);
}

void box_draw(Movie *m, SurfaceEntry *target)
{
    movie_draw(m->box.child, target);
}

// ---------------------------------------------------------------------------
// Tweens

void tween_children_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    children_update(m, fs);
}

void tween_linear_start(Movie *m, zeb_frame_state *fs)
{
    if (!m->duration) {
        m->flags |= MOVIE_DONE;
        return;
    }
    tween_linear_launch(m);
    children_start(m, fs);
}

void tween_bezier_start(Movie *m, zeb_frame_state *fs)
{
    if (!m->duration) {
        m->flags |= MOVIE_DONE;
        return;
    }
    children_start(m, fs);
}

void tween_bezier_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs) || !m->duration) return;
    const float el = float(fs->time - m->body.origin_time);
    const float t0 = m->tween_bezier.t0;
    const float u = t0 + (1.0f - t0) * el / float(m->duration);
    // Without segments there is no curve: the children stay at the start.
    Vec2 p = m->tween_bezier.segments.count ? bezier_point(&m->tween_bezier.segments, u) : Vec2{0, 0};
    m->body.cur_pos = Vec2{m->body.pos.x + p.x, m->body.pos.y + p.y};
    transform_pop();
    transform_push_movie(m);
    children_update(m, fs);
}

void tween_alpha_start(Movie *m, zeb_frame_state *fs)
{
    m->alpha = m->tween_alpha.from;
    if (!m->duration) m->flags |= MOVIE_DONE;
    children_start(m, fs);
}

void tween_alpha_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs) || !m->duration) return;
    const float el = float(fs->time - m->body.origin_time);
    const MovieTweenAlphaFields &a = m->tween_alpha;
    m->alpha = a.from + (a.to - a.from) / float(m->duration) * el;
    children_update(m, fs);
}

void tween_color_start(Movie *m, zeb_frame_state *fs)
{
    m->tween_color.cur_color = m->tween_color.from;
    if (!m->duration) m->flags |= MOVIE_DONE;
    children_start(m, fs);
}

// The tint reaches everything drawn below the tween.
void tween_color_draw(Movie *m, SurfaceEntry *target)
{
    Transform *t = transform_top();
    t->colour = m->tween_color.cur_color;
    t->colour_set = 1;
    children_draw(m, target);
}

void tween_color_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs) || !m->duration) return;
    const float el = float(fs->time - m->body.origin_time);
    MovieTweenColorFields &c = m->tween_color;
    c.cur_color = color_lerp(c.from, c.to, el / float(m->duration));
    children_update(m, fs);
}
