// Mouse actions (pointer states, groups of five children, auto-toggle) and
// report movies with the pending report queue.
#include "zeb_mouse.h"

#include <cstring>

#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_surface.h"

zeb_array pending_reports = {0, 0, 16, nullptr};

void pending_reports_clear(void)
{
    for (uint32_t i = 0; i < pending_reports.count; i++) zeb_free(array_get(&pending_reports, i));
    pending_reports.count = 0;
}

void report_start(Movie *m, zeb_frame_state *)
{
    m->flags |= MOVIE_DONE;
    const char *cmd = m->report.cmd;
    if (!cmd || std::strcmp(cmd, "ignore") == 0) return;
    array_push(&pending_reports, str_dup(cmd));
}

// ---------------------------------------------------------------------------
// Mouse actions

uint8_t mouse_desired_state(const Movie *m, const zeb_frame_state *fs)
{
    const MovieMouseActionFields &a = m->mouse_action;
    const Transform *t = transform_top();
    const float w = a.rect.x, h = a.rect.y;
    const float x = a.top_left ? t->x : t->x - w / 2;
    const float y = a.top_left ? t->y : t->y - h / 2;
    const float px = fs->view_x, py = fs->view_y;
    const bool inside = x <= px && px < x + w && y <= py && py < y + h;
    if (!inside) return a.state != MOUSE_IDLE ? MOUSE_LEFT : MOUSE_IDLE;
    if (fs->button) return MOUSE_PRESSED;
    return (a.state == MOUSE_PRESSED || a.state == MOUSE_RELEASED) ? MOUSE_RELEASED : MOUSE_HOVER;
}

// The child for the current state in the current group, or none.
static Movie *current_child(Movie *m)
{
    const MovieMouseActionFields &a = m->mouse_action;
    const uint32_t i = uint32_t(a.toggle) * MOUSE_STATES + a.state;
    return i < a.children.count ? static_cast<Movie *>(array_get(&a.children, i)) : nullptr;
}

void mouse_action_start(Movie *m, zeb_frame_state *fs)
{
    MovieMouseActionFields &a = m->mouse_action;
    if (float_same(a.rect.x, 0) && float_same(a.rect.y, 0)) {
        for (uint32_t i = 0; i < a.children.count; i++) {
            Movie *d = movie_find_type(static_cast<Movie *>(array_get(&a.children, i)), MOVIE_DISPLAY);
            if (!d || !surface_ready(d->display.surface)) continue;
            // The image's size in world units, whatever the window's scale.
            const zeb_frect size = surface_size(d->display.surface);
            const float w = size.w / video_scale.x, h = size.h / video_scale.y;
            if (w > a.rect.x) a.rect.x = w;
            if (h > a.rect.y) a.rect.y = h;
        }
    }
    // A click belongs to the start it was made in: a restart (a toggle
    // showing its other face, a sequence coming round again) begins at hover
    // when the pointer is inside, never at released, which would replay the
    // click and report it again.
    a.state = mouse_desired_state(m, fs);
    if (a.state == MOUSE_RELEASED) a.state = MOUSE_HOVER;
    movie_start(current_child(m), fs);
}

void mouse_action_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    MovieMouseActionFields &a = m->mouse_action;
    if (!a.children.count) return;
    // Each round either settles or moves to another state; the moves end in
    // hover or idle, so a few rounds always suffice.
    for (int round = 0; round < 8; round++) {
        uint8_t next = a.state;
        if (mouse_hold_count <= 0) {
            next = mouse_desired_state(m, fs);
            // A group without a released or left child goes back at once.
            if (next == a.state && next == MOUSE_RELEASED && movie_is_done(current_child(m)))
                next = MOUSE_HOVER;
            if (next == a.state && next == MOUSE_LEFT && movie_is_done(current_child(m)))
                next = MOUSE_IDLE;
        }
        if (next == a.state) {
            movie_update(current_child(m), fs);
            return;
        }
        if (Movie *c = current_child(m)) movie_stop(c);
        a.state = next;
        const uint32_t groups = a.children.count / MOUSE_STATES;
        if (next == MOUSE_RELEASED && groups >= 1 && a.auto_toggle)
            a.toggle = uint8_t((a.toggle + 1u) % groups);
        Movie *c = current_child(m);
        if (!c) return;
        movie_start(c, fs);
    }
}

void mouse_action_draw(Movie *m, SurfaceEntry *target)
{
    movie_draw(current_child(m), target);
}
