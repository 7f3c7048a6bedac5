// Export and parse again, compared field by field: whatever the writer
// prints reads back into movies equal to the ones it was given (the text
// fixed point alone would not notice an attribute the writer leaves out).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "zeb_movie_export.h"
#include "zeb_movie_lang.h"

namespace {

// Formats one number with a printf pattern into a 64-byte buffer and returns it as a string.
std::string fmt(const char *f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Writes a vector as "(x,y)" with %g, for example "(1.5,-2)". This matches the printing of every
// other number here.
std::string vec(Vec2 v)
{
    return "(" + fmt("%g", v.x) + "," + fmt("%g", v.y) + ")";
}

// Null prints as "-" and any other string prints quoted. An empty string ("") and a missing one
// therefore describe differently.
std::string text(const char *s)
{
    return s ? std::string("\"") + s + "\"" : "-";
}

// Every field the movie language can set, as one line per movie; children
// indented below their parent.
void describe(const Movie *m, int depth, std::string &out)
{
    // Each movie takes one line, indented two spaces per level. A null child prints "none", so a
    // missing entry still shows in the comparison.
    out += std::string(size_t(depth) * 2, ' ');
    if (!m) {
        out += "none\n";
        return;
    }
    // References print as "$"; every other type prints its language keyword, then its name.
    out += std::string(m->type == MOVIE_REF ? "$" : movie_type_keyword(m->type)) + " " + text(m->name);
    out += " doc=" + text(m->doc);
    const MovieBody &b = m->body;
    // Both the set value and the current value of position and velocity are printed. A field the
    // writer dropped, or one the parser fills differently, changes the line.
    out += " pos=" + vec(b.pos) + vec(b.cur_pos) + " vel=" + vec(b.vel) + vec(b.cur_vel) +
           " g=" + vec(b.gravity) + " mass=" + fmt("%g", b.mass);
    out += " dur=" + std::to_string(m->duration) + " z=" + std::to_string(m->z) +
           " alpha=" + fmt("%g", m->alpha) + " flags=" + std::to_string(m->flags);
    // Every placement in the linked chain is listed with its target, distance and each parameter's
    // color.
    for (const Placement *p = m->placements; p; p = p->next) {
        out += " place(" + std::to_string(p->target) + "," + std::to_string(p->dist);
        for (const PlacementParam &q : p->p) out += "," + std::to_string(q.color);
        out += ")";
    }
    // Children held in type-specific fields are gathered here and described after the cargo and
    // list children. A box fills one slot; display-text fills the glyph set and the cursor.
    const Movie *below[3] = {};
    switch (m->type) {
    case MOVIE_BOX: below[0] = m->box.child; break;
    case MOVIE_PARALLEL:
        out += " k=" + std::to_string(m->parallel.choose_k) + " loop=" + std::to_string(m->parallel.loop);
        break;
    case MOVIE_FORK: out += " copies=" + std::to_string(m->fork.copies); break;
    case MOVIE_MOUSE_ACTION:
        out += " rect=" + vec(m->mouse_action.rect) + " tl=" + std::to_string(m->mouse_action.top_left) +
               " auto=" + std::to_string(m->mouse_action.auto_toggle);
        break;
    case MOVIE_SEQUENCE:
        out += " k=" + std::to_string(m->sequence.choose_k) + " loop=" + std::to_string(m->sequence.loop) +
               " shuffle=" + std::to_string(m->sequence.shuffle);
        break;
    case MOVIE_DISPLAY: {
        const MovieDisplayFields &d = m->display;
        out += " f=" + text(d.file) + " salpha=" + std::to_string(d.salpha) + " tl=" + std::to_string(d.top_left) +
               " blend=" + std::to_string(d.blend) + " rot=" + fmt("%g", d.pre_rotate) + " scale=" + vec(d.pre_scale);
        break;
    }
    case MOVIE_FILL_RECT: {
        const MovieFillRectFields &f = m->fill_rect;
        out += " color=" + std::to_string(f.color) + " rect=" + vec(f.rect) + " tl=" + std::to_string(f.top_left) +
               " fill=" + std::to_string(f.fill) + " blend=" + std::to_string(f.blend);
        break;
    }
    case MOVIE_REPORT:
    case MOVIE_WAIT: out += " cmd=" + text(m->report.cmd); break;
    case MOVIE_TWEEN_LINEAR: out += " to=" + vec(m->tween_linear.to); break;
    case MOVIE_TWEEN_BEZIER: {
        const MovieTweenBezierFields &z = m->tween_bezier;
        out += " cont=" + std::to_string(z.g0_continuous) + std::to_string(z.g1_continuous) +
               std::to_string(z.c0_continuous) + std::to_string(z.c1_continuous);
        for (uint32_t i = 0; i < z.segments.count; i++) {
            const BezierSegment *s = array_item<BezierSegment>(&z.segments, i);
            out += " seg" + vec(s->c1) + vec(s->c2) + vec(s->end);
        }
        break;
    }
    case MOVIE_TWEEN_ALPHA:
        out += " from=" + fmt("%g", m->tween_alpha.from) + " to=" + fmt("%g", m->tween_alpha.to);
        break;
    case MOVIE_TWEEN_COLOR:
        out += " from=" + std::to_string(m->tween_color.from) + " to=" + std::to_string(m->tween_color.to) +
               " cur=" + std::to_string(m->tween_color.cur_color);
        break;
    // A glyph set ends its own line and lists each filled glyph slot under its index. It then
    // returns early, so the cargo and child steps below are skipped for it.
    case MOVIE_GLYPH_SET: {
        const MovieGlyphSetFields &g = m->glyph_set;
        out += " fold=" + std::to_string(g.fold_case) + " gfx=" + std::to_string(g.use_gfx) +
               " color=" + std::to_string(g.color) + " w=" + fmt("%g", g.glyph_width) + " h=" + fmt("%g", g.line_height);
        out += "\n";
        for (uint32_t c = 0; c < g.glyphs.count; c++) {
            const Movie *glyph = static_cast<const Movie *>(array_get(&g.glyphs, c));
            if (!glyph) continue;
            out += std::string(size_t(depth) * 2 + 2, ' ') + "glyph " + std::to_string(c) + "\n";
            describe(glyph, depth + 1, out);
        }
        return;
    }
    case MOVIE_DISPLAY_TEXT: {
        const MovieDisplayTextFields &t = m->display_text;
        out += " flags=" + std::to_string(t.wrap) + std::to_string(t.editable) + std::to_string(t.align_left) +
               std::to_string(t.align_right) + std::to_string(t.valign_top) + std::to_string(t.valign_bottom) +
               " text=" + text(t.text) + " len=" + std::to_string(t.text_len) + " rect=" + vec(t.rect) +
               " gps=" + fmt("%g", t.glyphs_per_second);
        below[0] = t.glyph_set;
        below[1] = t.cursor;
        break;
    }
    case MOVIE_SOUND: {
        const MovieSoundFields &s = m->sound;
        out += " f=" + text(s.file) + " ch=" + std::to_string(s.channel) + " vol=" + fmt("%g", s.volume) +
               " loop=" + std::to_string(s.loop) + " coalesce=" + std::to_string(s.coalesce);
        break;
    }
    case MOVIE_MUSIC: {
        const MovieMusicFields &u = m->music;
        out += " f=" + text(u.file) + " vol=" + fmt("%g", u.volume) + " off=" + std::to_string(u.start_offset) +
               " in=" + std::to_string(u.fade_in) + " out=" + std::to_string(u.fade_out) +
               " cycles=" + std::to_string(u.cycles);
        break;
    }
    default: break;
    }
    out += "\n";
    // Cargo is shown under a "cargo:" label, two levels deeper than its owner.
    if (const Movie *cargo = movie_cargo(m)) {
        out += std::string(size_t(depth) * 2 + 2, ' ') + "cargo:\n";
        describe(cargo, depth + 2, out);
    }
    // A cargo movie's own references are listed one level deeper.
    if (m->type == MOVIE_CARGO) {
        for (uint32_t i = 0; i < m->cargo.children.count; i++)
            describe(static_cast<const Movie *>(array_get(&m->cargo.children, i)), depth + 1, out);
    }
    // Types that keep a child list have each entry described one level deeper.
    if (const zeb_array *c = movie_children(m)) {
        for (uint32_t i = 0; i < c->count; i++)
            describe(static_cast<const Movie *>(array_get(c, i)), depth + 1, out);
    }
    for (const Movie *x : below)
        if (x) describe(x, depth + 1, out);
}

// Joins the descriptions of all top-level movies in list order. Two lists compare equal only if
// every field and child matches in the same order.
std::string describe_all(const zeb_array *list)
{
    std::string out;
    for (uint32_t i = 0; i < list->count; i++) describe(static_cast<const Movie *>(array_get(list, i)), 0, out);
    return out;
}

std::string export_text(const zeb_array *list)
{
    char *buf = nullptr;
    size_t len = 0;
    // open_memstream gathers the writer's output in a growing heap buffer.
    FILE *out = open_memstream(&buf, &len);
    // Called before every export, so both exports of a round trip start from the same writer
    // state.
    movie_export_reset();
    movie_list_export(list, out);
    // buf and len are final only once the stream is closed. The string is taken after fclose, and
    // the buffer is then freed.
    std::fclose(out);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Concatenates every recorded message, for use in assertion output only.
std::string problems()
{
    std::string s;
    for (uint32_t i = 0; i < load_problem_count(); i++) s += load_problem_get(i)->message;
    return s;
}

// Clears earlier problems, so a count of zero after the call means this parse recorded none.
zeb_array *parse(const std::string &src)
{
    load_problems_clear();
    return movie_parse_text(src.data(), src.size(), "roundtrip.vud");
}

// Accepts null so it can be called on a failed parse. It frees each movie tree, then the list.
void free_list(zeb_array *list)
{
    if (!list) return;
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
}

}  // namespace

// The sources exercise every movie type, random value forms, escapes in text, docs, cargo and
// glyph codes. This makes any attribute the writer fails to print show up as a differing
// description.
TEST(MovieReparse, ExportedTextParsesToTheSameMovies)
{
    const char *sources[] = {
        "display %A { -f gfx/a.png -pos (3, 4) -salpha true -top-left true -pre-rotate 45 -pre-scale (2, 0.5) "
        "-blend additive -z -5 -dur 1500 -absolute true -use-action-clock true -mass 2.5 -velocity (1, -1) "
        "-gravity (0, 9.5) }",
        "fill-rect { -rect (10, 20) -color #FF000080 -top-left true -fill false -blend dodge }\n"
        "fill-rect { -color #red -monadic true }",
        "/** documented */\nsequence %S { -loop forever -shuffle true -choose-k 2 display { -f a } $A "
        "cargo { $c1 $c2 } }",
        "parallel { -choose-k 1 -loop 3 delay { -dur 12.5s } fork { -count 2 $x } box { $y } "
        "box { report { -cmd go-now } } wait { -cmd w } }",
        "mouse-action .m { -rect (50, 60) -auto-toggle false -top-left true $up $down }",
        "tween-linear { -from (1, 2) -to (30, 40) -dur 500 -gravity (0, 10) $x }\n"
        "tween-linear { -from random-in-circle 10 -to random-scale (1, 2) (3, 4) -dur random-in-range 100 250 $x }",
        "tween-bezier { -from (5, 5) -g0-continuous false -c1_continuous false "
        "-control-points #v2((0, 1) (2, 3) (4, 5) (6, 7) (8, 9) (10, 11)) $x }",
        "tween-alpha { -from 0.25 -to random-in-range 0.5 1 $x }\n"
        "tween-color { -from #102030 -to random-in-range #00000000 #FFFFFFFF $x }",
        "glyph-set %G { -color #00FF00 -glyph-width 9 -line-height 15 -fold-case true -use-gfx true "
        "-ascii-A display { -f a } -ascii-0x0A display { -f nl } -ascii-0x20 $space -ascii-\" $q -ascii-0 $zero }",
        "display-text { -text \"tab\\there \\\"quoted\\\" back\\\\slash\\nline\" -rect (100, 20) "
        "-glyphs-per-second 12 -wrap true -editable true -valign-bottom true -align-right true "
        "-cursor fill-rect { -rect (2, 10) } $font }",
        "sound { -f s.wav -loop forever -channel 200 -volume 0.5 -coalesce 40 -dur 100 }\n"
        "music { -f m.ogg -volume 0.75 -fade-in 10 -fade-out 20 -start-offset random-in-range 0 3000 -cycles 4 }",
        "display { -f a -pos random-in-ellipses 1 2 3 4 -velocity random-on-ellipse 5 6 "
        "-gravity random-in-range (1, 2) (3, 4) }\n"
        "fill-rect { -color random-in-range #000000FF #FFFFFFFF }",
        "delay { -dur 0 }\ndelay { -dur 10000 }\ndelay { -dur random-in-range 5 10 }",
    };
    // For each source: it must parse cleanly, export, and parse again without problems. The two
    // lists must describe identically. Exporting the second must give the same text, so the text
    // is a fixed point.
    for (const char *src : sources) {
        zeb_array *first = parse(src);
        ASSERT_NE(first, nullptr) << src << "\n" << problems();
        ASSERT_EQ(load_problem_count(), 0u) << problems();
        std::string text1 = export_text(first);
        zeb_array *second = parse(text1);
        ASSERT_NE(second, nullptr) << text1 << "\n" << problems();
        EXPECT_EQ(load_problem_count(), 0u) << problems();
        EXPECT_EQ(describe_all(second), describe_all(first)) << text1;
        EXPECT_EQ(export_text(second), text1);
        free_list(first);
        free_list(second);
    }
    // Leaves no problems behind for tests that run afterwards.
    load_problems_clear();
}
