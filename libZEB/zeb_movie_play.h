// zeb_movie_play: the movie player.
//
// Runs movie instances frame by frame through four entry points: start (give
// a movie its start time and begin its work), update (advance it to the time
// of the current frame, end it when its time is up), draw (queue its draw
// items) and stop. Each walks the movie tree: groups and tweens hand the calls
// on to their children, media types do their own work. The work of each type
// sits in a table of functions (movie_type_ops) that starts from the table of
// movie types (zeb_movie_types.h), so media modules (text, sound, music) plug
// their own in with movie_set_type_ops.
//
// Position, opacity, depth and a colour override flow down the tree through
// transform_stack: every entry point pushes the movie's transform before the
// type's work and pops it after. References ($name) are bound at start, first
// among the named movies carried by enclosing movies (their cargo), then among
// all loaded movies.
//
// Frame states: every start and update receives one (frame_clock or
// action_clock); movies read its time, view_x, view_y and button.
#pragma once

#include <cstdint>

#include "zeb_movie.h"
#include "zeb_util.h"

struct SurfaceEntry;
struct zeb_frame_state;

// ---------------------------------------------------------------------------
// Transforms

struct Transform {
    float x, y;          // world units
    float alpha;
    int16_t z;
    Movie *scope;        // the cargo of the movie that pushed it, or none
    uint32_t colour;     // 0xRRGGBBAA, meaningful when colour_set
    int colour_set;
};

// Records of Transform. Empty at start-up; an entry point that finds it empty
// first pushes the identity entry ((0, 0), alpha 1, z 0, no scope, no colour).
// Entries move when the stack grows: re-read transform_top after any push.
extern zeb_array transform_stack;

// Pushes an entry given in world coordinates; pops the top entry.
void transform_push_absolute(const Transform *t);
void transform_pop(void);
// The top entry (the identity entry is pushed first when the stack is empty).
Transform *transform_top(void);
// Empties the stack and releases its storage (tests).
void transform_stack_reset(void);

// ---------------------------------------------------------------------------
// Entry points. All of them accept none and then do nothing.

void movie_start(Movie *m, zeb_frame_state *fs);
void movie_update(Movie *m, zeb_frame_state *fs);
void movie_draw(Movie *m, SurfaceEntry *target);
void movie_stop(Movie *m);
// Draws the movie as if its parent stood at (x, y) in world units.
void movie_draw_at(Movie *m, SurfaceEntry *target, float x, float y);

// MOVIE_DONE set; a reference answers for its target (true without one).
bool movie_is_done(const Movie *m);
// overshoot; a reference answers for its target (0 without one).
uint32_t movie_overshoot(const Movie *m);
// Whether the movie can never finish by itself.
bool movie_is_endless(const Movie *m);

// action_clock for a movie with MOVIE_ACTION_CLOCK, else (and for none)
// frame_clock.
zeb_frame_state *movie_clock_for(const Movie *m);
// movie_start, then movie_update with the same frame state; returns m.
Movie *movie_start_and_update(Movie *m, zeb_frame_state *fs);
// Sets pos and cur_pos to (x, y), vel and cur_vel to (vx, vy), then starts the
// movie on its clock.
void movie_start_at(Movie *m, float x, float y, float vx, float vy);
// require_movie, movie_instantiate, movie_start_and_update on the instance's
// clock. The caller owns the instance.
Movie *movie_play_named(const char *name);

// A new owning box (not borrowed) around movie_instantiate of m, carrying m's
// char_code; the _named form also names the box (copy of name).
Movie *movie_boxed_instance(Movie *m);
Movie *movie_boxed_instance_named(Movie *m, const char *name);

// Movie lists (Movie pointer arrays): the entry point on every non-empty item
// in list order.
void movie_list_start(zeb_array *list, zeb_frame_state *fs);
void movie_list_update(zeb_array *list, zeb_frame_state *fs);
void movie_list_draw(zeb_array *list, SurfaceEntry *target);
void movie_list_stop(zeb_array *list);
// Frees the items that are done or have flown out of the view grown by a
// quarter of its size on every side; compacts the list; returns how many it
// freed. Items whose clock has not moved past their start are kept.
uint32_t movie_list_prune(zeb_array *list);

// The instances fork movies make (Movie pointers). The player only appends:
// the game takes them over, updates, draws and frees them. A fork start makes
// no more copies once the list holds MOVIE_FORKED_MAX (a copy already made
// when its own nested fork reaches the limit is still added, so the list may
// pass it by the depth of such nesting).
zeb_array *forked_movies(void);
constexpr uint32_t MOVIE_FORKED_MAX = 10000;
// Moves the instances fork movies made into the owner's list while it holds
// fewer than MOVIE_FORKED_MAX movies and frees the rest, leaving
// forked_movies empty; returns how many it freed. Owners take the copies
// every frame, so a fork replayed every frame whose copies never end keeps
// the owner's list (and its work each frame) bounded.
uint32_t movie_list_take_forked(zeb_array *owner);

// ---------------------------------------------------------------------------
// Helpers for the work of the types

// The time check most types run at update, with el = time - origin_time:
// nothing this frame (0) when the frame time is before the start or el is 0;
// when the movie has a duration and el reached it, overshoot := el - duration,
// movie_stop, and 0. Otherwise 1: go on with the type's work.
int movie_time_check(Movie *m, zeb_frame_state *fs);
// The chosen children of a sequence or parallel: choose_k when it is not 0
// and below the child count, else the child count.
uint32_t movie_chosen_count(const Movie *m);
// Pushes m's transform relative to the top entry (or absolute for
// MOVIE_ABSOLUTE); pair with transform_pop.
void transform_push_movie(const Movie *m);

// The work of one type inside the entry points, run with the movie's own
// transform on top of the stack. start runs after the common start steps
// (placements, clocks, cargo); update runs after the motion step and does its
// own time check when the type has one. A slot that is none does nothing.
struct MovieTypeOps {
    void (*start)(Movie *m, zeb_frame_state *fs);
    void (*update)(Movie *m, zeb_frame_state *fs);
    void (*draw)(Movie *m, SurfaceEntry *target);
    // Extra work of movie_stop for the type (for example silencing a sound),
    // run after MOVIE_DONE is set; may be none.
    void (*stop)(Movie *m);
};

// The ops of a type (never none for MOVIE_REF..MOVIE_WAIT).
const MovieTypeOps *movie_type_ops(MovieType type);
// Replaces the ops of a type (copied); none restores the player's own.
void movie_set_type_ops(MovieType type, const MovieTypeOps *ops);

// Installs the player and the report queue in the main loop's player calls.
// Call once at start-up (and after the test harness resets the calls).
void movie_player_install(void);
