// Glyph sets and display-text movies: folding, word fit, layout with wrapping
// and alignment, the cursor, the text operations, and the typing effect and
// drawing through the player on the harness clock.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeb_draw.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_surface.h"
#include "zeb_text.h"

namespace {

// A glyph set whose glyphs are delays carrying their character in char_code
// (or, with glyph_type MOVIE_FILL_RECT, 2x2 rectangles).
Movie *make_glyph_set(const char *glyphs, float w = 10, float h = 14, bool fold = false,
                      MovieType glyph_type = MOVIE_DELAY)
{
    // Each character of glyphs becomes one glyph movie in the slot indexed by its code, with
    // char_code set so that lookups and layouts can be checked by character.
    Movie *gs = movie_new(MOVIE_GLYPH_SET);
    gs->glyph_set.glyph_width = w;
    gs->glyph_set.line_height = h;
    gs->glyph_set.fold_case = fold;
    for (const char *p = glyphs; *p; p++) {
        Movie *g = movie_new(glyph_type);
        g->char_code = uint32_t(*p);
        // A 2x2 rectangle gives each glyph a drawn size, so a draw item's rect centre shows where
        // the glyph was placed.
        if (glyph_type == MOVIE_FILL_RECT) g->fill_rect.rect = Vec2{2, 2};
        movie_glyph_slots(gs)[uint32_t(*p)] = g;
    }
    return gs;
}

Movie *make_gfx_set(uint32_t colour = 0x7F7F7FFFu)
{
    // No slots are filled here. With use_gfx set, the tests expect a glyph for any code up to 127,
    // drawn in this colour unless a transform overrides it.
    Movie *gs = movie_new(MOVIE_GLYPH_SET);
    gs->glyph_set.use_gfx = 1;
    gs->glyph_set.color = colour;
    return gs;
}

// Bit flags that combine with |. make_text maps each flag onto one display_text field, and any
// flag left out leaves its field false.
enum : unsigned { WRAP = 1, LEFT = 2, RIGHT = 4, TOP = 8, BOTTOM = 16, EDITABLE = 32 };

Movie *make_text(Movie *gs, float rw, float rh, unsigned opts)
{
    // gs may be null (the Cursor test passes none) or a reference. The tests afterwards free only
    // this movie, and free a glyph set themselves only when it sits behind a reference.
    Movie *m = movie_new(MOVIE_DISPLAY_TEXT);
    m->display_text.glyph_set = gs;
    m->display_text.rect = Vec2{rw, rh};
    m->display_text.wrap = (opts & WRAP) != 0;
    m->display_text.align_left = (opts & LEFT) != 0;
    m->display_text.align_right = (opts & RIGHT) != 0;
    m->display_text.valign_top = (opts & TOP) != 0;
    m->display_text.valign_bottom = (opts & BOTTOM) != 0;
    m->display_text.editable = (opts & EDITABLE) != 0;
    return m;
}

std::string num(float v)
{
    char buf[32];
    // Negative zero compares equal to 0 and prints as 0, so a centred glyph at -0 still reads "0".
    // %g keeps halves such as -45.5 and drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%g", double(v) == 0 ? 0.0 : double(v));
    return buf;
}

// "c@x,y" of every laid-out glyph; a glyph whose cur_pos differs from its pos
// is marked with "!".
std::string laid_out(const Movie *m)
{
    std::string out;
    const zeb_array &chars = m->display_text.chars;
    for (uint32_t i = 0; i < chars.count; i++) {
        const Movie *g = static_cast<const Movie *>(array_get(&chars, i));
        if (!out.empty()) out += ' ';
        out += char(g->char_code);
        // Positions are glyph centres measured from the centre of the text rect. For example,
        // three 10-wide glyphs centred on one line sit at -10, 0 and 10.
        out += '@' + num(g->body.pos.x) + ',' + num(g->body.pos.y);
        // No expected string contains "!", so each layout must set cur_pos along with pos, rather
        // than leave the glyph to move there.
        if (g->body.pos.x != g->body.cur_pos.x || g->body.pos.y != g->body.cur_pos.y) out += '!';
    }
    return out;
}

// ---------------------------------------------------------------------------

TEST(TextGlyph, FoldAndLookup)
{
    struct Case {
        const char *glyphs;
        bool fold;
        bool gfx;
        int c;
        int folded;
        int found;  // char_code of the glyph found, 0 for none
    };
    // glyph_fold gives the code used for lookup. That is 0 outside 0..127, the code itself when
    // folding is off or the character has its own glyph, and otherwise the other case of a letter.
    // glyph_for then returns that slot or null.
    const Case cases[] = {
        {"ABC", true, false, 'a', 'A', 'A'},    // lower letter takes the capital
        {"abc", true, false, 'B', 'b', 'b'},    // and the other way round
        {"Aa", true, false, 'a', 'a', 'a'},     // own glyph wins
        {"ABC", false, false, 'a', 'a', 0},     // no folding without -fold-case
        {"ABC", true, false, 'z', 'z', 0},      // neither case has a glyph
        {"1", true, false, '1', '1', '1'},      // non-letters never fold
        {"ABC", true, false, 200, 0, 0},        // codes above 127 become 0
        {"ABC", true, false, -3, 0, 0},
        {"", true, true, 'q', 'q', 'q'},        // built-in font: every character
        {"", false, true, 300, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.glyphs) + " char " + std::to_string(c.c));
        Movie *gs = c.gfx ? make_gfx_set() : make_glyph_set(c.glyphs, 10, 14, c.fold);
        // make_gfx_set takes no fold flag, so the flag is set here for each case.
        gs->glyph_set.fold_case = c.fold;
        EXPECT_EQ(glyph_fold(c.c, gs), c.folded);
        Movie *g = glyph_for(c.c, gs);
        EXPECT_EQ(g ? int(g->char_code) : 0, c.found);
        // The built-in font has no slots, yet it must still return a glyph for an in-range
        // character.
        if (c.gfx) {
            ASSERT_NE(g, nullptr);
        }
        movie_free(gs);
    }
}

TEST(TextGlyph, WordFit)
{
    struct Case {
        const char *text;
        uint32_t pos;
        uint32_t room;
        bool fits;
    };
    // Glyphs for a..e only: other characters take no room.
    const Case cases[] = {
        {"abc de", 0, 3, true},   {"abc de", 0, 2, false}, {"abc de", 4, 2, true},
        {"abc de", 3, 0, true},   // a word starting at white space is empty
        {"axxb", 0, 2, true},     // x has no glyph
        {"ab\ncd", 0, 2, true},   {"ab\tcd", 0, 2, true}, {"abcde", 0, 0, false},
        {"", 0, 0, true},
    };
    // room counts glyph cells, not pixels: "abc" fits in 3 although the glyphs are 10 wide. A word
    // ends at a space, tab or newline.
    Movie *gs = make_glyph_set("abcde");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        // The length is passed separately, so the empty case asks about position 0 of a
        // zero-length text.
        EXPECT_EQ(text_word_fits(gs, c.text, uint32_t(std::string(c.text).size()), c.pos, c.room),
                  c.fits);
    }
    movie_free(gs);
}

TEST(TextLayout, Examples)
{
    struct Case {
        const char *name;
        const char *text;
        const char *glyphs;
        bool fold;
        float rw, rh;
        unsigned opts;
        const char *expected;
    };
    // Glyphs are 10 wide and 14 high. In the first case the 45-wide rect holds 4 cells, so "abc "
    // fills line one and "defg" line two. The trailing space is not centred with its line, which
    // gives -10, 0 and 10 above and -15 to 15 below, with the lines at y -7 and 7.
    const char *lower = "abcdefgxy";
    const Case cases[] = {
        {"wrap: the space takes the last place", "abc defg", lower, false, 45, 100, WRAP,
         "a@-10,-7 b@0,-7 c@10,-7 d@-15,7 e@-5,7 f@5,7 g@15,7"},
        {"blank lines collapse", "a\n\nb", lower, false, 100, 100, 0, "a@0,-7 b@0,7"},
        {"white space at a break collapses", "ab    cd", lower, false, 30, 100, WRAP,
         "a@-5,-7 b@5,-7 c@-5,7 d@5,7"},
        {"tab separates but takes no room", "ab\tcd", lower, false, 100, 100, 0,
         "a@-15,0 b@-5,0 c@5,0 d@15,0"},
        {"word longer than a line: broken until its tail fits", "abcde", lower, false, 25, 100,
         WRAP, "a@0,-21 b@0,-7 c@0,7 d@-5,21 e@5,21"},
        {"glyphless characters take no room in the fit", "ab xyc", "abc", false, 30, 100, WRAP,
         "a@-5,-7 b@5,-7 c@0,7"},
        {"rect narrower than a glyph: no wrapping", "abc def", lower, false, 5, 100, WRAP,
         "a@-30,0 b@-20,0 c@-10,0 d@10,0 e@20,0 f@30,0"},
        {"fold-case uses the capitals", "abc", "ABC", true, 100, 100, 0, "A@-10,0 B@0,0 C@10,0"},
        {"without fold-case missing glyphs vanish", "aBc", "ABC", false, 100, 100, 0, "B@0,0"},
        {"bytes above 127 have no glyph", "a\xE9"
                                          "b",
         lower, false, 100, 100, 0, "a@-5,0 b@5,0"},
        {"align left", "ab cd\nef", lower, false, 100, 100, WRAP | LEFT,
         "a@-45,-7 b@-35,-7 c@-15,-7 d@-5,-7 e@-45,7 f@-35,7"},
        {"align right", "ab\nc", lower, false, 100, 100, RIGHT, "a@35,-7 b@45,-7 c@45,7"},
        {"valign top", "a\nb", lower, false, 100, 100, TOP, "a@0,-43 b@0,-29"},
        {"valign bottom", "a\nb", lower, false, 100, 100, BOTTOM, "a@0,29 b@0,43"},
        {"empty text", "", lower, false, 100, 100, 0, ""},
    };
    // Alignment works from the rect edges. In a 100-by-100 rect, LEFT starts at -50, so the first
    // centre is -45, and TOP puts the first line's centre at -50 + 7 = -43.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Movie *m = make_text(make_glyph_set(c.glyphs, 10, 14, c.fold), c.rw, c.rh, c.opts);
        // text_set alone lays out the glyphs; no relayout call comes before the check.
        text_set(m, c.text);
        EXPECT_EQ(laid_out(m), c.expected);
        movie_free(m);
    }
}

TEST(TextLayout, GlyphSetReachedThroughReferences)
{
    Movie *gs = make_glyph_set("ab");
    Movie *ref = movie_new(MOVIE_REF);
    // The text's glyph_set is a reference, and layout follows it to the glyph set it targets.
    ref->ref.target = gs;
    Movie *m = make_text(ref, 100, 100, 0);
    text_set(m, "ab");
    EXPECT_EQ(laid_out(m), "a@-5,0 b@5,0");

    // A reference to something that is not a glyph set lays out nothing.
    Movie *delay = movie_new(MOVIE_DELAY);
    ref->ref.target = delay;
    // Changing the reference's target leaves the text as it was, so text_relayout is called to lay
    // out again from the new target.
    text_relayout(m);
    EXPECT_EQ(laid_out(m), "");
    movie_free(m);  // frees the reference, not its target
    movie_free(delay);
    movie_free(gs);
}

TEST(TextLayout, GlyphKinds)
{
    // A glyph given by reference is placed inside a box of its own.
    Movie *gs = make_glyph_set("");
    // The slot holds a reference instead of a glyph. Each laid-out character must then be a box
    // whose child is some movie other than the slot's reference itself.
    Movie *target = movie_new(MOVIE_DELAY);
    Movie *ref = movie_new(MOVIE_REF);
    ref->ref.target = target;
    ref->char_code = 'r';
    movie_glyph_slots(gs)['r'] = ref;
    Movie *m = make_text(gs, 100, 100, 0);
    text_set(m, "rr");
    ASSERT_EQ(m->display_text.chars.count, 2u);
    for (uint32_t i = 0; i < 2; i++) {
        const Movie *g = static_cast<const Movie *>(array_get(&m->display_text.chars, i));
        EXPECT_EQ(g->type, MOVIE_BOX);
        ASSERT_NE(g->box.child, nullptr);
        EXPECT_NE(g->box.child, ref);
    }
    EXPECT_EQ(laid_out(m), "r@-5,0 r@5,0");
    movie_free(m);
    movie_free(target);

    // The built-in font: one glyph instance per character, each with its code.
    Movie *t = make_text(make_gfx_set(), 100, 100, 0);
    // Built-in glyphs are 8 wide here, so three of them centre at -8, 0 and 8.
    t->display_text.glyph_set->glyph_set.glyph_width = 8;
    text_set(t, "hi!");
    EXPECT_EQ(laid_out(t), "h@-8,0 i@0,0 !@8,0");
    movie_free(t);
}

TEST(TextLayout, Cursor)
{
    struct Case {
        const char *name;
        const char *text;
        int cursor_pos;  // -1: as the text change leaves it
        unsigned opts;
        bool glyph_set;
        float x, y;
    };
    // The rect is 100 by 50 and glyphs are 10 by 14. The cursor sits one glyph width past the last
    // glyph (b at 5, cursor at 15) or on the glyph at cursor_pos. With no text it sits half a
    // glyph or half a line in from the chosen edge: -50 + 5 = -45 and -25 + 7 = -18.
    const Case cases[] = {
        {"after the last glyph", "ab", -1, 0, true, 15, 0},
        {"on a glyph", "ab", 0, 0, true, -5, 0},
        {"after the last glyph of the last line", "ab\nc", -1, 0, true, 10, 7},
        {"empty, centred", "", -1, 0, true, 0, 0},
        {"empty, left", "", -1, LEFT, true, -45, 0},
        {"empty, right", "", -1, RIGHT, true, 45, 0},
        {"empty, top", "", -1, TOP, true, 0, -18},
        {"empty, bottom", "", -1, BOTTOM, true, 0, 18},
        {"no glyph set", "ab", -1, LEFT | TOP, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Movie *m = make_text(c.glyph_set ? make_glyph_set("abc") : nullptr, 100, 50,
                             c.opts | EDITABLE);
        // The cursor is given before text_set so that layout places it; the text change leaves
        // cursor_pos at the end of the text.
        m->display_text.cursor = movie_new(MOVIE_DELAY);
        text_set(m, c.text);
        if (c.cursor_pos >= 0) {
            // Writing cursor_pos directly does not move the cursor, so text_relayout places it
            // again.
            m->display_text.cursor_pos = uint32_t(c.cursor_pos);
            text_relayout(m);
        }
        const MovieBody &b = m->display_text.cursor->body;
        // Both pos and cur_pos are checked, as for glyphs, so the cursor must be placed at once
        // rather than moved toward its place.
        EXPECT_EQ(num(b.pos.x) + "," + num(b.pos.y), num(c.x) + "," + num(c.y));
        EXPECT_EQ(num(b.cur_pos.x) + "," + num(b.cur_pos.y), num(c.x) + "," + num(c.y));
        movie_free(m);
    }
}

TEST(TextLayout, CursorReferenceIsBoxedOnce)
{
    Movie *target = movie_new(MOVIE_DELAY);
    Movie *ref = movie_new(MOVIE_REF);
    ref->ref.target = target;
    Movie *m = make_text(make_glyph_set("ab"), 100, 50, EDITABLE);
    // On the first layout, a reference cursor is replaced by a box that holds it.
    m->display_text.cursor = ref;
    text_set(m, "a");
    Movie *box = m->display_text.cursor;
    ASSERT_EQ(box->type, MOVIE_BOX);
    EXPECT_EQ(box->box.child, ref);
    EXPECT_FLOAT_EQ(box->body.pos.x, 10);
    // The second layout moves that same box to 15, one width past b at 5, instead of wrapping the
    // reference again.
    text_set(m, "ab");
    EXPECT_EQ(m->display_text.cursor, box);
    EXPECT_EQ(box->box.child, ref);
    EXPECT_FLOAT_EQ(box->body.pos.x, 15);
    movie_free(m);
    movie_free(target);
}

TEST(TextOps, Sequences)
{
    using Op = std::function<void(Movie *)>;
    struct Case {
        const char *name;
        std::vector<Op> ops;
        const char *text;
        uint32_t cursor_pos;
        uint32_t glyphs;
    };
    // Glyphs exist only for a, b and c, so spaces, commas, minus signs and digits add to the text
    // but not to chars. With the cursor at 0, text_delete_back still takes the c from the end and
    // the cursor stays 0. "%040d" ends as 31 zeros.
    const Case cases[] = {
        {"set", {[](Movie *m) { text_set(m, "ab c"); }}, "ab c", 4, 3},
        {"set none", {[](Movie *m) { text_set(m, "ab"); }, [](Movie *m) { text_set(m, nullptr); }},
         "", 0, 0},
        {"delete back", {[](Movie *m) { text_set(m, "abc"); }, [](Movie *m) { text_delete_back(m, 2); }},
         "a", 1, 1},
        {"delete back past the start", {[](Movie *m) { text_set(m, "abc"); },
                                        [](Movie *m) { text_delete_back(m, 10); }},
         "", 0, 0},
        {"delete back with the cursor at 0", {[](Movie *m) { text_set(m, "abc"); },
                                              [](Movie *m) { m->display_text.cursor_pos = 0; },
                                              [](Movie *m) { text_delete_back(m, 1); }},
         "ab", 0, 2},
        {"delete back on no text", {[](Movie *m) { text_delete_back(m, 3); }}, nullptr, 0, 0},
        {"append", {[](Movie *m) { text_set(m, "ab"); }, [](Movie *m) { text_append_char(m, 'c'); }},
         "abc", 3, 3},
        {"append to no text", {[](Movie *m) { text_append_char(m, 'a'); }}, "a", 1, 1},
        {"append ignores 0 and codes above 127",
         {[](Movie *m) { text_set(m, "ab"); }, [](Movie *m) { text_append_char(m, 200); },
          [](Movie *m) { text_append_char(m, 0); }, [](Movie *m) { text_append_char(m, -20); }},
         "ab", 2, 2},
        {"number", {[](Movie *m) { text_set_number(m, 42, nullptr); }}, "42", 2, 0},
        {"number with format", {[](Movie *m) { text_set_number(m, -7, "%04d"); }}, "-007", 4, 0},
        {"number cut to the buffer",
         {[](Movie *m) { text_set_number(m, 1, "%040d"); }},
         "0000000000000000000000000000000", 31, 0},
        {"grouped number", {[](Movie *m) { text_set_grouped_number(m, 1234567); }}, "1,234,567",
         9, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Movie *m = make_text(make_glyph_set("abc"), 100, 100, 0);
        // The ops run in order on a fresh 100-by-100 text.
        for (const Op &op : c.ops) op(m);
        const MovieDisplayTextFields &dt = m->display_text;
        // A null expected text means dt.text must still be null, as when text_delete_back alone
        // ran on text never set. By contrast, text_set(m, nullptr) leaves an empty string.
        if (!c.text) {
            EXPECT_EQ(dt.text, nullptr);
        } else {
            ASSERT_NE(dt.text, nullptr);
            EXPECT_STREQ(dt.text, c.text);
            EXPECT_EQ(dt.text_len, std::string(c.text).size());
        }
        EXPECT_EQ(dt.cursor_pos, c.cursor_pos);
        EXPECT_EQ(dt.chars.count, c.glyphs);
        movie_free(m);
    }
}

TEST(TextOps, OtherMoviesAreLeftAlone)
{
    Movie *delay = movie_new(MOVIE_DELAY);
    delay->duration = 1234;
    // Every text operation is called on a delay and on null. The unchanged duration shows that
    // nothing was written over the delay's fields.
    for (Movie *m : {delay, static_cast<Movie *>(nullptr)}) {
        text_set(m, "abc");
        text_append_char(m, 'a');
        text_delete_back(m, 1);
        text_set_number(m, 5, nullptr);
        text_set_grouped_number(m, 5000);
        text_relayout(m);
    }
    EXPECT_EQ(delay->duration, 1234u);
    movie_free(delay);
}

TEST(TextOps, EqualTextKeepsTheLayoutOwnBufferRedoesIt)
{
    Movie *m = make_text(make_glyph_set("ab"), 100, 100, 0);
    text_set(m, "ab");
    auto first = [m] { return static_cast<Movie *>(array_get(&m->display_text.chars, 0)); };
    // No layout would put the glyph at 99, so the mark shows whether a later call laid out again.
    first()->body.pos.x = 99;  // a mark the next layout removes
    // An equal string from another buffer leaves the layout as it was, so the mark remains.
    text_set(m, "ab");
    EXPECT_FLOAT_EQ(first()->body.pos.x, 99);
    // Passing the text's own buffer lays out anew and puts a back at -5.
    text_set(m, m->display_text.text);
    EXPECT_FLOAT_EQ(first()->body.pos.x, -5);
    movie_free(m);
}

// ---------------------------------------------------------------------------
// Through the player

struct TextPlay : testing::Test {
    harness_session h;
    void SetUp() override
    {
        // The player handles display text only after text_install. TearDown clears those type ops
        // again so that later tests start without them.
        text_install();
        draw_lists_clear();
    }
    void TearDown() override
    {
        movie_set_type_ops(MOVIE_DISPLAY_TEXT, nullptr);
        draw_lists_clear();
        // This resets any transform a test left pushed, so the next test starts with an empty
        // stack.
        transform_stack_reset();
    }
    static void at(uint32_t ms)
    {
        // frame_clock sees the new harness time only after clock_update.
        harness_set_time(ms);
        clock_update();
    }
    static std::vector<DrawItem> drawn(Movie *m)
    {
        // Clearing first means only this draw's items are returned, copied out of main_draw_list.
        draw_lists_clear();
        movie_draw(m, &screen_entry);
        std::vector<DrawItem> out;
        for (uint32_t i = 0; i < main_draw_list.count; i++)
            out.push_back(*array_item<DrawItem>(&main_draw_list, i));
        return out;
    }
};

TEST_F(TextPlay, TypingEffect)
{
    struct Case {
        float gps;
        uint32_t elapsed;  // ms after the start; 0 draws right after the start
        uint32_t drawn;
    };
    // The counts fit rounding elapsed ms × rate / 1000 to the nearest glyph, halves up. At 10 per
    // second, 350 ms is 3.5 and shows 4, while 349 ms is 3.49 and shows 3. A negative rate shows
    // none.
    const Case cases[] = {
        {10, 0, 0},  {10, 350, 4}, {10, 340, 3}, {10, 349, 3},
        {10, 5000, 6},                     // never more than the glyphs there are
        {0, 0, 6},   {0, 350, 6},          // no typing effect: all at once
        {0.0005f, 350, 6},                 // within the tolerance of 0
        {-10, 350, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.gps) + " after " + std::to_string(c.elapsed));
        Movie *m = make_text(make_gfx_set(), 200, 100, 0);
        m->display_text.glyphs_per_second = c.gps;
        text_set(m, "abcdef");
        at(1000);
        movie_start(m, &frame_clock);
        // With elapsed 0 no update runs, so the draw follows movie_start directly.
        if (c.elapsed) {
            at(1000 + c.elapsed);
            movie_update(m, &frame_clock);
        }
        EXPECT_EQ(drawn(m).size(), c.drawn);
        movie_free(m);
    }
}

TEST_F(TextPlay, BuiltInFontCharacters)
{
    struct Case {
        bool override_colour;
        uint32_t colour;
    };
    // The transform carries 0xAABBCCFF, which is expected on the characters only when its last
    // field is true. Otherwise each character keeps the glyph set's 0x11223344.
    for (const Case &c : {Case{false, 0x11223344u}, Case{true, 0xAABBCCFFu}}) {
        SCOPED_TRACE(c.override_colour);
        Movie *m = make_text(make_gfx_set(0x11223344u), 200, 100, 0);
        // pos and cur_pos are set alike, so the text is drawn at (100, 50) at once, and its z
        // reaches every draw item.
        m->body.pos = m->body.cur_pos = Vec2{100, 50};
        m->z = 5;
        text_set(m, "ab");
        at(1000);
        movie_start(m, &frame_clock);
        Transform t{0, 0, 1, 0, nullptr, 0xAABBCCFFu, c.override_colour};
        transform_push_absolute(&t);
        std::vector<DrawItem> items = drawn(m);
        transform_pop();
        ASSERT_EQ(items.size(), 2u);
        for (size_t i = 0; i < 2; i++) {
            EXPECT_EQ(items[i].kind, DRAW_CHAR);
            EXPECT_EQ(items[i].character, "ab"[i]);
            EXPECT_EQ(items[i].colour, c.colour);
            EXPECT_EQ(items[i].z, 5);
            // 8x8 cells centred on the glyph positions 96 and 104 (glyph width 8)
            EXPECT_FLOAT_EQ(items[i].x, (i ? 104.0f : 96.0f) - 4);
            EXPECT_FLOAT_EQ(items[i].y, 50.0f - 4);
        }
        movie_free(m);
    }
}

TEST_F(TextPlay, EditingWhileRunningShowsNewGlyphsInPlace)
{
    // Glyphs are 2x2 rectangles and the cursor is a 4x4 one, so each item's rect centre is where
    // it was drawn.
    Movie *m = make_text(make_glyph_set("abc", 10, 14, false, MOVIE_FILL_RECT), 200, 100, EDITABLE);
    m->display_text.cursor = movie_new(MOVIE_FILL_RECT);
    m->display_text.cursor->fill_rect.rect = Vec2{4, 4};
    m->body.pos = m->body.cur_pos = Vec2{100, 50};
    text_set(m, "ab");
    at(1000);
    movie_start(m, &frame_clock);
    // 'c' is appended after the start. Twenty ms later it must already sit at its laid-out place
    // around (100, 50): glyphs at 90, 100 and 110, and the cursor one width past at 120.
    text_append_char(m, 'c');
    at(1020);
    movie_update(m, &frame_clock);
    std::vector<DrawItem> items = drawn(m);
    ASSERT_EQ(items.size(), 4u);  // three glyphs, then the cursor
    const float centres[] = {90, 100, 110, 120};
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(items[i].rect.x + items[i].rect.w / 2, centres[i]);
        EXPECT_FLOAT_EQ(items[i].rect.y + items[i].rect.h / 2, 50);
    }
    EXPECT_FLOAT_EQ(items[3].rect.w, 4);
    movie_free(m);
}

TEST_F(TextPlay, GlyphSetFileAsTheArtToolWritesIt)
{
    // A glyph set in the movie language, with slots given as -ascii- keys, and a display text that
    // names it with $. The parse yields both as a list of two.
    const std::string src =
        "/** Glyphs-Test: drawn by vell-glyphs. */\n"
        "glyph-set Glyphs-Test {\n"
        "    -glyph-width 9\n"
        "    -line-height 22\n"
        "    -ascii-0x48 display { -f img/fonts/test/48.png }\n"
        "    -ascii-0x69 display { -f img/fonts/test/69.png }\n"
        "}\n"
        "display-text Greeting { -text \"Hi hi\" -rect (100, 50) -align-left true $Glyphs-Test }\n";
    zeb_array *list = movie_parse_text(src.data(), src.size(), "fonts.vud");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2u);
    // The resolver finds nothing, so the $Glyphs-Test reference has to be met by the glyph set
    // parsed in the same list.
    ASSERT_EQ(movie_resolve_refs(list, [](const char *, void *) -> Movie * { return nullptr; },
                                 nullptr),
              1);
    // The instance is freed on its own with movie_free, and the parsed trees are freed afterwards
    // with movie_tree_free.
    Movie *m = movie_instantiate(movie_list_find(list, "Greeting"));
    ASSERT_NE(m, nullptr);
    at(1000);
    movie_start(m, &frame_clock);
    // "h" has no glyph: it takes no room.
    const float xs[] = {-45.5f, -36.5f, -18.5f};
    ASSERT_EQ(m->display_text.chars.count, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        const Movie *g = static_cast<const Movie *>(array_get(&m->display_text.chars, i));
        EXPECT_EQ(g->type, MOVIE_DISPLAY);
        EXPECT_STREQ(g->display.file, i ? "img/fonts/test/69.png" : "img/fonts/test/48.png");
        EXPECT_FLOAT_EQ(g->body.pos.x, xs[i]);
        EXPECT_FLOAT_EQ(g->body.pos.y, 0);
    }
    movie_free(m);
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
    // Parsing and resolving must report no load problems; clearing them lets later tests count
    // from zero.
    EXPECT_EQ(load_problem_count(), 0u);
    load_problems_clear();
}

}  // namespace
