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

#include "zeb_movie_types.h"

namespace {

void set_flag(Movie *m, uint32_t flag, int64_t on)
{
    if (on) m->flags |= flag;
    else m->flags &= ~flag;
}

void set_text(char **field, MovieAttrValue *v)
{
    zeb_free(*field);
    *field = v->text;
    v->text = nullptr;
}

void set_movie(Movie **field, MovieAttrValue *v)
{
    movie_tree_free(*field);
    *field = v->movie;
    v->movie = nullptr;
}

// Rounds a random-range bound to whole milliseconds, halves upward.
int32_t round_ms(float x)
{
    double r = std::floor(double(x) + 0.5);
    if (!(r == r)) return 0;
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

void add_placement(Movie *m, uint32_t target, const MovieAttrValue *v)
{
    Placement pl{};
    pl.target = target & 15;
    pl.dist = v->dist & 15;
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

void set_pos(Movie *m, const MovieAttrValue *v)
{
    if (v->form == VALUE_RANDOM) return add_placement(m, PLACE_POS, v);
    m->body.pos = m->body.cur_pos = point(v);
}

void add_segments(Movie *m, MovieAttrValue *v)
{
    zeb_array *seg = &m->tween_bezier.segments;
    const Vec2 *pts = static_cast<const Vec2 *>(v->points.items);
    // Three points per segment; one or two left over cannot form a segment.
    for (uint32_t i = 0; i + 3 <= v->points.count; i += 3) {
        BezierSegment s{pts[i], pts[i + 1], pts[i + 2]};
        array_push_copy(seg, &s, sizeof s);
    }
}

float clamp_scale(float x)
{
    if (x < -MOVIE_PRE_SCALE_MAX) return -MOVIE_PRE_SCALE_MAX;
    if (!(x <= MOVIE_PRE_SCALE_MAX)) return MOVIE_PRE_SCALE_MAX;  // NaN too
    return x;
}

uint32_t fork_copies(int64_t n)
{
    return n < 0 ? 0 : n > int64_t(MOVIE_FORK_COUNT_MAX) ? MOVIE_FORK_COUNT_MAX : uint32_t(n);
}

uint32_t i32(int64_t x) { return uint32_t(uint64_t(x)); }
uint16_t i16(int64_t x) { return uint16_t(uint64_t(x)); }

}  // namespace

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

void movie_attr_value_free(MovieAttrValue *v)
{
    zeb_free(v->text);
    v->text = nullptr;
    movie_tree_free(v->movie);
    v->movie = nullptr;
    array_free_storage(&v->points);
}

void movie_apply_attr(Movie *m, MovieAttrValue *v)
{
    const MovieType t = m->type;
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
    case ATTR_Z: m->z = int16_t(i16(v->i)); break;
    case ATTR_DUR:
        if (rnd) add_placement(m, PLACE_DUR, v);
        else m->duration = i32(v->i);
        break;
    case ATTR_ABSOLUTE: set_flag(m, MOVIE_ABSOLUTE, v->i); break;
    case ATTR_MONADIC: set_flag(m, MOVIE_MONADIC, v->i); break;
    case ATTR_ONLY_ONE: set_flag(m, MOVIE_MONADIC, 1); break;
    case ATTR_USE_ACTION_CLOCK: set_flag(m, MOVIE_ACTION_CLOCK, v->i); break;
    case ATTR_FROM:
        if (t == MOVIE_TWEEN_ALPHA) {
            if (rnd) add_placement(m, PLACE_FROM_VALUE, v);
            else m->tween_alpha.from = m->alpha = v->f[0];
        } else if (t == MOVIE_TWEEN_COLOR) {
            if (rnd) add_placement(m, PLACE_FROM_COLOR, v);
            else m->tween_color.from = m->tween_color.cur_color = v->u[0];
        } else {
            set_pos(m, v);
        }
        break;
    case ATTR_TO:
        if (t == MOVIE_TWEEN_ALPHA) {
            if (rnd) add_placement(m, PLACE_TO_VALUE, v);
            else m->tween_alpha.to = v->f[0];
        } else if (t == MOVIE_TWEEN_COLOR) {
            if (rnd) add_placement(m, PLACE_TO_COLOR, v);
            else m->tween_color.to = v->u[0];
        } else if (t == MOVIE_TWEEN_LINEAR) {
            if (rnd) add_placement(m, PLACE_TO_POS, v);
            else m->tween_linear.to = point(v);
        }
        break;
    case ATTR_COLOR:
        if (rnd) add_placement(m, PLACE_COLOR, v);
        else if (t == MOVIE_FILL_RECT) m->fill_rect.color = v->u[0];
        else if (t == MOVIE_GLYPH_SET) m->glyph_set.color = v->u[0];
        break;
    case ATTR_T0:
        if (rnd) add_placement(m, PLACE_T0, v);
        else m->tween_bezier.t0 = v->f[0];
        break;
    case ATTR_START_OFFSET:
        if (rnd) add_placement(m, PLACE_START_OFFSET, v);
        else m->music.start_offset = i32(v->i);
        break;
    case ATTR_LOOP:
        if (t == MOVIE_PARALLEL) m->parallel.loop = i16(v->i);
        else if (t == MOVIE_SEQUENCE) m->sequence.loop = i16(v->i);
        else if (t == MOVIE_SOUND) m->sound.loop = i16(v->i);
        break;
    case ATTR_SHUFFLE:
        if (t == MOVIE_PARALLEL) m->parallel.shuffle = uint32_t(v->i);
        else m->sequence.shuffle = uint32_t(v->i);
        break;
    case ATTR_CHOOSE_K:
        if (t == MOVIE_PARALLEL) m->parallel.choose_k = i32(v->i);
        else m->sequence.choose_k = i32(v->i);
        break;
    case ATTR_COUNT: m->fork.copies = fork_copies(v->i); break;
    case ATTR_RECT:
        if (t == MOVIE_MOUSE_ACTION) m->mouse_action.rect = point(v);
        else if (t == MOVIE_FILL_RECT) m->fill_rect.rect = point(v);
        else if (t == MOVIE_DISPLAY_TEXT) m->display_text.rect = point(v);
        break;
    case ATTR_TOP_LEFT:
        if (t == MOVIE_MOUSE_ACTION) m->mouse_action.top_left = uint32_t(v->i);
        else if (t == MOVIE_DISPLAY) m->display.top_left = uint32_t(v->i);
        else if (t == MOVIE_FILL_RECT) m->fill_rect.top_left = uint32_t(v->i) & 1;
        break;
    case ATTR_AUTO_TOGGLE: m->mouse_action.auto_toggle = uint32_t(v->i); break;
    case ATTR_F:
        if (t == MOVIE_DISPLAY) set_text(&m->display.file, v);
        else if (t == MOVIE_SOUND) set_text(&m->sound.file, v);
        else if (t == MOVIE_MUSIC) set_text(&m->music.file, v);
        break;
    case ATTR_SALPHA:  // a fill-rect accepts it and ignores it
        if (t == MOVIE_DISPLAY) m->display.salpha = uint32_t(v->i);
        break;
    case ATTR_PRE_ROTATE: m->display.pre_rotate = v->f[0]; break;
    case ATTR_PRE_SCALE: m->display.pre_scale = Vec2{clamp_scale(v->f[0]), clamp_scale(v->f[1])}; break;
    case ATTR_BLEND_ADDITIVE:
    case ATTR_BLEND_MULTIPLY:
    case ATTR_BLEND_DODGE: {
        uint32_t bit = v->attr == ATTR_BLEND_ADDITIVE ? BLEND_ADDITIVE
                       : v->attr == ATTR_BLEND_MULTIPLY ? BLEND_MULTIPLY : BLEND_DODGE;
        if (t == MOVIE_DISPLAY) m->display.blend = uint8_t(m->display.blend | bit);
        else if (t == MOVIE_FILL_RECT) m->fill_rect.blend = (m->fill_rect.blend | bit) & 31;
        break;
    }
    case ATTR_FILL: m->fill_rect.fill = uint32_t(v->i) & 1; break;
    case ATTR_CMD:
        if (t == MOVIE_REPORT) set_text(&m->report.cmd, v);
        else set_text(&m->wait.cmd, v);
        break;
    case ATTR_G0_CONTINUOUS: m->tween_bezier.g0_continuous = uint32_t(v->i); break;
    case ATTR_G1_CONTINUOUS: m->tween_bezier.g1_continuous = uint32_t(v->i); break;
    case ATTR_C0_CONTINUOUS: m->tween_bezier.c0_continuous = uint32_t(v->i); break;
    case ATTR_C1_CONTINUOUS: m->tween_bezier.c1_continuous = uint32_t(v->i); break;
    case ATTR_CONTROL_POINTS: add_segments(m, v); break;
    case ATTR_GLYPH_WIDTH: m->glyph_set.glyph_width = v->f[0]; break;
    case ATTR_LINE_HEIGHT: m->glyph_set.line_height = v->f[0]; break;
    case ATTR_FOLD_CASE: m->glyph_set.fold_case = uint32_t(v->i) & 1; break;
    case ATTR_USE_GFX: m->glyph_set.use_gfx = uint32_t(v->i) & 1; break;
    case ATTR_GLYPH: {
        zeb_array *g = &m->glyph_set.glyphs;
        if (v->glyph < g->count) {
            Movie **slot = static_cast<Movie **>(g->items) + v->glyph;
            set_movie(slot, v);
        }
        break;
    }
    case ATTR_TEXT:
        set_text(&m->display_text.text, v);
        m->display_text.text_len = v->len;
        break;
    case ATTR_GLYPHS_PER_SECOND: m->display_text.glyphs_per_second = v->f[0]; break;
    case ATTR_WRAP: m->display_text.wrap = uint32_t(v->i) & 1; break;
    case ATTR_EDITABLE: m->display_text.editable = uint32_t(v->i) & 1; break;
    case ATTR_ALIGN_LEFT: m->display_text.align_left = uint32_t(v->i) & 1; break;
    case ATTR_ALIGN_RIGHT: m->display_text.align_right = uint32_t(v->i) & 1; break;
    case ATTR_VALIGN_TOP: m->display_text.valign_top = uint32_t(v->i) & 1; break;
    case ATTR_VALIGN_BOTTOM: m->display_text.valign_bottom = uint32_t(v->i) & 1; break;
    case ATTR_ALIGN_CENTER:
        m->display_text.align_left = 0;
        m->display_text.align_right = 0;
        break;
    case ATTR_VALIGN_CENTER:
        m->display_text.valign_top = 0;
        m->display_text.valign_bottom = 0;
        break;
    case ATTR_CURSOR: set_movie(&m->display_text.cursor, v); break;
    case ATTR_CHANNEL: m->sound.channel = int8_t(uint8_t(uint64_t(v->i))); break;
    case ATTR_VOLUME:
        if (t == MOVIE_SOUND) m->sound.volume = v->f[0];
        else m->music.volume = v->f[0];
        break;
    case ATTR_COALESCE: m->sound.coalesce = i32(v->i); break;
    case ATTR_FADE_IN: m->music.fade_in = i32(v->i); break;
    case ATTR_FADE_OUT: m->music.fade_out = i32(v->i); break;
    case ATTR_CYCLES: m->music.cycles = int16_t(i16(v->i)); break;
    default: break;
    }
    movie_attr_value_free(v);
}

void movie_attach_cargo(Movie *m)
{
    switch (m->type) {
    case MOVIE_PARALLEL: case MOVIE_SEQUENCE: case MOVIE_MOUSE_ACTION: case MOVIE_TWEEN_LINEAR:
    case MOVIE_TWEEN_BEZIER: case MOVIE_TWEEN_ALPHA: case MOVIE_TWEEN_COLOR: break;
    default: return;
    }
    zeb_array *children = movie_children(m);
    Movie **slot = movie_cargo_slot(m);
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

void push_list(zeb_array *stack, zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) {
        if (Movie *c = static_cast<Movie *>(array_get(list, i))) array_push(stack, c);
    }
    array_free_storage(list);
}

}  // namespace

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
    m->tween_linear.to = Vec2{x1, y1};
    return m;
}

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
    Movie *m = movie_new(MOVIE_REF);
    m->name = str_dup(name);
    m->ref.target = target;
    return m;
}

Movie *movie_make_owning_ref(const char *name, Movie *target)
{
    Movie *m = movie_make_ref(name, target);
    m->ref.owns_target = 1;
    return m;
}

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
        if (e && !e->ref.target && e->name && name && std::strcmp(e->name, name) == 0) {
            e->ref.target = v;
            return;
        }
    }
    array_push(entries, movie_make_owning_ref(name, v));
}
