// What the movie language builds: every attribute's field, conversions,
// source order, placements, blend bits, curve segments, cargo, names and
// comments; the code-side constructors and cargo_set.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "zeb_movie_lang.h"

namespace {

// Parses one top-level movie; none (with a test failure) if it did not parse.
Movie *build(const std::string &src)
{
    // Clears the problem log first, because each case afterwards checks the count for its own
    // source alone.
    load_problems_clear();
    zeb_array *list = movie_parse_text(src.data(), src.size(), nullptr);
    EXPECT_NE(list, nullptr) << src;
    if (!list) return nullptr;
    EXPECT_EQ(list->count, 1u) << src;
    Movie *m = static_cast<Movie *>(array_get(list, 0));
    // Movies past the first are freed, so a source that made more than one leaks nothing after the
    // count check fails.
    for (uint32_t i = 1; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
    return m;
}

// The i-th entry of m's child array; a slot that was never set comes back null, as glyph 66 shows
// below.
Movie *child(Movie *m, uint32_t i) { return static_cast<Movie *>(array_get(movie_children(m), i)); }
const Placement *nth_placement(const Movie *m, int n)
{
    // Walks n links down the singly linked placement list, stopping at null if the list is
    // shorter.
    const Placement *p = m->placements;
    while (p && n--) p = p->next;
    return p;
}

struct BuildCase {
    const char *src;
    // Runs against the built movie; its failures are tied to the source by SCOPED_TRACE.
    std::function<void(Movie *)> check;
};

TEST(MovieBuild, AttributesSetTheirFields)
{
    // Times: a trailing s means seconds, ms or a bare number means milliseconds, with or without a
    // space; the result is cut down, not rounded, so 2.3s gives 2299 and 99.9 gives 99, and -5
    // wraps to a large unsigned value.
    const BuildCase cases[] = {
        // times
        {"delay { -dur 1.5s }", [](Movie *m) { EXPECT_EQ(m->duration, 1500u); }},
        {"delay { -dur 1.5 s }", [](Movie *m) { EXPECT_EQ(m->duration, 1500u); }},
        {"delay { -dur 1500 }", [](Movie *m) { EXPECT_EQ(m->duration, 1500u); }},
        {"delay { -dur 1500ms }", [](Movie *m) { EXPECT_EQ(m->duration, 1500u); }},
        {"delay { -dur 2.3s }", [](Movie *m) { EXPECT_EQ(m->duration, 2299u); }},
        {"delay { -dur 99.9 }", [](Movie *m) { EXPECT_EQ(m->duration, 99u); }},
        {"delay { -dur -5 }", [](Movie *m) { EXPECT_EQ(m->duration, uint32_t(-5)); }},
        // header fields and flags
        {"sequence { -z 70000 -mass 2.5 -absolute true -use-action-clock true $a }",
         [](Movie *m) {
             // -z is stored in a 16-bit field, so 70000 wraps to 4464.
             EXPECT_EQ(m->z, int16_t(70000 - 65536));
             EXPECT_EQ(m->body.mass, 2.5f);
             // Flags compare whole, so the header attributes set no other bit. In the next case a
             // later -absolute false clears the earlier true, leaving only monadic.
             EXPECT_EQ(m->flags, MOVIE_ABSOLUTE | MOVIE_ACTION_CLOCK);
         }},
        {"box { -absolute true -absolute false -monadic true $a }",
         [](Movie *m) { EXPECT_EQ(m->flags, MOVIE_MONADIC); }},
        {"wait x { -cmd go }", [](Movie *m) { EXPECT_STREQ(m->wait.cmd, "go"); }},
        {"sound { -There can be only one! }", [](Movie *m) { EXPECT_EQ(m->flags, MOVIE_MONADIC); }},
        {"display { -pos (1,2) -pos (3,4) -velocity (5,6) -gravity (7,8) }",
         [](Movie *m) {
             // The later -pos replaces the earlier one, and -pos and -velocity each set both the
             // starting and the current field.
             EXPECT_EQ(m->body.pos.x, 3.0f);
             EXPECT_EQ(m->body.cur_pos.y, 4.0f);
             EXPECT_EQ(m->body.vel.x, 5.0f);
             EXPECT_EQ(m->body.cur_vel.y, 6.0f);
             EXPECT_EQ(m->body.gravity.y, 8.0f);
         }},
        // groups
        {"parallel { -loop 3 -shuffle true -choose-k 2.9 $a }",
         [](Movie *m) {
             // choose-k 2.9 is cut to 2 and shuffle true becomes 1. For a sequence's -loop in the
             // next cases, true and forever both give 0 and false gives 1.
             EXPECT_EQ(m->parallel.loop, 3);
             EXPECT_EQ(m->parallel.shuffle, 1u);
             EXPECT_EQ(m->parallel.choose_k, 2u);
         }},
        {"sequence { -loop true $a }", [](Movie *m) { EXPECT_EQ(m->sequence.loop, 0); }},
        {"sequence { -loop false $a }", [](Movie *m) { EXPECT_EQ(m->sequence.loop, 1); }},
        {"sequence { -loop forever $a }", [](Movie *m) { EXPECT_EQ(m->sequence.loop, 0); }},
        {"fork { -count 4 $a $b }",
         [](Movie *m) {
             // -count lands in copies while both references stay children.
             EXPECT_EQ(m->fork.copies, 4u);
             EXPECT_EQ(movie_children(m)->count, 2u);
         }},

        {"mouse-action { -rect (10, 20) -top-left true -auto-toggle false $a }",
         [](Movie *m) {
             EXPECT_EQ(m->mouse_action.rect.y, 20.0f);
             EXPECT_EQ(m->mouse_action.top_left, 1u);
             // -auto-toggle false stores 0.
             EXPECT_EQ(m->mouse_action.auto_toggle, 0u);
         }},
        // media
        {"display { -f gfx/a.png -salpha true -top-left true -pre-rotate 90 -pre-scale (0.5, 2) }",
         [](Movie *m) {
             // The file path is kept as written; pre-rotate and pre-scale are stored as plain
             // numbers and pairs.
             EXPECT_STREQ(m->display.file, "gfx/a.png");
             EXPECT_EQ(m->display.salpha, 1u);
             EXPECT_EQ(m->display.top_left, 1u);
             EXPECT_EQ(m->display.pre_rotate, 90.0f);
             EXPECT_EQ(m->display.pre_scale.x, 0.5f);
         }},
        {"display { -f a.png -blend additive -blend dodge }", [](Movie *m) { EXPECT_EQ(m->display.blend, 5); }},
        {"display { -f a.png -blend none }", [](Movie *m) { EXPECT_EQ(m->display.blend, 0); }},
        {"fill-rect { -color #ff000080 -rect (4,5) -fill false -top-left true -salpha true -blend multiply }",
         [](Movie *m) {
             // The colour keeps its written RRGGBBAA order, 0xff000080, and -fill false stores 0.
             EXPECT_EQ(m->fill_rect.color, 0xff000080u);
             EXPECT_EQ(m->fill_rect.rect.x, 4.0f);
             EXPECT_EQ(m->fill_rect.fill, 0u);
             EXPECT_EQ(m->fill_rect.top_left, 1u);
             EXPECT_EQ(m->fill_rect.blend, BLEND_MULTIPLY);
         }},
        {"sound { -f s.wav -loop 2 -channel 300 -volume 0.5 -coalesce 0.1s }",
         [](Movie *m) {
             EXPECT_STREQ(m->sound.file, "s.wav");
             EXPECT_EQ(m->sound.loop, 2);
             // The channel field is 8-bit signed, so 300 wraps to 44; -coalesce 0.1s becomes 100
             // ms.
             EXPECT_EQ(m->sound.channel, int8_t(300 - 256));
             EXPECT_EQ(m->sound.volume, 0.5f);
             EXPECT_EQ(m->sound.coalesce, 100u);
         }},
        {"music { -f m.ogg -volume 0.25 -start-offset 2s -fade-in 500 -fade-out 1s -cycles 3 }",
         [](Movie *m) {
             EXPECT_STREQ(m->music.file, "m.ogg");
             EXPECT_EQ(m->music.volume, 0.25f);
             // 2s, 500 and 1s become 2000, 500 and 1000 ms.
             EXPECT_EQ(m->music.start_offset, 2000u);
             EXPECT_EQ(m->music.fade_in, 500u);
             EXPECT_EQ(m->music.fade_out, 1000u);
             EXPECT_EQ(m->music.cycles, 3);
         }},
        {"report { -cmd word-submit }", [](Movie *m) { EXPECT_STREQ(m->report.cmd, "word-submit"); }},
        // tweens
        {"tween-linear { -from (1,2) -to (3,4) $a }",
         [](Movie *m) {
             // -from sets the body position, both base and current, while -to goes to the tween.
             EXPECT_EQ(m->body.pos.x, 1.0f);
             EXPECT_EQ(m->body.cur_pos.y, 2.0f);
             EXPECT_EQ(m->tween_linear.to.y, 4.0f);
         }},
        {"tween-alpha { -from 0.25 -to 1 $x }",
         [](Movie *m) {
             EXPECT_EQ(m->tween_alpha.from, 0.25f);
             // The movie's alpha itself starts at the from value.
             EXPECT_EQ(m->alpha, 0.25f);
             EXPECT_EQ(m->tween_alpha.to, 1.0f);
         }},
        {"tween-color { -from #red -to #00ff0080 $x }",
         [](Movie *m) {
             // A named colour gets full alpha, so #red is 0xff0000ff; the current colour starts at
             // from.
             EXPECT_EQ(m->tween_color.from, 0xff0000ffu);
             EXPECT_EQ(m->tween_color.cur_color, 0xff0000ffu);
             EXPECT_EQ(m->tween_color.to, 0x00ff0080u);
         }},
        {"tween-bezier { -t0 0.5 -g0-continuous false -c1_continuous false "
         "-control-points #v2((1,1)(2,2)(3,3) (4,4)(5,5)(6,6)) -control-points #v2((7,7)(8,8)(9,9)) $a }",
         [](Movie *m) {
             // The underscore spelling -c1_continuous is read too, and g1_continuous stays 1 when
             // not given. The second -control-points list is appended to the first; points fill
             // segments three at a time as c1, c2, end, so nine points make three segments,
             // segment 1 holding 4, 5, 6 and segment 2 ending at (9, 9).
             EXPECT_EQ(m->tween_bezier.t0, 0.5f);
             EXPECT_EQ(m->tween_bezier.g0_continuous, 0u);
             EXPECT_EQ(m->tween_bezier.g1_continuous, 1u);
             EXPECT_EQ(m->tween_bezier.c1_continuous, 0u);
             ASSERT_EQ(m->tween_bezier.segments.count, 3u);
             const BezierSegment *s = array_item<BezierSegment>(&m->tween_bezier.segments, 1);
             EXPECT_EQ(s->c1.x, 4.0f);
             EXPECT_EQ(s->c2.x, 5.0f);
             EXPECT_EQ(s->end.x, 6.0f);
             EXPECT_EQ(array_item<BezierSegment>(&m->tween_bezier.segments, 2)->end.y, 9.0f);
         }},
        {"tween-bezier { -control-points #v2((1,1)(2,2)(3,3)(4,4)) $a }",
         [](Movie *m) { EXPECT_EQ(m->tween_bezier.segments.count, 1u); }},
        // text
        {"glyph-set { -color #white -glyph-width 9 -line-height 15 -fold-case true -use-gfx true "
         "-ascii-A display { -f a } -ascii-0x41 display { -f b } -ascii-0 $zero }",
         [](Movie *m) {
             EXPECT_EQ(m->glyph_set.color, 0xffffffffu);
             EXPECT_EQ(m->glyph_set.glyph_width, 9.0f);
             EXPECT_EQ(m->glyph_set.line_height, 15.0f);
             EXPECT_EQ(m->glyph_set.fold_case, 1u);
             EXPECT_EQ(m->glyph_set.use_gfx, 1u);
             // The glyph array has 128 slots; -ascii-A and -ascii-0x41 name the same slot 65 and
             // the later one wins, while -ascii-0 names the character '0', not code zero. Slots
             // never given stay null.
             ASSERT_EQ(m->glyph_set.glyphs.count, 128u);
             EXPECT_STREQ(child(m, 65)->display.file, "b");
             EXPECT_STREQ(child(m, '0')->name, "zero");
             EXPECT_EQ(child(m, 66), nullptr);
         }},
        {"display-text { -text \"a\\nb\" -rect (100, 20) -glyphs-per-second 12 -wrap true -editable true "
         "-valign-top true -align-right true -cursor display { -f c } $font }",
         [](Movie *m) {
             // The \n escape is decoded and text_len counts the three bytes. In the next three
             // cases the later attribute of an alignment pair decides even when it is false:
             // -align-center false after -align-left true leaves align_left 0.
             EXPECT_STREQ(m->display_text.text, "a\nb");
             EXPECT_EQ(m->display_text.text_len, 3u);
             EXPECT_EQ(m->display_text.rect.x, 100.0f);
             EXPECT_EQ(m->display_text.glyphs_per_second, 12.0f);
             EXPECT_EQ(m->display_text.wrap, 1u);
             EXPECT_EQ(m->display_text.editable, 1u);
             EXPECT_EQ(m->display_text.valign_top, 1u);
             EXPECT_EQ(m->display_text.align_right, 1u);
             EXPECT_STREQ(m->display_text.cursor->display.file, "c");
             // The reference after the attributes lands in glyph_set, keeping its name font.
             EXPECT_STREQ(m->display_text.glyph_set->name, "font");
         }},
        {"display-text { -align-left true -align-center false $g }",
         [](Movie *m) { EXPECT_EQ(m->display_text.align_left, 0u); }},
        {"display-text { -align-center true -align-left true $g }",
         [](Movie *m) { EXPECT_EQ(m->display_text.align_left, 1u); }},
        {"display-text { -valign-bottom true -valign-center false $g }",
         [](Movie *m) { EXPECT_EQ(m->display_text.valign_bottom, 0u); }},
        // random placements go to the list, the field keeps its value
        {"display { -pos random-in-circle 10 -pos (5, 5) }",
         [](Movie *m) {
             // random-in-circle 10 is stored as an ellipse with both radii 10, and the plain -pos
             // after it still sets the field; only one placement is listed.
             EXPECT_EQ(m->body.pos.x, 5.0f);
             const Placement *p = m->placements;
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->target, PLACE_POS);
             EXPECT_EQ(p->dist, DIST_IN_ELLIPSE);
             EXPECT_EQ(p->p[0].f, 10.0f);
             EXPECT_EQ(p->p[1].f, 10.0f);
             EXPECT_EQ(p->next, nullptr);
         }},
        {"parallel { -velocity random-in-circles 1 2 -gravity random-on-ellipse 3 4 "
         "-pos random-in-ellipses 5 6 7 8 -pos random-scale (1,2) (3,4) $a }",
         [](Movie *m) {
             // Placements stay in source order. random-in-circles 1 2 becomes ellipses with 1 in
             // p[1] and 2 in p[3]; random-on-ellipse 3 4 puts 4 in p[1]; random-in-ellipses 5 6 7
             // 8 ends with 8 in p[3]; random-scale (1,2) (3,4) flattens its pairs, so p[2] is 3.
             const Placement *p = nth_placement(m, 0);
             EXPECT_EQ(p->target, PLACE_VEL);
             EXPECT_EQ(p->dist, DIST_IN_ELLIPSES);
             EXPECT_EQ(p->p[1].f, 1.0f);
             EXPECT_EQ(p->p[3].f, 2.0f);
             p = nth_placement(m, 1);
             EXPECT_EQ(p->target, PLACE_GRAVITY);
             EXPECT_EQ(p->dist, DIST_ON_ELLIPSE);
             EXPECT_EQ(p->p[1].f, 4.0f);
             p = nth_placement(m, 2);
             EXPECT_EQ(p->dist, DIST_IN_ELLIPSES);
             EXPECT_EQ(p->p[3].f, 8.0f);
             p = nth_placement(m, 3);
             EXPECT_EQ(p->dist, DIST_SCALE);
             EXPECT_EQ(p->p[2].f, 3.0f);
         }},
        {"delay { -dur random-in-range 0.5 1500.5 }",
         [](Movie *m) {
             // A random duration leaves the field at 0 and its bounds are rounded to ms, 0.5 to 1
             // and 1500.5 to 1501, unlike the cut-down fixed times above.
             EXPECT_EQ(m->duration, 0u);
             const Placement *p = m->placements;
             EXPECT_EQ(p->target, PLACE_DUR);
             EXPECT_EQ(p->dist, DIST_IN_RANGE);
             EXPECT_EQ(p->p[0].ms, 1);
             EXPECT_EQ(p->p[1].ms, 1501);
         }},
        {"music { -start-offset random-range 1 2.4 }",
         [](Movie *m) {
             // random-range is read like random-in-range; 2.4 becomes 2 ms.
             EXPECT_EQ(m->placements->target, PLACE_START_OFFSET);
             EXPECT_EQ(m->placements->p[1].ms, 2);
         }},
        {"tween-alpha { -from random-in-range 0.25 0.5 -to random-in-range 0 0.125 $a }",
         [](Movie *m) {
             // From and to each get their own placement target.
             EXPECT_EQ(nth_placement(m, 0)->target, PLACE_FROM_VALUE);
             EXPECT_EQ(nth_placement(m, 0)->p[0].f, 0.25f);
             EXPECT_EQ(nth_placement(m, 1)->target, PLACE_TO_VALUE);
             EXPECT_EQ(nth_placement(m, 1)->p[1].f, 0.125f);
         }},
        {"tween-color { -from random-in-range #red #blue -to random-in-range #000000 #ffffff80 $a }",
         [](Movie *m) {
             EXPECT_EQ(nth_placement(m, 0)->target, PLACE_FROM_COLOR);
             // #blue is 0x0000ffff, with full alpha like every named colour here.
             EXPECT_EQ(nth_placement(m, 0)->p[1].color, 0x0000ffffu);
             EXPECT_EQ(nth_placement(m, 1)->target, PLACE_TO_COLOR);
             EXPECT_EQ(nth_placement(m, 1)->p[1].color, 0xffffff80u);
         }},
        {"tween-linear { -from random-in-range (1,2) (3,4) -to random-on-circle 7 $a }",
         [](Movie *m) {
             // A tween-linear's -from shares the position target, and random-on-circle 7 is stored
             // as DIST_ON_ELLIPSE.
             EXPECT_EQ(nth_placement(m, 0)->target, PLACE_POS);
             EXPECT_EQ(nth_placement(m, 1)->target, PLACE_TO_POS);
             EXPECT_EQ(nth_placement(m, 1)->dist, DIST_ON_ELLIPSE);
         }},
        {"tween-bezier { -t0 random-in-range 0 0.5 $a }",
         [](Movie *m) { EXPECT_EQ(m->placements->target, PLACE_T0); }},
        {"fill-rect { -color random-in-range #black #white }",
         [](Movie *m) {
             EXPECT_EQ(m->placements->target, PLACE_COLOR);
             // #black gets full alpha, 0x000000ff.
             EXPECT_EQ(m->placements->p[0].color, 0x000000ffu);
         }},
        // children, cargo, names and comments
        {"sequence { $a cargo { $b } $c }",
         [](Movie *m) {
             // Cargo is not a child: only a and c are counted, and the block is kept in
             // sequence.cargo.
             ASSERT_EQ(movie_children(m)->count, 2u);
             EXPECT_STREQ(child(m, 0)->name, "a");
             EXPECT_STREQ(child(m, 1)->name, "c");
             ASSERT_NE(m->sequence.cargo, nullptr);
             EXPECT_EQ(m->sequence.cargo->type, MOVIE_CARGO);
             // The child array grows by MOVIE_CHILDREN_STEP.
             EXPECT_EQ(movie_children(m)->step, MOVIE_CHILDREN_STEP);
         }},
        {"tween-alpha { cargo { $b } $a cargo { $c $d } }",
         [](Movie *m) {
             // With two cargo blocks the second is kept, holding its two entries, and $a is the
             // only child.
             EXPECT_EQ(movie_children(m)->count, 1u);
             EXPECT_EQ(m->tween_alpha.cargo->cargo.children.count, 2u);
         }},
        {"box { cargo { $b } }",
         [](Movie *m) {
             // In a box the cargo block becomes the single child and box.cargo stays null; a fork,
             // next, takes it as child 0.
             EXPECT_EQ(m->box.child->type, MOVIE_CARGO);
             EXPECT_EQ(m->box.cargo, nullptr);
         }},
        {"fork { cargo { $b } }", [](Movie *m) { EXPECT_EQ(child(m, 0)->type, MOVIE_CARGO); }},
        {"/** The button. */\nmouse-action %Button { $a }",
         [](Movie *m) {
             // The % stays in the name and the doc comment is kept with its delimiters. A parsed
             // definition has no MOVIE_INSTANCE flag, and $a is a reference whose target is still
             // null.
             EXPECT_STREQ(m->name, "%Button");
             EXPECT_STREQ(m->doc, "/** The button. */");
             EXPECT_EQ(m->flags & MOVIE_INSTANCE, 0u);
             EXPECT_EQ(child(m, 0)->type, MOVIE_REF);
             EXPECT_EQ(child(m, 0)->ref.target, nullptr);
         }},
    };
    for (const BuildCase &c : cases) {
        Movie *m = build(c.src);
        // A source that failed to parse has already recorded a failure in build.
        if (!m) continue;
        SCOPED_TRACE(c.src);
        c.check(m);
        // Each case must build with no problems logged.
        EXPECT_EQ(load_problem_count(), 0u);
        movie_tree_free(m);
    }
}

// Out-of-range values are clamped: 503509 copies become MOVIE_FORK_COUNT_MAX and -1 becomes 0.
TEST(MovieBuild, CountsAndSizesThePlayerMultipliesAreClamped)
{
    // Each is reported once (see the parser's tests) and the file loads.
    const BuildCase cases[] = {
        {"fork { -count 503509 $a }", [](Movie *m) { EXPECT_EQ(m->fork.copies, MOVIE_FORK_COUNT_MAX); }},
        {"fork { -count -1 $a }", [](Movie *m) { EXPECT_EQ(m->fork.copies, 0u); }},
        {"display { -pre-scale (100, -17) }",
         [](Movie *m) {
             // Pre-scale is clamped in magnitude with its sign kept, so 100 becomes the limit and
             // -17 its negative.
             EXPECT_EQ(m->display.pre_scale.x, MOVIE_PRE_SCALE_MAX);
             EXPECT_EQ(m->display.pre_scale.y, -MOVIE_PRE_SCALE_MAX);
         }},
    };
    for (const BuildCase &c : cases) {
        Movie *m = build(c.src);
        if (!m) continue;
        SCOPED_TRACE(c.src);
        c.check(m);
        // Each clamped case logs exactly one problem yet still builds.
        EXPECT_EQ(load_problem_count(), 1u);
        movie_tree_free(m);
    }
    // Clears the log so the last case's problem is not left for later tests.
    load_problems_clear();
}

TEST(MovieBuild, CargoWithDefinitionsKeepsThem)
{
    // A cargo block holding a definition rather than references logs one problem but keeps the
    // display as its entry.
    Movie *m = build("cargo { display { -f a } }");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(load_problem_count(), 1u);
    ASSERT_EQ(m->cargo.children.count, 1u);
    EXPECT_EQ(static_cast<Movie *>(array_get(&m->cargo.children, 0))->type, MOVIE_DISPLAY);
    movie_tree_free(m);
    load_problems_clear();
}

TEST(MovieBuild, Constructors)
{
    Movie *r = movie_make_report("go");
    Movie *d = movie_make_delay(250);
    // Position (1, 2), duration 300, then children passed as a variadic list ended by a Movie null
    // pointer.
    Movie *seq = movie_make_sequence(1.0f, 2.0f, 300, r, d, (Movie *)nullptr);
    EXPECT_EQ(seq->type, MOVIE_SEQUENCE);
    // Built movies carry MOVIE_INSTANCE, their children included.
    EXPECT_EQ(seq->flags, MOVIE_INSTANCE);
    EXPECT_EQ(seq->body.pos.y, 2.0f);
    // Unlike a parsed -pos, the constructor sets only the base position; cur_pos stays 0.
    EXPECT_EQ(seq->body.cur_pos.y, 0.0f);
    EXPECT_EQ(seq->duration, 300u);
    ASSERT_EQ(seq->sequence.children.count, 2u);
    EXPECT_STREQ(child(seq, 0)->report.cmd, "go");
    EXPECT_EQ(child(seq, 1)->duration, 250u);
    EXPECT_EQ(child(seq, 1)->flags, MOVIE_INSTANCE);

    // From (1, 2) to (3, 4), with seq as its only child.
    Movie *tw = movie_make_tween_linear(1, 2, 3, 4, 100, seq, (Movie *)nullptr);
    EXPECT_EQ(tw->tween_linear.to.x, 3.0f);
    EXPECT_EQ(tw->body.pos.x, 1.0f);
    Movie *par = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
    EXPECT_EQ(par->parallel.children.count, 0u);
    Movie *box = movie_make_box(0, par);
    // The box is marked borrowed, so freeing it leaves par alive, which the cleanup relies on.
    EXPECT_EQ(box->box.borrowed, 1u);
    Movie *ref = movie_make_ref("n", tw);
    // A plain reference has no flags and does not own tw; the owning one below does, and takes the
    // name.
    EXPECT_EQ(ref->flags, 0u);
    EXPECT_EQ(ref->ref.owns_target, 0u);
    Movie *own = movie_make_owning_ref("n", tw);
    EXPECT_EQ(own->ref.owns_target, 1u);
    EXPECT_STREQ(own->name, "n");

    movie_tree_free(own);  // frees tw and everything below it
    // ref still points at tw, now freed, so its target is cleared before ref itself is freed.
    ref->ref.target = nullptr;
    movie_tree_free(ref);
    movie_tree_free(box);  // borrowed: par stays
    // par is freed on its own after its borrowing box.
    movie_tree_free(par);
}

TEST(MovieBuild, CargoSet)
{
    // The cargo holds two references, slot and other, that cargo_set fills by name.
    Movie *m = build("sequence { cargo { $slot $other } $a }");
    ASSERT_NE(m, nullptr);
    Movie *cargo = m->sequence.cargo;
    // The cargo's i-th reference entry.
    auto entry = [&](uint32_t i) { return static_cast<Movie *>(array_get(&cargo->cargo.children, i)); };

    Movie *plain = movie_make_delay(1);  // no name: takes the key
    cargo_set(m, "slot", plain);
    EXPECT_EQ(entry(0)->ref.target, plain);
    EXPECT_STREQ(plain->name, "slot");

    Movie *named = movie_make_delay(2);  // named otherwise: wrapped in a box named after the key
    named->name = str_dup("else");
    cargo_set(m, "other", named);
    // The entry now targets the box, which owns named since borrowed is 0.
    Movie *box = entry(1)->ref.target;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, MOVIE_BOX);
    EXPECT_STREQ(box->name, "other");
    EXPECT_EQ(box->box.child, named);
    EXPECT_EQ(box->box.borrowed, 0u);

    Movie *extra = movie_make_delay(3);  // every "slot" entry is taken: append an owning reference
    cargo_set(m, "slot", extra);
    // No unfilled slot entry remained, so a third entry is appended.
    ASSERT_EQ(cargo->cargo.children.count, 3u);
    EXPECT_EQ(entry(2)->ref.target, extra);
    EXPECT_EQ(entry(2)->ref.owns_target, 1u);
    EXPECT_STREQ(entry(2)->name, "slot");

    // The first two targets are not owned by their entries: free them here.
    entry(0)->ref.target = nullptr;
    entry(1)->ref.target = nullptr;
    movie_tree_free(plain);
    // Freeing the box also frees named, which it owns; extra goes with m through its owning entry.
    movie_tree_free(box);
    movie_tree_free(m);
}

TEST(MovieBuild, CargoSetWithoutCargoDoesNothing)
{
    // No cargo block, so there is no key to fill.
    Movie *m = build("sequence { $a }");
    ASSERT_NE(m, nullptr);
    Movie *v = movie_make_delay(1);
    cargo_set(m, "x", v);
    // The value is left unnamed and stays with the caller, who frees it.
    EXPECT_EQ(v->name, nullptr);
    movie_tree_free(v);
    movie_tree_free(m);
}

}  // namespace
