// The movie writer: layout, attribute order, default omission, value formats.
// What each type writes after the common attributes is its write function in
// the table of movie types.
#include "zeb_movie_export.h"

#include <cstring>
#include <initializer_list>

#include "zeb_movie_type_work.h"
#include "zeb_movie_types.h"

// While above 0 everything is written on one line.
static int export_oneline = 0;
// Type of the last top-level movie written (0 before the first).
static uint32_t export_last_type = 0;
// Nesting of movie_export calls; 0 outside the writer.
static int export_depth = 0;

void movie_export_reset(void)
{
    // Both the one-line counter and the last top-level type go back to their starting values. With
    // the last type at 0, the next short top-level movie gets no blank line after it. The nesting
    // depth is not touched here; it falls back to 0 at the end of each outermost movie_export
    // call.
    export_oneline = 0;
    export_last_type = 0;
}

// ---------------------------------------------------------------------------
// Layout primitives and value formats

static void indent(FILE *out, int level)
{
    // In one-line mode indentation shrinks to one separating space, and to nothing at level 0. For
    // example, level 2 gives eight spaces across lines but a single space on one line.
    if (export_oneline > 0) {
        if (level > 0) std::fputc(' ', out);
        return;
    }
    for (int i = 0; i < level; i++) std::fputs("    ", out);
}

static void line_end(FILE *out)
{
    // While any enclosing movie is being written on one line, a line end becomes a space, so
    // nested content stays on that line.
    std::fputc(export_oneline > 0 ? ' ' : '\n', out);
}

static void put_number(FILE *out, float v)
{
    // Large enough for every float in "%lf" form, so no value is cut.
    char buf[64];
    // "%lf" always gives six decimals. Trailing zeros are cut, then a bare dot: 1.5f becomes
    // "1.500000" and then "1.5", and 2.0f becomes "2.000000", then "2.", then "2".
    std::snprintf(buf, sizeof buf, "%lf", double(v));
    // Trimming happens only when there is a decimal point, so "inf" or "nan" and the digits before
    // the point are never cut.
    if (std::strchr(buf, '.')) {
        size_t n = std::strlen(buf);
        while (n > 0 && buf[n - 1] == '0') buf[--n] = 0;
        if (n > 0 && buf[n - 1] == '.') buf[--n] = 0;
    }
    std::fputs(buf, out);
}

static void put_vector(FILE *out, Vec2 v)
{
    std::fputc('(', out);
    put_number(out, v.x);
    std::fputc(',', out);
    put_number(out, v.y);
    std::fputc(')', out);
}

static void put_color(FILE *out, uint32_t c)
{
    // When the low byte is 0xFF, only the upper 24 bits are written as six digits; otherwise all
    // eight are. For example, 0x7F7F7FFF gives "#7F7F7F" and 0x11223344 gives "#11223344".
    if ((c & 0xFFu) == 0xFFu) std::fprintf(out, "#%06X", unsigned(c >> 8));
    else std::fprintf(out, "#%08X", unsigned(c));
}

static void put_loop(FILE *out, uint16_t loop)
{
    // A loop count of 0 is written as "forever"; any other count is written as its number.
    if (loop) std::fprintf(out, "%d", int(loop));
    else std::fputs("forever", out);
}

static void put_duration(FILE *out, uint32_t ms)
{
    // Values under 10000 are written as plain milliseconds, for example 9999. From 10000 on they
    // are written as seconds with one decimal and an "s": 12345 gives "12.3s".
    if (ms < 10000) std::fprintf(out, "%u", unsigned(ms));
    else std::fprintf(out, "%.1fs", double(ms) * 0.001);
}

static void put_text(FILE *out, const char *text, uint32_t len)
{
    std::fputc('"', out);
    // The length bounds the loop, so the text need not end in a zero byte. A null text is written
    // as an empty quoted string.
    for (uint32_t i = 0; text && i < len; i++) {
        char c = text[i];
        // Tab, newline, carriage return, quote and backslash are written as backslash escapes, so
        // the value stays one quoted token; a"b becomes "a\"b".
        switch (c) {
        case '\t': std::fputs("\\t", out); break;
        case '\n': std::fputs("\\n", out); break;
        case '\r': std::fputs("\\r", out); break;
        case '"': std::fputs("\\\"", out); break;
        case '\\': std::fputs("\\\\", out); break;
        default: std::fputc(c, out); break;
        }
    }
    // The closing quote is always followed by a real newline, whether or not one-line mode is
    // active.
    std::fputs("\"\n", out);
}

static bool vec_nonzero(Vec2 v)
{
    // A vector counts as zero when both components lie within ±0.001, inclusive. This is the
    // default-omission test for vector attributes, so float noise does not make them appear.
    return v.x > 0.001f || v.x < -0.001f || v.y > 0.001f || v.y < -0.001f;
}

// Attribute lines: indent, keyword, a space, the value, a line end.
static void attr_begin(FILE *out, int level, const char *keyword)
{
    // This is the shared prefix of every attribute line; the caller writes the value and then the
    // line end.
    indent(out, level);
    std::fputs(keyword, out);
    std::fputc(' ', out);
}

static void attr_text(FILE *out, int level, const char *keyword, const char *value)
{
    attr_begin(out, level, keyword);
    std::fputs(value, out);
    line_end(out);
}

static void attr_true(FILE *out, int level, const char *keyword)
{
    attr_text(out, level, keyword, "true");
}

static void attr_unsigned(FILE *out, int level, const char *keyword, uint32_t v)
{
    attr_begin(out, level, keyword);
    std::fprintf(out, "%u", unsigned(v));
    line_end(out);
}

static void attr_number(FILE *out, int level, const char *keyword, float v)
{
    attr_begin(out, level, keyword);
    put_number(out, v);
    line_end(out);
}

static void attr_vector(FILE *out, int level, const char *keyword, Vec2 v)
{
    attr_begin(out, level, keyword);
    put_vector(out, v);
    line_end(out);
}

static void attr_color(FILE *out, int level, const char *keyword, uint32_t c)
{
    attr_begin(out, level, keyword);
    put_color(out, c);
    line_end(out);
}

static void attr_loop(FILE *out, int level, const char *keyword, uint16_t loop)
{
    attr_begin(out, level, keyword);
    put_loop(out, loop);
    line_end(out);
}

static void attr_blend(FILE *out, int level, uint32_t blend)
{
    // Blend 0 is the default and writes nothing. Any nonzero value other than the three known
    // modes is written as "none".
    if (blend == 0) return;
    const char *name = blend == BLEND_ADDITIVE   ? "additive"
                       : blend == BLEND_MULTIPLY ? "multiply"
                       : blend == BLEND_DODGE    ? "dodge"
                                                 : "none";
    attr_text(out, level, "-blend", name);
}

// ---------------------------------------------------------------------------
// Placements

enum ParamKind { PARAM_VECTOR, PARAM_NUMBER, PARAM_COLOR, PARAM_INTEGER };

static const char *dist_keyword(uint32_t dist)
{
    // An unknown distribution gives an empty keyword, so only the values follow the attribute
    // keyword.
    switch (dist) {
    case DIST_SCALE: return "random-scale";
    case DIST_IN_RANGE: return "random-in-range";
    case DIST_ON_ELLIPSE: return "random-on-ellipse";
    case DIST_IN_ELLIPSE: return "random-in-ellipse";
    case DIST_IN_ELLIPSES: return "random-in-ellipses";
    default: return "";
    }
}

static void placement_keyword(const Movie *m, uint32_t target, const char **keyword, ParamKind *kind)
{
    // Tweens that move take their starting point from the body position, so for them that position
    // is named "-from".
    bool moving_tween = m->type == MOVIE_TWEEN_LINEAR || m->type == MOVIE_TWEEN_BEZIER;
    switch (target) {
    case PLACE_POS: *keyword = moving_tween ? "-from" : "-pos"; *kind = PARAM_VECTOR; return;
    case PLACE_VEL: *keyword = "-velocity"; *kind = PARAM_VECTOR; return;
    case PLACE_GRAVITY: *keyword = "-gravity"; *kind = PARAM_VECTOR; return;
    case PLACE_FROM_VALUE: *keyword = "-from"; *kind = PARAM_NUMBER; return;
    case PLACE_TO_VALUE: *keyword = "-to"; *kind = PARAM_NUMBER; return;
    case PLACE_COLOR: *keyword = "-color"; *kind = PARAM_COLOR; return;
    case PLACE_TO_COLOR: *keyword = "-to"; *kind = PARAM_COLOR; return;
    case PLACE_FROM_COLOR: *keyword = "-from"; *kind = PARAM_COLOR; return;
    case PLACE_TO_POS: *keyword = "-to"; *kind = PARAM_VECTOR; return;
    case PLACE_DUR: *keyword = "-dur"; *kind = PARAM_INTEGER; return;
    case PLACE_T0: *keyword = "-t0"; *kind = PARAM_NUMBER; return;
    case PLACE_RECT: *keyword = "-rect"; *kind = PARAM_VECTOR; return;
    case PLACE_START_OFFSET: *keyword = "-start-offset"; *kind = PARAM_INTEGER; return;
    // An unknown target gives an empty keyword and is written as a pair of numbers.
    default: *keyword = ""; *kind = PARAM_NUMBER; return;
    }
}

static void put_placement(FILE *out, int level, const Movie *m, const Placement *pl)
{
    const char *keyword;
    ParamKind kind;
    placement_keyword(m, pl->target, &keyword, &kind);
    const PlacementParam *p = pl->p;
    attr_begin(out, level, keyword);
    // Raising the one-line counter here keeps the whole placement on the attribute's line. It also
    // makes the next indent write at most one space.
    export_oneline++;
    indent(out, level);
    std::fputs(dist_keyword(pl->dist), out);
    std::fputc(' ', out);
    switch (kind) {
    case PARAM_COLOR:
        // Placement colors always use all eight hex digits, unlike put_color, which shortens
        // colors whose low byte is 0xFF.
        std::fprintf(out, "#%08X #%08X", unsigned(p[0].color), unsigned(p[1].color));
        break;
    case PARAM_INTEGER:
        std::fprintf(out, "%u %u", unsigned(p[0].ms), unsigned(p[1].ms));
        break;
    case PARAM_NUMBER:
        put_number(out, p[0].f);
        std::fputc(' ', out);
        put_number(out, p[1].f);
        break;
    case PARAM_VECTOR:
        // Scale and in-range placements write two vectors built from four values, (p0,p1) and
        // (p2,p3), for example "(1,2) (3,4)". The ellipse forms write bare numbers instead. The
        // ellipses form adds a second pair after a line end, which is a space while one-line mode
        // is on.
        if (pl->dist == DIST_SCALE || pl->dist == DIST_IN_RANGE) {
            put_vector(out, {p[0].f, p[1].f});
            std::fputc(' ', out);
            put_vector(out, {p[2].f, p[3].f});
        } else {
            put_number(out, p[0].f);
            std::fputc(' ', out);
            put_number(out, p[1].f);
            if (pl->dist == DIST_IN_ELLIPSES) {
                line_end(out);
                std::fputc(' ', out);
                put_number(out, p[2].f);
                std::fputc(' ', out);
                put_number(out, p[3].f);
            }
        }
        break;
    }
    // This line end is still inside one-line mode, so it writes a space. After the counter drops
    // back, the next line end is a real newline unless an enclosing movie is short.
    line_end(out);
    export_oneline--;
    line_end(out);
}

// ---------------------------------------------------------------------------
// Attributes

static void common_attributes(FILE *out, int level, const Movie *m)
{
    const MovieBody &b = m->body;
    bool moving_tween = m->type == MOVIE_TWEEN_LINEAR || m->type == MOVIE_TWEEN_BEZIER;
    // Moving tweens write their position in their own write function as "-from", so it is skipped
    // here.
    if (!moving_tween && vec_nonzero(b.pos)) attr_vector(out, level, "-pos", b.pos);
    if (vec_nonzero(b.vel)) attr_vector(out, level, "-velocity", b.vel);
    if (vec_nonzero(b.gravity)) attr_vector(out, level, "-gravity", b.gravity);
    // Mass 1 is the default and is tested by exact float equality.
    if (b.mass != 1.0f) attr_number(out, level, "-mass", b.mass);
    // A delay holds exactly one attribute: its "-dur 0" is written only when
    // nothing else (placements, "-monadic", "-use-action-clock") stands for it,
    // so that what is written parses again.
    bool delay_needs_dur = m->type == MOVIE_DELAY && !m->placements &&
                           !(m->flags & (MOVIE_MONADIC | MOVIE_ACTION_CLOCK));
    // For any type other than a delay, a zero duration is the default and is omitted.
    if (m->duration != 0 || delay_needs_dur) {
        attr_begin(out, level, "-dur");
        put_duration(out, m->duration);
        line_end(out);
    }
    // Z is signed and printed with %d, so negative layers keep their sign.
    if (m->z != 0) {
        attr_begin(out, level, "-z");
        std::fprintf(out, "%d", int(m->z));
        line_end(out);
    }
    if (m->flags & MOVIE_ABSOLUTE) attr_true(out, level, "-absolute");
    if (m->flags & MOVIE_MONADIC) attr_true(out, level, "-monadic");
    if (m->flags & MOVIE_ACTION_CLOCK) attr_true(out, level, "-use-action-clock");
    // Placements come last among the common attributes, in list order.
    for (const Placement *pl = m->placements; pl; pl = pl->next) put_placement(out, level, m, pl);
}

static void export_children(FILE *out, int level, const zeb_array *children)
{
    // Children are written at the parent's current level. Null entries write nothing, because
    // movie_export returns on null.
    for (uint32_t i = 0; i < children->count; i++)
        movie_export(static_cast<const Movie *>(array_get(children, i)), out, level);
}

static void export_cargo_and_children(FILE *out, int level, const Movie *m)
{
    // The cargo comes before the children. movie_cargo may give null, and then nothing is written
    // for it.
    movie_export(movie_cargo(m), out, level);
    export_children(out, level, movie_children(m));
}

// Characters a glyph keyword may carry as themselves. The backquote is left
// out: the scanner only reads it in the hex form.
static bool glyph_char_plain(unsigned c)
{
    // Letters and digits are plain, and so is the listed punctuation. Space, control characters
    // and the backquote fall through to the hex form.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The c != 0 test is needed because strchr finds the terminating zero of the list and would
    // report character 0 as plain.
    return c != 0 && std::strchr("~!@#$%^&*()_-+=[]{}\\|:;'\"<>,./?", int(c)) != nullptr;
}

// ---------------------------------------------------------------------------
// The attributes of each type, and what it holds

void box_write(FILE *out, int level, const Movie *m)
{
    // A box writes no attributes of its own, only its child.
    movie_export(m->box.child, out, level);
}

void parallel_write(FILE *out, int level, const Movie *m)
{
    // choose_k 0 and loop 1 are the defaults and are omitted.
    if (m->parallel.choose_k) attr_unsigned(out, level, "-choose-k", m->parallel.choose_k);
    if (m->parallel.loop != 1) attr_loop(out, level, "-loop", m->parallel.loop);
    export_cargo_and_children(out, level, m);
}

void sequence_write(FILE *out, int level, const Movie *m)
{
    if (m->sequence.loop != 1) attr_loop(out, level, "-loop", m->sequence.loop);
    if (m->sequence.shuffle) attr_true(out, level, "-shuffle");
    if (m->sequence.choose_k) attr_unsigned(out, level, "-choose-k", m->sequence.choose_k);
    export_cargo_and_children(out, level, m);
}

void fork_write(FILE *out, int level, const Movie *m)
{
    // One copy is the default, and the copy count is written under the keyword "-count".
    if (m->fork.copies != 1) attr_unsigned(out, level, "-count", m->fork.copies);
    export_children(out, level, &m->fork.children);
}

void mouse_action_write(FILE *out, int level, const Movie *m)
{
    const MovieMouseActionFields &a = m->mouse_action;
    if (vec_nonzero(a.rect)) attr_vector(out, level, "-rect", a.rect);
    // Only 1 is the default here. For example, 0 is written as "false" and 2 as "true".
    if (a.auto_toggle != 1) attr_text(out, level, "-auto-toggle", a.auto_toggle ? "true" : "false");
    if (a.top_left) attr_true(out, level, "-top-left");
    export_cargo_and_children(out, level, m);
}

void display_write(FILE *out, int level, const Movie *m)
{
    const MovieDisplayFields &d = m->display;
    if (d.file) attr_text(out, level, "-f", d.file);
    if (d.salpha) attr_true(out, level, "-salpha");
    if (d.top_left) attr_true(out, level, "-top-left");
    if (d.pre_rotate != 0.0f) attr_number(out, level, "-pre-rotate", d.pre_rotate);
    // Subtracting 1 from each component lets vec_nonzero test for distance from the default scale
    // (1,1) rather than from zero.
    if (vec_nonzero({d.pre_scale.x - 1.0f, d.pre_scale.y - 1.0f})) attr_vector(out, level, "-pre-scale", d.pre_scale);
    attr_blend(out, level, d.blend);
}

void fill_rect_write(FILE *out, int level, const Movie *m)
{
    const MovieFillRectFields &f = m->fill_rect;
    if (vec_nonzero(f.rect)) attr_vector(out, level, "-rect", f.rect);
    // A fill rectangle's color has no default and is always written.
    attr_color(out, level, "-color", f.color);
    if (f.top_left) attr_true(out, level, "-top-left");
    // Filling is on by default, so only "false" is ever written.
    if (!f.fill) attr_text(out, level, "-fill", "false");
    attr_blend(out, level, f.blend);
}

void command_write(FILE *out, int level, const Movie *m)
{
    if (m->report.cmd) attr_text(out, level, "-cmd", m->report.cmd);
}

void cargo_write(FILE *out, int level, const Movie *m)
{
    export_children(out, level, &m->cargo.children);
}

void tween_linear_write(FILE *out, int level, const Movie *m)
{
    // A linear tween's start is the body position and its end is the "to" field; each is omitted
    // when near zero.
    if (vec_nonzero(m->body.pos)) attr_vector(out, level, "-from", m->body.pos);
    if (vec_nonzero(m->tween_linear.to)) attr_vector(out, level, "-to", m->tween_linear.to);
    export_cargo_and_children(out, level, m);
}

void tween_bezier_write(FILE *out, int level, const Movie *m)
{
    const MovieTweenBezierFields &b = m->tween_bezier;
    if (vec_nonzero(m->body.pos)) attr_vector(out, level, "-from", m->body.pos);
    if (!b.g0_continuous) attr_text(out, level, "-g0_continuous", "false");
    if (!b.g1_continuous) attr_text(out, level, "-g1_continuous", "false");
    if (!b.c0_continuous) attr_text(out, level, "-c0_continuous", "false");
    if (!b.c1_continuous) attr_text(out, level, "-c1_continuous", "false");
    // The control points are written as a single "#v2(...)" list holding each segment's c1, c2 and
    // end in turn, each followed by a space. For example, one segment gives "#v2((1,2) (3,4) (5,6)
    // )". The curve's start is the "-from" written above.
    if (b.segments.count) {
        indent(out, level);
        std::fputs("-control-points #v2(", out);
        for (uint32_t i = 0; i < b.segments.count; i++) {
            const BezierSegment *s = array_item<BezierSegment>(&b.segments, i);
            for (Vec2 v : {s->c1, s->c2, s->end}) {
                put_vector(out, v);
                std::fputc(' ', out);
            }
        }
        std::fputs(")\n", out);
    }
    export_cargo_and_children(out, level, m);
}

void tween_alpha_write(FILE *out, int level, const Movie *m)
{
    // Alpha tweens have no omitted defaults: both ends are always written.
    attr_number(out, level, "-from", m->tween_alpha.from);
    attr_number(out, level, "-to", m->tween_alpha.to);
    export_cargo_and_children(out, level, m);
}

void tween_color_write(FILE *out, int level, const Movie *m)
{
    attr_color(out, level, "-from", m->tween_color.from);
    attr_color(out, level, "-to", m->tween_color.to);
    export_cargo_and_children(out, level, m);
}

void glyph_set_write(FILE *out, int level, const Movie *m)
{
    const MovieGlyphSetFields &g = m->glyph_set;
    // The defaults omitted here are color 0x7F7F7FFF, glyph width 8 and line height 14.
    if (g.color != 0x7F7F7FFFu) attr_color(out, level, "-color", g.color);
    if (g.glyph_width != 8.0f) attr_number(out, level, "-glyph-width", g.glyph_width);
    if (g.line_height != 14.0f) attr_number(out, level, "-line-height", g.line_height);
    if (g.use_gfx) attr_true(out, level, "-use-gfx");
    if (g.fold_case) attr_true(out, level, "-fold-case");
    // The array index is the character code, so empty entries mark characters that have no glyph.
    for (uint32_t c = 0; c < g.glyphs.count; c++) {
        const Movie *glyph = static_cast<const Movie *>(array_get(&g.glyphs, c));
        if (!glyph) continue;
        indent(out, level);
        // The glyph's movie follows its "-ascii-" keyword after a space, at the same level.
        if (glyph_char_plain(c)) std::fprintf(out, "-ascii-%c", char(c));
        else std::fprintf(out, "-ascii-0x%02X\n", c);
        std::fputc(' ', out);
        movie_export(glyph, out, level);
    }
}

void display_text_write(FILE *out, int level, const Movie *m)
{
    const MovieDisplayTextFields &t = m->display_text;
    if (t.wrap) attr_true(out, level, "-wrap");
    if (t.editable) attr_true(out, level, "-editable");
    if (t.align_left) attr_true(out, level, "-align-left");
    if (t.align_right) attr_true(out, level, "-align-right");
    if (t.valign_top) attr_true(out, level, "-valign-top");
    if (t.valign_bottom) attr_true(out, level, "-valign-bottom");
    if (vec_nonzero(t.rect)) attr_vector(out, level, "-rect", t.rect);
    if (t.cursor) {
        // The cursor movie follows its keyword on the same attribute line.
        attr_begin(out, level, "-cursor");
        movie_export(t.cursor, out, level);
    }
    if (t.glyphs_per_second != 0.0f) attr_number(out, level, "-glyphs-per-second", t.glyphs_per_second);
    // "-text" is written even when the text is empty, and the glyph set movie follows it.
    attr_begin(out, level, "-text");
    put_text(out, t.text, t.text ? t.text_len : 0);
    movie_export(t.glyph_set, out, level);
}

void sound_write(FILE *out, int level, const Movie *m)
{
    const MovieSoundFields &s = m->sound;
    if (s.file) attr_text(out, level, "-f", s.file);
    if (s.loop != 1) attr_loop(out, level, "-loop", s.loop);
    // The parser keeps the low 8 bits of a channel: write them as such.
    if (s.channel != -1) attr_unsigned(out, level, "-channel", uint8_t(s.channel));
    if (s.volume != 1.0f) attr_number(out, level, "-volume", s.volume);
    if (s.coalesce) attr_unsigned(out, level, "-coalesce", s.coalesce);
}

void music_write(FILE *out, int level, const Movie *m)
{
    const MovieMusicFields &mu = m->music;
    if (mu.file) attr_text(out, level, "-f", mu.file);
    if (mu.volume != 1.0f) attr_number(out, level, "-volume", mu.volume);
    if (mu.fade_in) attr_unsigned(out, level, "-fade-in", mu.fade_in);
    if (mu.fade_out) attr_unsigned(out, level, "-fade-out", mu.fade_out);
    if (mu.start_offset) attr_unsigned(out, level, "-start-offset", mu.start_offset);
    // A positive cycle count is written as a number and a negative one as "forever". Zero is the
    // default and is omitted.
    if (mu.cycles > 0) {
        attr_begin(out, level, "-cycles");
        std::fprintf(out, "%d", int(mu.cycles));
        line_end(out);
    } else if (mu.cycles < 0) {
        attr_text(out, level, "-cycles", "forever");
    }
}

// ---------------------------------------------------------------------------
// Movies

static bool name_written(const char *name)
{
    // A movie with a null name, a name starting with '$' or a name containing '[' is written
    // without its name.
    return name && name[0] != '$' && !std::strchr(name, '[');
}

void movie_export(const Movie *m, FILE *out, int level)
{
    // A null movie writes nothing, which lets callers pass optional held movies straight through.
    if (!m) return;
    if (m->type == MOVIE_UNDEF) zeb_fatal("Tried to export undefined movie type 'MOVIE_UNDEF'");
    if (m->type >= MOVIE_MAX_TYPES) zeb_fatal("Tried to export bogus movie type 'MOVIE_MAX_TYPES'");

    // This is read before any nested call raises the depth, so only the outermost call counts as
    // top level.
    bool top_level = export_depth == 0;
    // A movie's doc text is written raw on lines of its own, before the movie.
    if (m->doc) {
        indent(out, level);
        std::fputc('\n', out);
        std::fputs(m->doc, out);
        std::fputc('\n', out);
    }
    // A reference is written as "$name" with no braces or attributes. It returns before the
    // blank-line bookkeeping, so it leaves the last top-level type unchanged.
    if (m->type == MOVIE_REF) {
        indent(out, level);
        std::fputc('$', out);
        if (m->name) std::fputs(m->name, out);
        line_end(out);
        return;
    }

    indent(out, level);
    std::fputs(movie_type_keyword(m->type), out);
    std::fputc(' ', out);
    if (name_written(m->name)) {
        std::fputs(m->name, out);
        std::fputc(' ', out);
    }
    std::fputc('{', out);

    const MovieTypeInfo *info = movie_type_info(m->type);
    // A glyph set is written over lines whether it holds glyphs or not.
    bool is_short = (m->type == MOVIE_BOX && m->box.child && m->box.child->type == MOVIE_REF) ||
                    (info->body != BODY_ONE && m->type != MOVIE_GLYPH_SET && !movie_has_children(m));
    if (is_short) export_oneline++;
    line_end(out);
    // Content is indented one level deeper only when written across lines; on one line the level
    // stays as it is.
    if (export_oneline == 0) level++;

    // Raising the depth around the attributes and the type's own content makes nested movie_export
    // calls treat themselves as not top level.
    export_depth++;
    common_attributes(out, level, m);
    if (info->write) info->write(out, level, m);
    export_depth--;

    if (export_oneline == 0) level--;
    indent(out, level);
    std::fputc('}', out);
    // The counter drops before the final line end, so a short movie's closing brace ends with a
    // newline unless an enclosing movie is also short.
    if (is_short) export_oneline--;
    line_end(out);

    // Top-level movies with children are followed by a blank line; short ones
    // only when the previous top-level movie was of another type.
    if (top_level) {
        // For example, when three short movies of the same type follow each other, no blank line
        // comes after any of them. A short movie whose type differs from the previous top-level
        // movie's type is followed by a blank line.
        if (!is_short || (export_last_type != 0 && export_last_type != m->type)) line_end(out);
        export_last_type = m->type;
    }
}

void movie_list_export(const zeb_array *list, FILE *out)
{
    // A null list writes nothing.
    if (!list) return;
    for (uint32_t i = 0; i < list->count; i++)
        movie_export(static_cast<const Movie *>(array_get(list, i)), out, 0);
}
