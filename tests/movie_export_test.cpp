// The movie writer: layout, blank lines between top-level movies, attribute
// order, defaults left out and the value formats.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeb_movie_export.h"

namespace {

// Allocates a movie through movie_new and, only when a name is given, attaches a duplicate of it.
// Without a name the movie exports with no name after its keyword.
Movie *mk(MovieType type, const char *name = nullptr)
{
    Movie *m = movie_new(type);
    if (name) m->name = str_dup(name);
    return m;
}

// Builds a display movie whose file is a duplicate of file. Every display case here writes that
// file as -f, even when nothing else differs from the defaults.
Movie *display(const char *file)
{
    Movie *m = mk(MOVIE_DISPLAY);
    m->display.file = str_dup(file);
    return m;
}

// Appends the children to the array movie_children returns for the parent, in the order given, and
// the export lists them in that order. An empty list leaves the parent without children, as in the
// one-line "parallel { }" case.
Movie *with(Movie *parent, std::initializer_list<Movie *> children)
{
    for (Movie *c : children) array_push(movie_children(parent), c);
    return parent;
}

// Builds a zeroed Placement, fills pl.p from index 0 in the order given and passes it to
// movie_add_placement. Entries not supplied stay zero from the initializer.
Movie *placed(Movie *m, uint32_t target, uint32_t dist, std::initializer_list<PlacementParam> p)
{
    Placement pl = {};
    pl.target = target;
    pl.dist = dist;
    int i = 0;
    for (PlacementParam v : p) pl.p[i++] = v;
    movie_add_placement(m, &pl);
    return m;
}

// Puts a float into PlacementParam's f member, so float parameters can sit in the same list as
// colour and millisecond ones.
PlacementParam f(float v)
{
    PlacementParam p;
    p.f = v;
    return p;
}

// Exports the movies as top-level movies, from a fresh writer state, and
// frees them.
std::string export_all(std::initializer_list<Movie *> movies)
{
    // The memory stream collects everything movie_list_export writes. buf and len hold the final
    // text only after fclose, which is why the string is built after the stream is closed.
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    movie_export_reset();
    // The movies go into a zeb_array because movie_list_export takes a list. The list's order is
    // the export order, and the blank-line layout depends on it.
    zeb_array list;
    array_init(&list);
    for (Movie *m : movies) array_push(&list, m);
    movie_list_export(&list, out);
    std::fclose(out);
    // Copies exactly len bytes, so trailing newlines and blank lines stay part of what is
    // compared.
    std::string s(buf, len);
    std::free(buf);
    // Monadic records are never freed by movie_free: these are the test's own.
    for (uint32_t i = 0; i < list.count; i++) static_cast<Movie *>(array_get(&list, i))->flags &= ~MOVIE_MONADIC;
    // movie_list_free releases the movies in the list, and array_free_storage then releases the
    // list's own storage.
    movie_list_free(&list);
    array_free_storage(&list);
    return s;
}

// One table row: a label printed when the check fails, and a builder called only when the case
// runs, so each case exports freshly built movies. The last field is the exact text expected.
struct Case {
    const char *what;
    std::function<Movie *()> build;
    const char *text;
};

void run(const std::vector<Case> &cases)
{
    // Each case is exported as the only top-level movie. So a one-line movie ends in a single
    // newline, while a multi-line one ends in "}\n\n".
    for (const Case &c : cases) EXPECT_EQ(export_all({c.build()}), c.text) << c.what;
}

}  // namespace

// Covers number and vector formatting, durations, colour alpha, values close to zero and which
// names are written. For example, 9999 ms stays as "9999", while 20000 becomes "20.0s" and 12345
// becomes "12.3s".
TEST(MovieExport, ValueFormats)
{
    run({
        {"one line", [] { Movie *m = display("a.png"); m->body.pos = {3, 4}; return m; },
         "display { -pos (3,4) -f a.png }\n"},
        {"numbers", [] {
             // Only values that differ from the defaults appear. -pos and -mass come first, then
             // -f, then the type's own -pre-rotate and -pre-scale.
             Movie *m = display("a.png");
             m->body.pos = {-0.25f, 0};
             m->body.mass = 2;
             m->display.pre_rotate = 1.5f;
             m->display.pre_scale = {0.5f, 1};
             return m; },
         "display { -pos (-0.25,0) -mass 2 -f a.png -pre-rotate 1.5 -pre-scale (0.5,1) }\n"},
        {"large number kept whole", [] { Movie *m = display("a"); m->display.pre_rotate = 0x1p100f; return m; },
         "display { -f a -pre-rotate 1267650600228229401496703205376 }\n"},
        {"tiny values left out", [] { Movie *m = display("a"); m->body.pos = {0.0005f, -0.001f}; return m; },
         "display { -f a }\n"},
        {"zero delay", [] { return mk(MOVIE_DELAY); }, "delay { -dur 0 }\n"},
        {"short duration", [] { Movie *m = mk(MOVIE_DELAY); m->duration = 9999; return m; },
         "delay { -dur 9999 }\n"},
        {"long duration", [] { Movie *m = mk(MOVIE_DELAY); m->duration = 20000; return m; },
         "delay { -dur 20.0s }\n"},
        {"long duration rounded", [] { Movie *m = mk(MOVIE_DELAY); m->duration = 12345; return m; },
         "delay { -dur 12.3s }\n"},
        {"opaque colour", [] { Movie *m = mk(MOVIE_FILL_RECT); m->fill_rect.color = 0xFF0000FFu; return m; },
         "fill-rect { -color #FF0000 }\n"},
        {"translucent colour", [] { Movie *m = mk(MOVIE_FILL_RECT); m->fill_rect.color = 0xFF000080u; return m; },
         "fill-rect { -color #FF000080 }\n"},
        {"common flags", [] {
             // The name %N is written after the keyword, unlike $x and a[1] below. The common
             // attributes follow in a fixed order: velocity, gravity, z, then the flags.
             // MOVIE_INSTANCE adds no attribute. export_all clears MOVIE_MONADIC only after
             // exporting, so -monadic true is still in the text.
             Movie *m = mk(MOVIE_DELAY, "%N");
             m->z = -3;
             m->flags = MOVIE_ABSOLUTE | MOVIE_MONADIC | MOVIE_ACTION_CLOCK | MOVIE_INSTANCE;
             m->body.vel = {1, 0};
             m->body.gravity = {0, 9.8f};
             return m; },
         "delay %N { -velocity (1,0) -gravity (0,9.8) -z -3 -absolute true -monadic true -use-action-clock true }\n"},
        {"made-up name", [] { return mk(MOVIE_DELAY, "$x"); }, "delay { -dur 0 }\n"},
        {"indexed name", [] { return mk(MOVIE_DELAY, "a[1]"); }, "delay { -dur 0 }\n"},
        {"documented", [] { Movie *m = mk(MOVIE_DELAY); m->doc = str_dup("/** hi */"); return m; },
         "\n/** hi */\ndelay { -dur 0 }\n"},
    });
}

// Covers each type's own attributes. A movie with children, or a box around a real movie, is
// spread over several lines with four-space indents and a trailing blank line. A box around a
// reference stays on one line as "box { $x }".
TEST(MovieExport, TypeAttributes)
{
    run({
        {"display blends", [] { Movie *m = display("a"); m->display.blend = BLEND_ADDITIVE; m->display.salpha = 1; m->display.top_left = 1; return m; },
         "display { -f a -salpha true -top-left true -blend additive }\n"},
        {"mixed blend", [] { Movie *m = display("a"); m->display.blend = BLEND_ADDITIVE | BLEND_DODGE; return m; },
         "display { -f a -blend none }\n"},
        {"fill-rect", [] {
             // The colour field is never set in this case, yet "-color #000000" is written ahead
             // of -top-left. fill = 0 shows as "-fill false".
             Movie *m = mk(MOVIE_FILL_RECT);
             m->fill_rect.rect = {10, 20};
             m->fill_rect.top_left = 1;
             m->fill_rect.fill = 0;
             m->fill_rect.blend = BLEND_MULTIPLY;
             return m; },
         "fill-rect { -rect (10,20) -color #000000 -top-left true -fill false -blend multiply }\n"},
        {"report", [] { Movie *m = mk(MOVIE_REPORT); m->report.cmd = str_dup("word-submit"); return m; },
         "report { -cmd word-submit }\n"},
        {"wait without command", [] { return mk(MOVIE_WAIT); }, "wait { }\n"},
        {"sound", [] {
             // channel is stored as the int8_t -56 and is expected as 200, the same byte read
             // unsigned. loop 0 is written as "forever".
             Movie *m = mk(MOVIE_SOUND);
             m->sound.file = str_dup("s.wav");
             m->sound.loop = 0;
             m->sound.channel = int8_t(-56);
             m->sound.volume = 0.5f;
             m->sound.coalesce = 40;
             return m; },
         "sound { -f s.wav -loop forever -channel 200 -volume 0.5 -coalesce 40 }\n"},
        {"music", [] {
             // cycles -1 is written as "forever", while the next case's 3 is written as a plain
             // count.
             Movie *m = mk(MOVIE_MUSIC);
             m->music.file = str_dup("m.ogg");
             m->music.fade_in = 10;
             m->music.fade_out = 20;
             m->music.start_offset = 30;
             m->music.cycles = -1;
             return m; },
         "music { -f m.ogg -fade-in 10 -fade-out 20 -start-offset 30 -cycles forever }\n"},
        {"music cycles", [] { Movie *m = mk(MOVIE_MUSIC); m->music.cycles = 3; m->music.volume = 0.25f; return m; },
         "music { -volume 0.25 -cycles 3 }\n"},
        {"tween-alpha", [] { return mk(MOVIE_TWEEN_ALPHA); }, "tween-alpha { -from 1 -to 0 }\n"},
        {"tween-color", [] { return mk(MOVIE_TWEEN_COLOR); }, "tween-color { -from #FFFFFF -to #000000 }\n"},
        {"tween-linear", [] { Movie *m = mk(MOVIE_TWEEN_LINEAR); m->body.pos = {1, 2}; m->tween_linear.to = {3, 4}; return m; },
         "tween-linear { -from (1,2) -to (3,4) }\n"},
        {"fork", [] { Movie *m = with(mk(MOVIE_FORK), {mk(MOVIE_REF, "x")}); m->fork.copies = 3; return m; },
         "fork {\n    -count 3\n    $x\n}\n\n"},
        {"box of a reference", [] { Movie *m = mk(MOVIE_BOX); m->box.child = mk(MOVIE_REF, "x"); return m; },
         "box { $x }\n"},
        {"box of a movie", [] { Movie *m = mk(MOVIE_BOX); m->box.child = display("a"); return m; },
         "box {\n    display {  -f a  }\n}\n\n"},
        {"mouse-action", [] {
             Movie *m = with(mk(MOVIE_MOUSE_ACTION), {mk(MOVIE_REF, "a")});
             m->mouse_action.rect = {10, 20};
             m->mouse_action.auto_toggle = 0;
             m->mouse_action.top_left = 1;
             return m; },
         "mouse-action {\n    -rect (10,20)\n    -auto-toggle false\n    -top-left true\n    $a\n}\n\n"},
        {"parallel with cargo", [] {
             // The cargo is written as its own inline block between the attributes and the
             // children. loop 0 again becomes "forever".
             Movie *m = with(mk(MOVIE_PARALLEL), {mk(MOVIE_REF, "a")});
             m->parallel.choose_k = 2;
             m->parallel.loop = 0;
             m->parallel.shuffle = 1;  // not written
             m->parallel.cargo = with(mk(MOVIE_CARGO), {});
             array_push(&m->parallel.cargo->cargo.children, mk(MOVIE_REF, "c"));
             return m; },
         "parallel {\n    -choose-k 2\n    -loop forever\n    cargo {  $c  }\n    $a\n}\n\n"},
        {"sequence", [] {
             // Unlike parallel, sequence writes -shuffle, and the order is -loop, -shuffle,
             // -choose-k.
             Movie *m = with(mk(MOVIE_SEQUENCE), {mk(MOVIE_REF, "a")});
             m->sequence.loop = 3;
             m->sequence.shuffle = 1;
             m->sequence.choose_k = 1;
             return m; },
         "sequence {\n    -loop 3\n    -shuffle true\n    -choose-k 1\n    $a\n}\n\n"},
        {"sequence child on one line", [] { Movie *d = display("a.png"); d->body.pos = {3, 4}; return with(mk(MOVIE_SEQUENCE), {d}); },
         "sequence {\n    display {  -pos (3,4)  -f a.png  }\n}\n\n"},
        {"tween-bezier", [] {
             // The two continuity flags are written with underscores. The one segment's three
             // points become a single #v2(...) list with a space before its closing parenthesis.
             Movie *m = with(mk(MOVIE_TWEEN_BEZIER), {mk(MOVIE_REF, "x")});
             m->body.pos = {1, 2};
             m->tween_bezier.g1_continuous = 0;
             m->tween_bezier.c1_continuous = 0;
             m->tween_bezier.t0 = 0.5f;  // not written
             BezierSegment s = {{0, 1}, {2, 3}, {4.5f, 5}};
             array_push_copy(&m->tween_bezier.segments, &s, sizeof s);
             return m; },
         "tween-bezier {\n    -from (1,2)\n    -g1_continuous false\n    -c1_continuous false\n"
         "    -control-points #v2((0,1) (2,3) (4.5,5) )\n    $x\n}\n\n"},
        {"display-text", [] {
             // text_len 7 counts a, tab, b, quote, c, backslash and newline. The -text value
             // escapes the tab, quote, backslash and newline, follows the flags, and is followed
             // by the glyph-set reference.
             Movie *m = mk(MOVIE_DISPLAY_TEXT);
             m->display_text.text = str_dup("a\tb\"c\\\n");
             m->display_text.text_len = 7;
             m->display_text.wrap = 1;
             m->display_text.valign_bottom = 1;
             m->display_text.rect = {100, 50};
             m->display_text.glyphs_per_second = 20;
             m->display_text.glyph_set = mk(MOVIE_REF, "font");
             return m; },
         "display-text {\n    -wrap true\n    -valign-bottom true\n    -rect (100,50)\n    -glyphs-per-second 20\n"
         "    -text \"a\\tb\\\"c\\\\\\n\"\n    $font\n}\n\n"},
        {"display-text without text", [] { Movie *m = mk(MOVIE_DISPLAY_TEXT); m->display_text.glyph_set = mk(MOVIE_REF, "f"); return m; },
         "display-text {\n    -text \"\"\n    $f\n}\n\n"},
        {"glyph set", [] {
             // Slot 10 is keyed as "-ascii-0x0A" with its movie on the next line, and slot 'A' as
             // "-ascii-A" with its movie on the same line. The colour's FF alpha is dropped, as
             // for plain colours.
             Movie *m = mk(MOVIE_GLYPH_SET);
             movie_glyph_slots(m)[10] = display("nl.png");
             movie_glyph_slots(m)['A'] = display("a.png");
             m->glyph_set.color = 0x102030FFu;
             m->glyph_set.glyph_width = 9;
             m->glyph_set.use_gfx = 1;
             return m; },
         "glyph-set {\n    -color #102030\n    -glyph-width 9\n    -use-gfx true\n"
         "    -ascii-0x0A\n     display {  -f nl.png  }\n    -ascii-A     display {  -f a.png  }\n}\n\n"},
    });
}

// Letters, digits, '?', the double quote and the backslash come after "-ascii-" as the characters
// themselves. Space, backquote, 0 and 127 come as two-digit uppercase hex followed by a line
// break.
TEST(MovieExport, GlyphKeywords)
{
    struct Case {
        unsigned code;
        const char *keyword;
    } cases[] = {
        {'a', "-ascii-a "}, {'0', "-ascii-0 "},    {'?', "-ascii-? "},    {'"', "-ascii-\" "},
        {'\\', "-ascii-\\ "}, {' ', "-ascii-0x20\n "}, {'`', "-ascii-0x60\n "}, {0, "-ascii-0x00\n "},
        {127, "-ascii-0x7F\n "},
    };
    // Each code gets a fresh glyph set with one reference in that slot. The keyword text is
    // followed by the reference on its own indented line.
    for (const Case &c : cases) {
        Movie *m = mk(MOVIE_GLYPH_SET);
        movie_glyph_slots(m)[c.code] = mk(MOVIE_REF, "g");
        std::string want = std::string("glyph-set {\n    ") + c.keyword + "    $g\n}\n\n";
        EXPECT_EQ(export_all({m}), want) << c.code;
    }
}

// A placement is written as the attribute name, the distribution keyword and its parameters, ahead
// of the movie's other attributes. Four floats pair into two (x,y) vectors, while ellipse
// parameters stay bare numbers.
TEST(MovieExport, Placements)
{
    run({
        {"vector range", [] { return placed(display("a"), PLACE_POS, DIST_IN_RANGE, {f(1), f(2), f(3), f(4)}); },
         "display { -pos random-in-range (1,2) (3,4)  -f a }\n"},
        {"from of a moving tween", [] { return placed(mk(MOVIE_TWEEN_LINEAR), PLACE_POS, DIST_SCALE, {f(1), f(1), f(2), f(2)}); },
         "tween-linear { -from random-scale (1,1) (2,2)  }\n"},
        {"ellipse", [] { return placed(mk(MOVIE_DELAY), PLACE_VEL, DIST_ON_ELLIPSE, {f(5), f(6)}); },
         "delay { -velocity random-on-ellipse 5 6  }\n"},
        {"two ellipses", [] { return placed(mk(MOVIE_DELAY), PLACE_GRAVITY, DIST_IN_ELLIPSES, {f(1), f(2), f(3), f(4)}); },
         "delay { -gravity random-in-ellipses 1 2  3 4  }\n"},
        {"colours always eight digits", [] {
             // Placement colours keep all eight hex digits even with an FF alpha. The plain -color
             // that follows drops it to six.
             PlacementParam a, b;
             a.color = 0x000000FFu;
             b.color = 0xFFFFFFFFu;
             return placed(mk(MOVIE_FILL_RECT), PLACE_COLOR, DIST_IN_RANGE, {a, b}); },
         "fill-rect { -color random-in-range #000000FF #FFFFFFFF  -color #000000 }\n"},
        {"numbers", [] { return placed(with(mk(MOVIE_TWEEN_ALPHA), {}), PLACE_TO_VALUE, DIST_IN_RANGE, {f(0.5f), f(1)}); },
         "tween-alpha { -to random-in-range 0.5 1  -from 1 -to 0 }\n"},
        {"integers on their own lines", [] {
             // Millisecond parameters use the ms member. Inside a multi-line parent the placement
             // gets its own line, with two spaces after -dur and one before the line break.
             PlacementParam a, b;
             a.ms = 100;
             b.ms = 200;
             return placed(with(mk(MOVIE_SEQUENCE), {mk(MOVIE_REF, "x")}), PLACE_DUR, DIST_IN_RANGE, {a, b}); },
         "sequence {\n    -dur  random-in-range 100 200 \n    $x\n}\n\n"},
        {"rect", [] { return placed(mk(MOVIE_DELAY), PLACE_RECT, DIST_IN_RANGE, {f(1), f(2), f(3), f(4)}); },
         "delay { -rect random-in-range (1,2) (3,4)  }\n"},
    });
}

// In the expected text, only the first two displays sit on adjacent lines. After the sequence,
// every movie but the last is followed by a blank line, and the last ends with one newline.
TEST(MovieExport, BlankLinesBetweenTopLevelMovies)
{
    std::string got = export_all({display("a.png"), display("b.png"),
                                  with(mk(MOVIE_SEQUENCE), {display("c.png")}), display("d.png"),
                                  mk(MOVIE_DELAY), mk(MOVIE_DELAY)});
    EXPECT_EQ(got,
              "display { -f a.png }\n"
              "display { -f b.png }\n"
              "sequence {\n    display {  -f c.png  }\n}\n\n"
              "display { -f d.png }\n\n"
              "delay { -dur 0 }\n\n"
              "delay { -dur 0 }\n");

    // A parent without children but with a cargo is short; its cargo does
    // not count as a top-level movie.
    Movie *p = mk(MOVIE_PARALLEL);
    // The cargo is not a child, so this parallel stays on one line with its cargo block inline,
    // and a blank line follows it.
    p->parallel.cargo = mk(MOVIE_CARGO);
    array_push(&p->parallel.cargo->cargo.children, mk(MOVIE_REF, "c"));
    EXPECT_EQ(export_all({display("a"), p, mk(MOVIE_PARALLEL)}),
              "display { -f a }\n"
              "parallel { cargo { $c } }\n\n"
              "parallel { }\n");
}

namespace {

// Thrown by throwing_end, which stands in for the saved zeb_process_end. It lets the test regain
// control after the exporter reports a fatal type.
struct FatalEnd {};
// Ignores the exit code and leaves by throwing. The noreturn attribute holds because it never
// returns normally.
[[noreturn]] void throwing_end(int)
{
    throw FatalEnd{};
}

}  // namespace

// Each case gives a movie_alloc movie a type set by hand. Exporting it must end the process
// through zeb_process_end, after writing to stderr a message that names the type and contains
// "zeb_movie_export".
TEST(MovieExport, UndefinedTypesAreFatal)
{
    struct Case {
        uint32_t type;
        const char *message;
    } cases[] = {
        {MOVIE_UNDEF, "Tried to export undefined movie type 'MOVIE_UNDEF'"},
        {MOVIE_MAX_TYPES, "Tried to export bogus movie type 'MOVIE_MAX_TYPES'"},
    };
    for (const Case &c : cases) {
        Movie *m = movie_alloc();
        m->type = MovieType(c.type);
        // The hook is swapped before capturing stderr and restored afterwards on both paths. That
        // way later tests see the saved hook even though movie_export leaves by exception.
        auto saved = zeb_process_end;
        zeb_process_end = throwing_end;
        testing::internal::CaptureStderr();
        bool fatal = false;
        try {
            movie_export(m, stdout, 0);
        } catch (const FatalEnd &) {
            fatal = true;
        }
        std::string err = testing::internal::GetCapturedStderr();
        zeb_process_end = saved;
        EXPECT_TRUE(fatal) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("zeb_movie_export"), std::string::npos) << err;
        zeb_free(m);
    }
}
