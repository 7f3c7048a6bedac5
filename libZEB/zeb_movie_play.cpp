// The movie player: transforms, the four entry points, references and cargo,
// the time check, lists and the per-type table. Group and tween work is in
// zeb_movie_groups.cpp, mouse actions and reports in zeb_mouse.cpp.
#include "zeb_movie_play.h"

#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_mouse.h"
#include "zeb_movie_type_work.h"
#include "zeb_movie_types.h"
#include "zeb_surface.h"

// Drives movie trees through start, update, draw and stop, using a stack of Transform records.
// Each entry point pushes the movie's record before its type's work and pops it after, so children
// read their parent's position, opacity, depth, colour override and cargo scope from
// transform_top. The per-type work comes from a table copied lazily from movie_type_info, and any
// type's entry can be replaced. References are bound at start by searching the cargo scopes on the
// stack from the top down, then the loaded movies. At stop, owned instances are parked back in a
// free cargo entry or freed. List helpers, pruning against the view and the forked-instance queue
// build on these entry points.
zeb_array transform_stack = {0, 0, 16, nullptr};
// Holds the instances fork movies create until movie_list_take_forked moves them into an owner's
// list and clears it.
static zeb_array forked = {0, 0, 16, nullptr};

// ---------------------------------------------------------------------------
// Transforms

static void ensure_identity(void)
{
    // Called first by the entry points, so transform_top and transform_push_movie always find a
    // parent entry to read.
    if (transform_stack.count) return;
    Transform t = {0, 0, 1.0f, 0, nullptr, 0, 0};
    array_push_copy(&transform_stack, &t, sizeof t);
}

Transform *transform_top(void)
{
    ensure_identity();
    return array_item<Transform>(&transform_stack, transform_stack.count - 1);
}

void transform_push_absolute(const Transform *t)
{
    array_push_copy(&transform_stack, t, sizeof *t);
}

void transform_pop(void)
{
    // Popping an empty stack is ignored, so count cannot wrap below zero.
    if (transform_stack.count) transform_stack.count--;
}

void transform_stack_reset(void)
{
    array_free_storage(&transform_stack);
    // step is set again after array_init, so the stack keeps growing in steps of 16 as in its
    // definition above.
    array_init(&transform_stack);
    transform_stack.step = 16;
}

static int16_t clamp_depth(int32_t z)
{
    // Keeps a summed depth inside int16_t; a parent z of 30000 plus a movie z of 5000 gives 35000,
    // which becomes 32766.
    if (z < -32767) return -32767;
    if (z > 32766) return 32766;
    return int16_t(z);
}

void transform_push_movie(const Movie *m)
{
    // The parent is copied by value before the push because array_push_copy may move the stack's
    // storage and leave a pointer into it dangling.
    Transform top = *transform_top();
    Transform t;
    t.scope = movie_cargo(m);
    // An absolute movie ignores the parent's position, depth, opacity and colour override; the
    // scope is taken from its own cargo in both branches.
    if (m->flags & MOVIE_ABSOLUTE) {
        t.x = m->body.cur_pos.x;
        t.y = m->body.cur_pos.y;
        t.alpha = m->alpha;
        t.z = m->z;
        t.colour = 0;
        t.colour_set = 0;
    } else {
        t.x = top.x + m->body.cur_pos.x;
        t.y = top.y + m->body.cur_pos.y;
        t.z = clamp_depth(int32_t(top.z) + int32_t(m->z));
        // A fade above is inherited by a movie without an opacity of its own;
        // a movie with one keeps it (opacities do not multiply).
        if (float_same(top.alpha, 1.0f)) t.alpha = m->alpha;
        else if (float_same(m->alpha, 1.0f)) t.alpha = m->alpha * top.alpha;
        else t.alpha = m->alpha;
        // With a parent alpha of 0.5, a movie at alpha 1 gets 0.5 and a movie at 0.8 keeps 0.8;
        // the colour override passes down unchanged and is 0 when unset.
        t.colour = top.colour_set ? top.colour : 0;
        t.colour_set = top.colour_set;
    }
    array_push_copy(&transform_stack, &t, sizeof t);
}

// ---------------------------------------------------------------------------
// Work shared by several types, and the per-type table the media modules may
// change

void delay_like_update(Movie *m, zeb_frame_state *fs)
{
    // Used as update by types that only wait out their duration; the time check stops them once it
    // is reached.
    movie_time_check(m, fs);
}

void end_at_once(Movie *m, zeb_frame_state *)
{
    // Types whose work ends at start set MOVIE_DONE at once, so update and draw skip them from
    // then on.
    m->flags |= MOVIE_DONE;
}

void display_draw(Movie *m, SurfaceEntry *target)
{
    // movie_draw has already pushed this movie's own transform, so the top entry holds its summed
    // position, depth and alpha.
    const Transform *t = transform_top();
    draw_movie_display(m, target, t->x, t->y, t->z, t->alpha);
}

void fill_rect_draw(Movie *m, SurfaceEntry *target)
{
    const Transform *t = transform_top();
    draw_movie_fill_rect(m, target, t->x, t->y, t->z, t->alpha, t->colour_set != 0, t->colour);
}

// Returned for a type number outside the table, so callers can test each slot for none without a
// range check of their own.
static constexpr MovieTypeOps NO_OPS = {nullptr, nullptr, nullptr, nullptr};

static MovieTypeOps type_ops[MOVIE_MAX_TYPES];
static bool type_ops_ready = false;

static void type_ops_init(void)
{
    for (uint32_t t = 0; t < MOVIE_MAX_TYPES; t++) type_ops[t] = movie_type_info(t)->play;
    type_ops_ready = true;
}

const MovieTypeOps *movie_type_ops(MovieType type)
{
    // Lookup and replacement both initialise first, so a replacement made before any lookup is not
    // overwritten by a later init.
    if (!type_ops_ready) type_ops_init();
    if (type >= MOVIE_MAX_TYPES) return &NO_OPS;
    return &type_ops[type];
}

void movie_set_type_ops(MovieType type, const MovieTypeOps *ops)
{
    if (!type_ops_ready) type_ops_init();
    if (type >= MOVIE_MAX_TYPES) return;
    // A null ops pointer restores the type's default from movie_type_info.
    type_ops[type] = ops ? *ops : movie_type_info(type)->play;
}

// ---------------------------------------------------------------------------
// References and cargo

// Searches the scopes from the top entry down; the first cargo entry found.
static Movie *scope_find(const char *name, bool free_only)
{
    // Counts down from the top entry, so the innermost enclosing cargo is searched first; entries
    // without a scope, such as the identity entry, are skipped.
    for (uint32_t i = transform_stack.count; i-- > 0;) {
        Movie *scope = array_item<Transform>(&transform_stack, i)->scope;
        if (!scope) continue;
        Movie *e = free_only ? cargo_find_free(scope, name) : cargo_find(scope, name);
        if (e) return e;
    }
    return nullptr;
}

static Movie *loaded_instance(const char *name)
{
    // Null when there is no name, no find_movie hook or no movie of that name; otherwise a fresh
    // instance of the found movie.
    Movie *found = name && game_methods->find_movie ? game_methods->find_movie(name) : nullptr;
    return found ? movie_instantiate(found) : nullptr;
}

static void drop_target(Movie *r)
{
    if (r->ref.target) movie_free(r->ref.target);
    r->ref.target = nullptr;
}

// Binds r at start. Returns the movie the start goes on with (r's target), or
// none when the start ends here.
static Movie *ref_bind(Movie *r)
{
    Movie *entry = scope_find(r->name, false);
    // A reference entry holding a parked instance hands it over: r takes and owns it, and the
    // entry is emptied, so no other reference can take the same instance until it is parked again.
    // The start goes on only when that instance has finished; one still running keeps its state
    // and is not restarted.
    if (entry && entry->type == MOVIE_REF && entry->ref.target) {
        drop_target(r);
        r->ref.target = entry->ref.target;
        entry->ref.target = nullptr;
        r->ref.owns_target = 1;
        // A parked instance still running goes on unchanged.
        return (r->ref.target->flags & MOVIE_DONE) ? r->ref.target : nullptr;
    }
    // A cargo entry without a parked instance gives r a new owned instance, which stop will park
    // in a free entry of that name. Without any cargo entry, r keeps a target it already has, or
    // gets an unowned fresh instance that stop descends into instead of parking.
    if (entry) {
        drop_target(r);
        r->ref.target = loaded_instance(r->name);
        r->ref.owns_target = 1;
    } else if (!r->ref.target) {
        r->ref.target = loaded_instance(r->name);
        r->ref.owns_target = 0;
    }
    if (!r->ref.target) {
        // Nothing of that name anywhere: nothing to play.
        zeb_warn("reference $%s found nothing", r->name ? r->name : "");
        // Marking r done makes update, draw and movie_is_done treat the reference as finished.
        r->flags |= MOVIE_DONE;
    }
    return r->ref.target;
}

// Hands an instance that came through a cargo scope back to the first free
// entry of its name, or frees it.
static void ref_give_back(Movie *r)
{
    Movie *inst = r->ref.target;
    r->ref.target = nullptr;
    // The instance's own name is tried first, then the reference's. cargo_find_free is used, so an
    // entry already holding an instance is passed over.
    const char *name = inst->name ? inst->name : r->name;
    Movie *entry = scope_find(name, true);
    // The instance is parked only in a reference entry; otherwise it is freed, so in both cases r
    // no longer holds it after this call.
    if (entry && entry->type == MOVIE_REF) entry->ref.target = inst;
    else movie_free(inst);
}

// ---------------------------------------------------------------------------
// Entry points

void movie_start(Movie *m, zeb_frame_state *fs)
{
    if (!m) return;
    ensure_identity();
    for (;;) {
        // A pending skip swallows this start entirely. For a reference, this means it is left
        // unbound.
        if (m->skip_count > 0) {
            m->skip_count--;
            return;
        }
        // Each reference in a chain is bound in turn and the loop repeats on its target. It ends
        // at the first non-reference movie, or returns where binding yields none.
        if (m->type != MOVIE_REF) break;
        m->flags &= ~MOVIE_DONE;
        m = ref_bind(m);
        if (!m) return;
    }
    placements_apply(m);
    // Current motion is reset from the stored position and velocity, and origin_time is stamped
    // for movie_time_check; done and overshoot are cleared for a replay.
    m->body.cur_vel = m->body.vel;
    m->body.cur_pos = m->body.pos;
    m->body.origin_time = fs->time;
    m->flags &= ~MOVIE_DONE;
    m->overshoot = 0;
    // Pushed before the cargo instances start, so they inherit this movie's position and find its
    // cargo as their innermost scope.
    transform_push_movie(m);
    if (Movie *cargo = movie_cargo(m)) {
        zeb_array *entries = &cargo->cargo.children;
        for (uint32_t i = 0; i < entries->count; i++) {
            Movie *e = static_cast<Movie *>(array_get(entries, i));
            // Only reference entries holding a parked instance are started here, and the instance
            // stays parked in its entry.
            if (e && e->type == MOVIE_REF && e->ref.target) movie_start(e->ref.target, fs);
        }
    }
    const MovieTypeOps *ops = movie_type_ops(m->type);
    if (ops->start) ops->start(m, fs);
    transform_pop();
}

void movie_update(Movie *m, zeb_frame_state *fs)
{
    if (!m || (m->flags & MOVIE_DONE)) return;
    ensure_identity();
    // A reference has no motion or transform of its own; its target is updated directly under the
    // caller's transform.
    if (m->type == MOVIE_REF) {
        movie_update(m->ref.target, fs);
        return;
    }
    // A movie flagged for the action clock reads action_clock instead of the frame state passed
    // in, and passes that clock on to its children.
    if (m->flags & MOVIE_ACTION_CLOCK) fs = &action_clock;
    // Motion is advanced before the push, so the pushed transform carries this frame's position.
    body_update(&m->body, fs->time);
    transform_push_movie(m);
    const MovieTypeOps *ops = movie_type_ops(m->type);
    if (ops->update) ops->update(m, fs);
    transform_pop();
}

void movie_draw(Movie *m, SurfaceEntry *target)
{
    if (!m || (m->flags & MOVIE_DONE)) return;
    ensure_identity();
    if (m->type == MOVIE_REF) {
        movie_draw(m->ref.target, target);
        return;
    }
    transform_push_movie(m);
    const MovieTypeOps *ops = movie_type_ops(m->type);
    if (ops->draw) ops->draw(m, target);
    transform_pop();
}

void movie_stop(Movie *m)
{
    // Iterative down the chain of references and boxes; recursive over lists.
    while (m) {
        m->flags |= MOVIE_DONE;
        if (const MovieTypeOps *ops = movie_type_ops(m->type); ops->stop) ops->stop(m);
        if (m->type == MOVIE_REF) {
            // An owned target is handed back for reuse and not stopped further; a target that is
            // not owned is stopped in the next pass of the loop.
            if (m->ref.owns_target && m->ref.target) {
                ref_give_back(m);
                return;
            }
            m = m->ref.target;
            continue;
        }
        if (zeb_array *children = movie_children(m)) {
            for (uint32_t i = 0; i < children->count; i++) {
                Movie *c = static_cast<Movie *>(array_get(children, i));
                // Slots still holding templates were never started.
                if (c && (c->flags & MOVIE_INSTANCE)) movie_stop(c);
            }
        }
        // A box that does not borrow its child continues down to it; a borrowed child is not
        // stopped here.
        if (m->type == MOVIE_BOX && !m->box.borrowed) {
            m = m->box.child;
            continue;
        }
        return;
    }
}

void movie_draw_at(Movie *m, SurfaceEntry *target, float x, float y)
{
    if (!m) return;
    const Transform *top = transform_top();
    // x and y are used directly as an absolute position. The parent's alpha is kept, the movie's
    // depth is added to the parent's and the colour override is cleared; movie_draw then pushes
    // the movie's own transform on top.
    Transform t = {x, y, top->alpha, int16_t(m->z + top->z), movie_cargo(m), 0, 0};
    transform_push_absolute(&t);
    movie_draw(m, target);
    transform_pop();
}

bool movie_is_done(const Movie *m)
{
    if (!m) return true;
    // A reference without a target counts as done, so an unbound reference never holds up a caller
    // waiting on it.
    if (m->type == MOVIE_REF) return !m->ref.target || movie_is_done(m->ref.target);
    return (m->flags & MOVIE_DONE) != 0;
}

uint32_t movie_overshoot(const Movie *m)
{
    if (!m) return 0;
    if (m->type == MOVIE_REF) return m->ref.target ? movie_overshoot(m->ref.target) : 0;
    return m->overshoot;
}

bool movie_is_endless(const Movie *m)
{
    // A null movie, or a type without an endless callback, answers false.
    const auto endless = m ? movie_type_info(m->type)->endless : nullptr;
    return endless && endless(m);
}

static bool child_endless(const Movie *m, uint32_t i)
{
    const Movie *c = static_cast<const Movie *>(array_get(movie_children(m), i));
    return c && movie_is_endless(c);
}

bool ref_is_endless(const Movie *m)
{
    // An owned reference whose instance has been handed back has nothing left that could run.
    if (m->ref.owns_target && !m->ref.target) return false;
    return m->ref.target && movie_is_endless(m->ref.target);
}

bool box_is_endless(const Movie *m)
{
    // A box with a duration ends when that runs out, so only a box without one and with an endless
    // child qualifies.
    return m->duration == 0 && m->box.child && movie_is_endless(m->box.child);
}

// A sequence with an endless child, a parallel of endless children, or
// either looping forever; never while a duration ends it.
bool group_is_endless(const Movie *m)
{
    const zeb_array *ch = movie_children(m);
    if (m->duration != 0 || !ch->count) return false;
    // A loop count of 0 means looping forever, which is endless by itself once there are children
    // and no duration.
    uint16_t loop = m->type == MOVIE_PARALLEL ? m->parallel.loop : m->sequence.loop;
    if (loop == 0) return true;
    uint32_t n = movie_chosen_count(m);
    // Only the chosen children are checked. A sequence is endless if any of them is, because it
    // never gets past that child; a parallel is endless only if all are.
    if (m->type == MOVIE_SEQUENCE) {
        for (uint32_t i = 0; i < n; i++)
            if (child_endless(m, i)) return true;
        return false;
    }
    for (uint32_t i = 0; i < n; i++)
        if (!child_endless(m, i)) return false;
    return true;
}

bool mouse_action_is_endless(const Movie *m)
{
    // A mouse action without a duration is endless as soon as one child is.
    if (m->duration != 0) return false;
    for (uint32_t i = 0; i < m->mouse_action.children.count; i++)
        if (child_endless(m, i)) return true;
    return false;
}

bool timeless_is_endless(const Movie *m)
{
    return m->duration == 0;
}

bool media_is_endless(const Movie *)
{
    // Media types are treated as never finishing by themselves.
    return true;
}

int movie_time_check(Movie *m, zeb_frame_state *fs)
{
    uint32_t origin = m->body.origin_time;
    // A frame time earlier than the start does nothing this frame.
    if (fs->time < origin) return 0;
    uint32_t el = fs->time - origin;
    // The frame of the start itself does no work, so types run from the next frame on.
    if (el == 0) return 0;
    // With origin 1000, duration 500 and time 1620, el is 620, overshoot becomes 120 and the movie
    // stops. A duration of 0 means no time limit.
    if (m->duration && el >= m->duration) {
        m->overshoot = el - m->duration;
        movie_stop(m);
        return 0;
    }
    return 1;
}

uint32_t movie_chosen_count(const Movie *m)
{
    const zeb_array *ch = movie_children(m);
    if (!ch) return 0;
    uint32_t k = m->type == MOVIE_SEQUENCE   ? m->sequence.choose_k
                 : m->type == MOVIE_PARALLEL ? m->parallel.choose_k
                                             : 0;
    // With 5 children, choose_k 3 gives 3, while choose_k 0 or 7 gives 5; other types always get
    // the child count.
    return (k && k < ch->count) ? k : ch->count;
}

// ---------------------------------------------------------------------------
// Convenience

zeb_frame_state *movie_clock_for(const Movie *m)
{
    return (m && (m->flags & MOVIE_ACTION_CLOCK)) ? &action_clock : &frame_clock;
}

Movie *movie_start_and_update(Movie *m, zeb_frame_state *fs)
{
    movie_start(m, fs);
    movie_update(m, fs);
    return m;
}

void movie_start_at(Movie *m, float x, float y, float vx, float vy)
{
    if (!m) return;
    m->body.pos = m->body.cur_pos = Vec2{x, y};
    m->body.vel = m->body.cur_vel = Vec2{vx, vy};
    movie_start(m, movie_clock_for(m));
}

Movie *movie_play_named(const char *name)
{
    Movie *m = movie_instantiate(require_movie(name));
    return movie_start_and_update(m, movie_clock_for(m));
}

Movie *movie_boxed_instance(Movie *m)
{
    Movie *box = movie_new(MOVIE_BOX);
    // Marked as an instance so movie_stop over a parent's children descends into it. It is not
    // borrowed, so stopping it reaches the child.
    box->flags |= MOVIE_INSTANCE;
    box->box.child = movie_instantiate(m);
    // Without a source movie, the box gets char_code 0.
    box->char_code = m ? m->char_code : 0;
    return box;
}

Movie *movie_boxed_instance_named(Movie *m, const char *name)
{
    Movie *box = movie_boxed_instance(m);
    box->name = str_dup(name);
    return box;
}

// ---------------------------------------------------------------------------
// Lists

static Movie *list_item(const zeb_array *list, uint32_t i)
{
    return static_cast<Movie *>(array_get(list, i));
}

void movie_list_start(zeb_array *list, zeb_frame_state *fs)
{
    // Null slots cost nothing here, because each entry point returns at once on none.
    for (uint32_t i = 0; i < list->count; i++) movie_start(list_item(list, i), fs);
}

void movie_list_update(zeb_array *list, zeb_frame_state *fs)
{
    for (uint32_t i = 0; i < list->count; i++) movie_update(list_item(list, i), fs);
}

void movie_list_draw(zeb_array *list, SurfaceEntry *target)
{
    for (uint32_t i = 0; i < list->count; i++) movie_draw(list_item(list, i), target);
}

void movie_list_stop(zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) movie_stop(list_item(list, i));
}

static bool rects_overlap(zeb_frect a, zeb_frect b)
{
    return a.x + a.w > b.x && b.x + b.w > a.x && a.y + a.h > b.y && b.y + b.h > a.y;
}

uint32_t movie_list_prune(zeb_array *list)
{
    // A view of (0, 0, 800, 600) gives a kept area of (-200, -150, 1200, 900), a quarter of the
    // view's size beyond each side.
    const zeb_frect v = ViewRect;
    const zeb_frect keep = {v.x - v.w / 4, v.y - v.h / 4, v.w * 1.5f, v.h * 1.5f};
    uint32_t freed = 0;
    for (uint32_t i = 0; i < list->count; i++) {
        Movie *m = list_item(list, i);
        if (!m) continue;
        // Items whose own clock has not yet passed their start are kept even when off view, so a
        // movie placed outside the view just now survives its first frame.
        if (!(movie_clock_for(m)->time > m->body.origin_time)) continue;
        const float r = m->body.radius;
        // Each item is tested as a square of side 2 * radius around its current position. For
        // radius 10 at x 1100, the square spans 1090 to 1110 and misses the kept area above, which
        // ends at x 1000.
        const zeb_frect sq = {m->body.cur_pos.x - r, m->body.cur_pos.y - r, 2 * r, 2 * r};
        if (!rects_overlap(sq, keep) || movie_is_done(m)) {
            movie_free(m);
            // Slots are nulled during the walk so the indices stay valid; the list is compacted
            // once at the end.
            array_set(list, i, nullptr);
            freed++;
        }
    }
    if (freed) array_compact(list);
    return freed;
}

zeb_array *forked_movies(void)
{
    return &forked;
}

uint32_t movie_list_take_forked(zeb_array *owner)
{
    uint32_t freed = 0;
    for (uint32_t i = 0; i < forked.count; i++) {
        Movie *m = list_item(&forked, i);
        if (!m) continue;
        // The cap is checked against the owner's size as it grows in this loop; copies beyond it
        // are freed and counted.
        if (owner->count < MOVIE_FORKED_MAX) {
            array_push(owner, m);
        } else {
            movie_free(m);
            freed++;
        }
    }
    // Clearing also drops the moved pointers, so the owner now holds them alone.
    array_clear(&forked);
    if (freed) zeb_warn("fork: %u forked copies dropped, %u are playing already", freed, MOVIE_FORKED_MAX);
    return freed;
}

// ---------------------------------------------------------------------------
// Installation

static zeb_array *reports_list(void)
{
    return &pending_reports;
}

void movie_player_install(void)
{
    // Fills the hooks the main loop uses to reach the player; reports_list gives pending_reports
    // the function form that the reports hook takes.
    player_calls.movie_start = movie_start;
    player_calls.movie_update = movie_update;
    player_calls.movie_draw = movie_draw;
    player_calls.movie_free = movie_free;
    player_calls.reports = reports_list;
    player_calls.reports_clear = pending_reports_clear;
}
