// zeb_movie_build: what each construct of the movie language builds.
//
// Attributes are applied in source order to the movie made for the body, so
// a later attribute overwrites an earlier one in the same field, while random
// placements, blend bits and curve segments accumulate. Also here: freeing a
// parsed tree, the constructors game code uses, and cargo_set.
#include "zeb_movie_lang.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zeb_movie_type_work.h"
#include "zeb_movie_types.h"

namespace {

// A non-zero value sets the bit and zero clears it, so a later attribute with value 0 undoes an
// earlier one in the same body.
void set_flag(Movie *m, uint32_t flag, int64_t on)
{
    if (on) m->flags |= flag;
    else m->flags &= ~flag;
}

// Frees the field's previous text and takes over v->text. Nulling it stops movie_attr_value_free,
// which movie_apply_attr calls after every attribute, from freeing the string the movie now owns.
void set_text(char **field, MovieAttrValue *v)
{
    zeb_free(*field);
    *field = v->text;
    v->text = nullptr;
}

// The same hand-over for a movie-valued attribute. The tree already in the field is freed with
// movie_tree_free, so a repeated attribute (a second glyph for one code, a second cursor) replaces
// the first instead of leaking it.
void set_movie(Movie **field, MovieAttrValue *v)
{
    movie_tree_free(*field);
    *field = v->movie;
    v->movie = nullptr;
}

// Rounds a random-range bound to whole milliseconds, halves upward.
int32_t round_ms(float x)
{
    // floor(x + 0.5) rounds halves toward +infinity: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
    double r = std::floor(double(x) + 0.5);
    // r == r is false only for NaN, which becomes 0. The next two lines clamp because converting
    // an out-of-range double to int32_t is undefined, so 1e10 gives INT32_MAX.
    if (!(r == r)) return 0;
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

void add_placement(Movie *m, uint32_t target, const MovieAttrValue *v)
{
    // Built zeroed on the stack; movie_add_placement appends a copy, so nothing of this local
    // outlives the call.
    Placement pl{};
    // target and dist are 4-bit fields, and the masks make the truncation explicit; every
    // PlacementTarget and PlacementDist value fits.
    pl.target = target & 15;
    pl.dist = v->dist & 15;
    // The target decides how the four parameters are read. Colour targets copy the raw 0xRRGGBBAA
    // words from u, PLACE_DUR and PLACE_START_OFFSET round the floats to milliseconds (99.6 to
    // 250.4 becomes 100 to 250), and the rest copy floats. All four slots are copied, whichever
    // ones dist uses.
    bool colour = target == PLACE_COLOR || target == PLACE_FROM_COLOR || target == PLACE_TO_COLOR;
    bool ms = target == PLACE_DUR || target == PLACE_START_OFFSET;
    for (int i = 0; i < 4; i++) {
        if (colour) pl.p[i].color = v->u[i];
        else if (ms) pl.p[i].ms = round_ms(v->f[i]);
        else pl.p[i].f = v->f[i];
    }
    movie_add_placement(m, &pl);
}

Vec2 point(const MovieAttrValue *v) { return Vec2{v->f[0], v->f[1]}; }

// Serves -pos and the -from of both moving tweens. A fixed point sets pos and cur_pos together, so
// the body already stands there before any motion update. A random value only adds a PLACE_POS
// placement and leaves both fields untouched.
void set_pos(Movie *m, const MovieAttrValue *v)
{
    if (v->form == VALUE_RANDOM) return add_placement(m, PLACE_POS, v);
    m->body.pos = m->body.cur_pos = point(v);
}

void add_segments(Movie *m, MovieAttrValue *v)
{
    zeb_array *seg = &m->tween_bezier.segments;
    // Segments are appended to those of earlier control-point attributes. With 7 points, segments
    // come from points 0-2 and 3-5, and at i = 6 the test 9 <= 7 ends the loop. Writing i + 3 <=
    // count avoids the unsigned wrap that count - 3 would give below 3 points.
    const Vec2 *pts = static_cast<const Vec2 *>(v->points.items);
    // Three points per segment; one or two left over cannot form a segment.
    for (uint32_t i = 0; i + 3 <= v->points.count; i += 3) {
        BezierSegment s{pts[i], pts[i + 1], pts[i + 2]};
        array_push_copy(seg, &s, sizeof s);
    }
}

// Limits a factor to [-16, 16]: 20 gives 16 and -20 gives -16. The upper test is negated so that
// NaN, which fails every comparison, lands on the upper limit.
float clamp_scale(float x)
{
    if (x < -MOVIE_PRE_SCALE_MAX) return -MOVIE_PRE_SCALE_MAX;
    if (!(x <= MOVIE_PRE_SCALE_MAX)) return MOVIE_PRE_SCALE_MAX;  // NaN too
    return x;
}

// -5 gives 0 and 5000 gives 1000. movie_attr_limit_problem reports exactly the values this
// changes.
uint32_t fork_copies(int64_t n)
{
    return n < 0 ? 0 : n > int64_t(MOVIE_FORK_COUNT_MAX) ? MOVIE_FORK_COUNT_MAX : uint32_t(n);
}

// Keep the low 32 or 16 bits in two's complement: i32(-1) is 0xFFFFFFFF, i16(70000) is 4464 and
// i16(-1) is 65535. Going through uint64_t makes the narrowing a well-defined modular conversion.
uint32_t i32(int64_t x) { return uint32_t(uint64_t(x)); }
uint16_t i16(int64_t x) { return uint16_t(uint64_t(x)); }

}  // namespace

// Writes a message into buf and returns 1 when fork_copies or clamp_scale would change the value,
// else 0. Because it runs the same tests, the report and the clamp agree. A NaN component counts
// too, since the clamped 16 compares unequal to NaN. Other attributes and forms never yield a
// problem.
int movie_attr_limit_problem(const MovieAttrValue *v, char *buf, size_t size)
{
    if (v->attr == ATTR_COUNT && v->form == VALUE_INT) {
        if (v->i < 0) {
            std::snprintf(buf, size, "-count %lld is below 0", static_cast<long long>(v->i));
            return 1;
        }
        if (v->i > int64_t(MOVIE_FORK_COUNT_MAX)) {
            std::snprintf(buf, size, "-count %lld is over the limit of %u", static_cast<long long>(v->i),
                          MOVIE_FORK_COUNT_MAX);
            return 1;
        }
    }
    if (v->attr == ATTR_PRE_SCALE && v->form == VALUE_POINT &&
        (clamp_scale(v->f[0]) != v->f[0] || clamp_scale(v->f[1]) != v->f[1])) {
        std::snprintf(buf, size, "-pre-scale (%g, %g) is over the limit of %g", double(v->f[0]),
                      double(v->f[1]), double(MOVIE_PRE_SCALE_MAX));
        return 1;
    }
    return 0;
}

// Releases whatever payload is still owned after an apply took its part. Fields that set_text or
// set_movie took were already set to none, so only unused text, trees and the points storage are
// freed here.
void movie_attr_value_free(MovieAttrValue *v)
{
    zeb_free(v->text);
    v->text = nullptr;
    movie_tree_free(v->movie);
    v->movie = nullptr;
    array_free_storage(&v->points);
}

// Attributes every type that takes them applies the same way; the rest is
// the type's (its apply function in the table of movie types).
void movie_apply_attr(Movie *m, MovieAttrValue *v)
{
    // These attributes are handled before the type's own apply is consulted, so no type can give
    // them another meaning.
    const bool rnd = v->form == VALUE_RANDOM;
    switch (v->attr) {
    case ATTR_POS:
        set_pos(m, v);
        break;
    case ATTR_VELOCITY:
        if (rnd) add_placement(m, PLACE_VEL, v);
        else m->body.vel = m->body.cur_vel = point(v);
        break;
    case ATTR_GRAVITY:
        if (rnd) add_placement(m, PLACE_GRAVITY, v);
        else m->body.gravity = point(v);
        break;
    case ATTR_MASS: m->body.mass = v->f[0]; break;
    // i16 followed by the signed cast wraps: 40000 becomes -25536.
    case ATTR_Z: m->z = int16_t(i16(v->i)); break;
    case ATTR_DUR:
        if (rnd) add_placement(m, PLACE_DUR, v);
        else m->duration = i32(v->i);
        break;
    case ATTR_ABSOLUTE: set_flag(m, MOVIE_ABSOLUTE, v->i); break;
    case ATTR_MONADIC: set_flag(m, MOVIE_MONADIC, v->i); break;
    // Unlike ATTR_MONADIC, this sets the monadic bit whatever its value.
    case ATTR_ONLY_ONE: set_flag(m, MOVIE_MONADIC, 1); break;
    case ATTR_USE_ACTION_CLOCK: set_flag(m, MOVIE_ACTION_CLOCK, v->i); break;
    default:
        // Types without an apply function ignore every remaining attribute.
        if (const auto apply = movie_type_info(m->type)->apply) apply(m, v);
        break;
    }
    // The value is freed after each attribute, whichever branch ran. An apply keeps a payload only
    // by nulling its field.
    movie_attr_value_free(v);
}

// ---------------------------------------------------------------------------
// The attributes of each type

namespace {

// Parallel and sequence name loop, shuffle and choose_k alike, so one template serves both. Other
// attributes are ignored.
template <typename Group>
void group_apply(Group &g, const MovieAttrValue *v)
{
    switch (v->attr) {
    case ATTR_LOOP: g.loop = i16(v->i); break;
    case ATTR_SHUFFLE: g.shuffle = uint32_t(v->i); break;
    case ATTR_CHOOSE_K: g.choose_k = i32(v->i); break;
    default: break;
    }
}

// Any attribute that is not a blend keyword maps to 0. The default branches of display_apply and
// fill_rect_apply then OR in nothing and so ignore it. Blend attributes accumulate: additive
// followed by multiply leaves both bits set.
uint32_t blend_bit(uint16_t attr)
{
    switch (attr) {
    case ATTR_BLEND_ADDITIVE: return BLEND_ADDITIVE;
    case ATTR_BLEND_MULTIPLY: return BLEND_MULTIPLY;
    case ATTR_BLEND_DODGE: return BLEND_DODGE;
    default: return 0;
    }
}

}  // namespace

void parallel_apply(Movie *m, MovieAttrValue *v)
{
    group_apply(m->parallel, v);
}

void sequence_apply(Movie *m, MovieAttrValue *v)
{
    group_apply(m->sequence, v);
}

void fork_apply(Movie *m, MovieAttrValue *v)
{
    if (v->attr == ATTR_COUNT) m->fork.copies = fork_copies(v->i);
}

void mouse_action_apply(Movie *m, MovieAttrValue *v)
{
    MovieMouseActionFields &a = m->mouse_action;
    switch (v->attr) {
    case ATTR_RECT: a.rect = point(v); break;
    case ATTR_TOP_LEFT: a.top_left = uint32_t(v->i); break;
    case ATTR_AUTO_TOGGLE: a.auto_toggle = uint32_t(v->i); break;
    default: break;
    }
}

void display_apply(Movie *m, MovieAttrValue *v)
{
    MovieDisplayFields &d = m->display;
    switch (v->attr) {
    case ATTR_F: set_text(&d.file, v); break;
    case ATTR_SALPHA: d.salpha = uint32_t(v->i); break;
    case ATTR_TOP_LEFT: d.top_left = uint32_t(v->i); break;
    case ATTR_PRE_ROTATE: d.pre_rotate = v->f[0]; break;
    // Each axis is clamped on its own: (20, 2) is stored as (16, 2).
    case ATTR_PRE_SCALE: d.pre_scale = Vec2{clamp_scale(v->f[0]), clamp_scale(v->f[1])}; break;
    default: d.blend = uint8_t(d.blend | blend_bit(v->attr)); break;
    }
}

void fill_rect_apply(Movie *m, MovieAttrValue *v)
{
    MovieFillRectFields &f = m->fill_rect;
    switch (v->attr) {
    case ATTR_RECT: f.rect = point(v); break;
    case ATTR_COLOR:
        if (v->form == VALUE_RANDOM) add_placement(m, PLACE_COLOR, v);
        else f.color = v->u[0];
        break;
    // One-bit fields keep only the low bit, so a value of 2 stores 0.
    case ATTR_TOP_LEFT: f.top_left = uint32_t(v->i) & 1; break;
    case ATTR_FILL: f.fill = uint32_t(v->i) & 1; break;
    case ATTR_SALPHA: break;  // accepted and ignored
    // blend is 5 bits wide, hence the mask 31.
    default: f.blend = (f.blend | blend_bit(v->attr)) & 31; break;
    }
}

void report_apply(Movie *m, MovieAttrValue *v)
{
    if (v->attr == ATTR_CMD) set_text(&m->report.cmd, v);
}

void wait_apply(Movie *m, MovieAttrValue *v)
{
    if (v->attr == ATTR_CMD) set_text(&m->wait.cmd, v);
}

void tween_linear_apply(Movie *m, MovieAttrValue *v)
{
    // -from sets the start (body.pos) through set_pos; -to is stored separately or becomes a
    // PLACE_TO_POS placement.
    if (v->attr == ATTR_FROM) {
        set_pos(m, v);
    } else if (v->attr == ATTR_TO) {
        if (v->form == VALUE_RANDOM) add_placement(m, PLACE_TO_POS, v);
        else m->tween_linear.to = point(v);
    }
}

void tween_bezier_apply(Movie *m, MovieAttrValue *v)
{
    MovieTweenBezierFields &b = m->tween_bezier;
    switch (v->attr) {
    case ATTR_FROM: set_pos(m, v); break;
    case ATTR_T0:
        if (v->form == VALUE_RANDOM) add_placement(m, PLACE_T0, v);
        else b.t0 = v->f[0];
        break;
    case ATTR_G0_CONTINUOUS: b.g0_continuous = uint32_t(v->i); break;
    case ATTR_G1_CONTINUOUS: b.g1_continuous = uint32_t(v->i); break;
    case ATTR_C0_CONTINUOUS: b.c0_continuous = uint32_t(v->i); break;
    case ATTR_C1_CONTINUOUS: b.c1_continuous = uint32_t(v->i); break;
    case ATTR_CONTROL_POINTS: add_segments(m, v); break;
    default: break;
    }
}

void tween_alpha_apply(Movie *m, MovieAttrValue *v)
{
    const bool rnd = v->form == VALUE_RANDOM;
    if (v->attr == ATTR_FROM) {
        // A fixed -from also writes m->alpha, so the movie's opacity starts at the tween's start
        // value instead of the default 1.0.
        if (rnd) add_placement(m, PLACE_FROM_VALUE, v);
        else m->tween_alpha.from = m->alpha = v->f[0];
    } else if (v->attr == ATTR_TO) {
        if (rnd) add_placement(m, PLACE_TO_VALUE, v);
        else m->tween_alpha.to = v->f[0];
    }
}

void tween_color_apply(Movie *m, MovieAttrValue *v)
{
    const bool rnd = v->form == VALUE_RANDOM;
    if (v->attr == ATTR_FROM) {
        // A fixed -from also sets cur_color, so the current colour starts at the start value
        // instead of the default 0xFFFFFFFF.
        if (rnd) add_placement(m, PLACE_FROM_COLOR, v);
        else m->tween_color.from = m->tween_color.cur_color = v->u[0];
    } else if (v->attr == ATTR_TO) {
        if (rnd) add_placement(m, PLACE_TO_COLOR, v);
        else m->tween_color.to = v->u[0];
    }
}

void glyph_set_apply(Movie *m, MovieAttrValue *v)
{
    MovieGlyphSetFields &g = m->glyph_set;
    switch (v->attr) {
    case ATTR_COLOR:
        if (v->form == VALUE_RANDOM) add_placement(m, PLACE_COLOR, v);
        else g.color = v->u[0];
        break;
    case ATTR_GLYPH_WIDTH: g.glyph_width = v->f[0]; break;
    case ATTR_LINE_HEIGHT: g.line_height = v->f[0]; break;
    case ATTR_FOLD_CASE: g.fold_case = uint32_t(v->i) & 1; break;
    case ATTR_USE_GFX: g.use_gfx = uint32_t(v->i) & 1; break;
    case ATTR_GLYPH:
        // Codes of 128 and above are skipped, and movie_apply_attr then frees the unused movie.
        // movie_glyph_slots creates the 128 empty slots on first use. A second glyph for the same
        // code frees the first.
        if (v->glyph < MOVIE_GLYPH_COUNT) set_movie(movie_glyph_slots(m) + v->glyph, v);
        break;
    default: break;
    }
}

void display_text_apply(Movie *m, MovieAttrValue *v)
{
    MovieDisplayTextFields &t = m->display_text;
    switch (v->attr) {
    case ATTR_RECT: t.rect = point(v); break;
    case ATTR_TEXT:
        set_text(&t.text, v);
        // The length comes from the parsed value rather than from scanning the text.
        t.text_len = v->len;
        break;
    case ATTR_GLYPHS_PER_SECOND: t.glyphs_per_second = v->f[0]; break;
    case ATTR_WRAP: t.wrap = uint32_t(v->i) & 1; break;
    case ATTR_EDITABLE: t.editable = uint32_t(v->i) & 1; break;
    case ATTR_ALIGN_LEFT: t.align_left = uint32_t(v->i) & 1; break;
    case ATTR_ALIGN_RIGHT: t.align_right = uint32_t(v->i) & 1; break;
    case ATTR_VALIGN_TOP: t.valign_top = uint32_t(v->i) & 1; break;
    case ATTR_VALIGN_BOTTOM: t.valign_bottom = uint32_t(v->i) & 1; break;
    // Centring is the state with neither side flag set, so it clears both. Since attributes apply
    // in order, center after left ends centred, while left after center ends left.
    case ATTR_ALIGN_CENTER:
        t.align_left = 0;
        t.align_right = 0;
        break;
    case ATTR_VALIGN_CENTER:
        t.valign_top = 0;
        t.valign_bottom = 0;
        break;
    case ATTR_CURSOR: set_movie(&t.cursor, v); break;
    default: break;
    }
}

void sound_apply(Movie *m, MovieAttrValue *v)
{
    MovieSoundFields &s = m->sound;
    switch (v->attr) {
    case ATTR_F: set_text(&s.file, v); break;
    case ATTR_LOOP: s.loop = i16(v->i); break;
    // Keeps the low 8 bits as signed: 255 and -1 both give -1, the any-channel default, and 300
    // gives 44.
    case ATTR_CHANNEL: s.channel = int8_t(uint8_t(uint64_t(v->i))); break;
    case ATTR_VOLUME: s.volume = v->f[0]; break;
    case ATTR_COALESCE: s.coalesce = i32(v->i); break;
    default: break;
    }
}

void music_apply(Movie *m, MovieAttrValue *v)
{
    MovieMusicFields &mu = m->music;
    switch (v->attr) {
    case ATTR_F: set_text(&mu.file, v); break;
    case ATTR_VOLUME: mu.volume = v->f[0]; break;
    case ATTR_FADE_IN: mu.fade_in = i32(v->i); break;
    case ATTR_FADE_OUT: mu.fade_out = i32(v->i); break;
    case ATTR_CYCLES: mu.cycles = int16_t(i16(v->i)); break;
    case ATTR_START_OFFSET:
        if (v->form == VALUE_RANDOM) add_placement(m, PLACE_START_OFFSET, v);
        else mu.start_offset = i32(v->i);
        break;
    default: break;
    }
}

// Moves MOVIE_CARGO children of a group or tween into the cargo field; a type lacking either a
// children array or a cargo slot returns at once. With children [A, C1, B, C2], C1 is parked, then
// freed when C2 replaces it, so C2 ends as the cargo. Emptied slots are set to none and
// array_compact runs once after the scan.
void movie_attach_cargo(Movie *m)
{
    // Groups and tweens: a box keeps a cargo child as its child, a fork as
    // one of its children.
    zeb_array *children = movie_children(m);
    Movie **slot = movie_cargo_slot(m);
    if (!children || !slot) return;
    bool found = false;
    for (uint32_t i = 0; i < children->count; i++) {
        Movie *c = static_cast<Movie *>(array_get(children, i));
        if (c && c->type == MOVIE_CARGO) {
            movie_tree_free(*slot);  // an earlier cargo child is dropped
            *slot = c;
            array_set(children, i, nullptr);
            found = true;
        }
    }
    if (found) array_compact(children);
}

// ---------------------------------------------------------------------------
// Freeing a parsed tree: an explicit stack of records still to free.

namespace {

// Pushes the non-empty entries onto the free stack, then releases the array's storage, because the
// record holding the array is freed right after.
void push_list(zeb_array *stack, zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) {
        if (Movie *c = static_cast<Movie *>(array_get(list, i))) array_push(stack, c);
    }
    array_free_storage(list);
}

}  // namespace

// Depth costs heap for the stack, not C++ stack. Each popped record first lets its type's
// free_parsed hook handle type-specific parts, which may push more records. Then its children and
// cargo are pushed, and finally its placements, name, doc and the record itself are freed.
void movie_tree_free(Movie *root)
{
    if (!root) return;
    zeb_array stack;
    array_init(&stack);
    array_push(&stack, root);
    while (stack.count) {
        Movie *m = static_cast<Movie *>(array_pop(&stack));
        if (const auto free_parsed = movie_type_info(m->type)->free_parsed) free_parsed(m, &stack);
        if (zeb_array *children = movie_children(m)) push_list(&stack, children);
        if (Movie *cargo = movie_cargo(m)) array_push(&stack, cargo);
        placement_list_free(m->placements);
        zeb_free(m->name);
        zeb_free(m->doc);
        zeb_free(m);
    }
    array_free_storage(&stack);
}

// ---------------------------------------------------------------------------
// Code-side constructors

namespace {

// Children arrive as variadic Movie pointers ending with a null pointer; without that terminator
// va_arg reads past the arguments. Children are stored as passed, not cloned. Only pos is set, so
// cur_pos stays 0.
Movie *make_group(MovieType type, float x, float y, uint32_t duration, va_list children)
{
    Movie *m = movie_new(type);
    m->flags |= MOVIE_INSTANCE;
    m->body.pos = Vec2{x, y};
    m->duration = duration;
    zeb_array *list = movie_children(m);
    while (Movie *c = va_arg(children, Movie *)) array_push(list, c);
    return m;
}

}  // namespace

Movie *movie_make_sequence(float x, float y, uint32_t duration, ...)
{
    va_list ap;
    va_start(ap, duration);
    Movie *m = make_group(MOVIE_SEQUENCE, x, y, duration, ap);
    va_end(ap);
    return m;
}

Movie *movie_make_parallel(float x, float y, uint32_t duration, ...)
{
    va_list ap;
    va_start(ap, duration);
    Movie *m = make_group(MOVIE_PARALLEL, x, y, duration, ap);
    va_end(ap);
    return m;
}

Movie *movie_make_tween_linear(float x0, float y0, float x1, float y1, uint32_t duration, ...)
{
    va_list ap;
    va_start(ap, duration);
    Movie *m = make_group(MOVIE_TWEEN_LINEAR, x0, y0, duration, ap);
    va_end(ap);
    // The start point is body.pos, set by make_group; only the end point is stored here.
    m->tween_linear.to = Vec2{x1, y1};
    return m;
}

// A non-zero owns leaves borrowed at 0, so the box owns its child; zero marks the child borrowed.
Movie *movie_make_box(int owns, Movie *child)
{
    Movie *m = movie_new(MOVIE_BOX);
    m->flags |= MOVIE_INSTANCE;
    m->box.child = child;
    m->box.borrowed = owns ? 0 : 1;
    return m;
}

Movie *movie_make_report(const char *cmd)
{
    Movie *m = movie_new(MOVIE_REPORT);
    m->flags |= MOVIE_INSTANCE;
    // Stores a copy of cmd, so the caller keeps its own string.
    m->report.cmd = str_dup(cmd);
    return m;
}

Movie *movie_make_delay(uint32_t duration)
{
    Movie *m = movie_new(MOVIE_DELAY);
    m->flags |= MOVIE_INSTANCE;
    m->duration = duration;
    return m;
}

Movie *movie_make_ref(const char *name, Movie *target)
{
    // Unlike the other constructors, this leaves MOVIE_INSTANCE clear. target may be none, which
    // leaves the reference for movie_resolve_refs to resolve.
    Movie *m = movie_new(MOVIE_REF);
    m->name = str_dup(name);
    m->ref.target = target;
    return m;
}

Movie *movie_make_owning_ref(const char *name, Movie *target)
{
    Movie *m = movie_make_ref(name, target);
    // With owns_target set, the target is freed when the reference ends in the player or when
    // movie_free frees the reference.
    m->ref.owns_target = 1;
    return m;
}

// Stores v in m's cargo under name, and does nothing without a MOVIE_CARGO cargo. An unnamed v
// takes the name. A v with another name is wrapped in an owning box carrying the name, so lookups
// find the box while v keeps its own name. The first entry of that name with no target is filled;
// otherwise a new owning reference is appended.
void cargo_set(Movie *m, const char *name, Movie *v)
{
    Movie *cargo = movie_cargo(m);
    if (!cargo || cargo->type != MOVIE_CARGO) return;
    if (v) {
        if (!v->name) {
            v->name = str_dup(name);
        } else if (str_compare(v->name, name) != 0) {
            v = movie_make_box(1, v);
            v->name = str_dup(name);
        }
    }
    zeb_array *entries = &cargo->cargo.children;
    for (uint32_t i = 0; i < entries->count; i++) {
        Movie *e = static_cast<Movie *>(array_get(entries, i));
        // Entries are read as references. A null name never matches and always appends, and an
        // entry that already holds a target is left alone, so setting one name twice appends a
        // second entry.
        if (e && !e->ref.target && e->name && name && std::strcmp(e->name, name) == 0) {
            e->ref.target = v;
            return;
        }
    }
    array_push(entries, movie_make_owning_ref(name, v));
}
