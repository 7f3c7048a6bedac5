// Export and parse agree: every construct, written back and parsed again,
// writes the same text a second time (a fixed point), without problems.
// Left out: what the writer does not keep (blend combinations, a parallel's
// shuffle, a box's cargo).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zeb_movie_export.h"
#include "zeb_movie_lang.h"

namespace {

// Parses src and writes its movies back; "" (with a failure) if it did not parse.
std::string reexport(const std::string &src)
{
    // Clears problems left by an earlier call, so the count checked below covers only this parse.
    load_problems_clear();
    // The whole text is parsed in one call; the entries of the returned list are Movie trees that
    // this function frees one by one below.
    zeb_array *list = movie_parse_text(src.data(), src.size(), nullptr);
    EXPECT_NE(list, nullptr) << src;
    // The first problem's message is read only when the count is nonzero, so load_problem_get(0)
    // is never asked of an empty list.
    EXPECT_EQ(load_problem_count(), 0u) << src << "\n" << (load_problem_count() ? load_problem_get(0)->message : "");
    // Cleared again so problems from this parse do not show up in the next reexport call or the
    // next test.
    load_problems_clear();
    // The empty result is what the fixed-point test asserts against, so a parse failure stops that
    // test at the construct that caused it.
    if (!list) return "";
    char *buf = nullptr;
    size_t size = 0;
    // open_memstream gives a FILE that grows buf as it is written; buf and size are only final
    // after fclose, which is why the copy into text comes after it.
    FILE *out = open_memstream(&buf, &size);
    // Reset before every export, so the export of first and the export of second start from the
    // same exporter state and can be compared as text.
    movie_export_reset();
    movie_list_export(list, out);
    std::fclose(out);
    // Built with the explicit size, so an embedded NUL in the output would not cut the text short.
    std::string text(buf, size);
    // The buffer comes from open_memstream, which allocates with malloc, so it is released with
    // std::free and not with the zeb allocator.
    std::free(buf);
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
    return text;
}

// Each entry is one source text; a few hold two constructs or a doc comment, and the bezier,
// glyph-set and display-text entries are two adjacent literals that join into one string.
const char *const constructs[] = {
    "$a",
    "box %Box { -z 3 -pos (1.5, -2) -velocity (1,0) -gravity (0,9.8) -mass 2 -absolute true $a }",
    "parallel { -loop 3 -shuffle true -choose-k 2 -dur 1.5s -monadic true $a $b }",
    "sequence %Seq { -loop forever -use-action-clock true $a cargo { $slot } }",
    "fork { -count 3 -pos random-in-circle 10 $a }",
    "mouse-action %Button { -rect (240, 58) -top-left true -auto-toggle false $idle $hover $pressed $released }",
    "display { -f gfx/a.png -salpha true -top-left true -pre-rotate 90 -pre-scale (0.5, 2) -blend dodge }",
    "fill-rect { -color #ff000080 -rect (10, 20) -fill false -top-left true -blend multiply }",
    "report { -cmd word-submit }",
    "wait { -cmd go }",
    "cargo { $x $y }",
    "tween-linear { -from (0, 0) -to (100, 50) -dur 500 $a }",
    "tween-bezier { -from (1,1) -t0 0.25 -g0-continuous false -c1-continuous false "
    "-control-points #v2((1,2) (3,4) (5,6) (7,8) (9,10) (11,12)) $a }",
    "tween-alpha { -from 0.25 -to 1 -dur 2.3s $a }",
    "tween-color { -from #red -to #00ff0080 $a }",
    "delay { -dur 250 }",
    "delay { -monadic true }",
    "delay { -use-action-clock true }",
    "glyph-set %Font { -color #white -glyph-width 9 -line-height 15 -fold-case true -use-gfx true "
    "-ascii-A display { -f a.png } -ascii-0x20 $space -ascii-( $paren -ascii-0x22 $quote -ascii-0x5b $open }",
    "display-text { -text \"Hello,\\n \\\"world\\\" \\\\ {x}\" -rect (200, 40) -glyphs-per-second 20 -wrap true "
    "-editable true -align-right true -valign-bottom true -cursor display { -f c.png } $Font }",
    "sound { -f s.wav -loop 2 -channel 3 -volume 0.5 -coalesce 100 }",
    "music { -f m.ogg -volume 0.75 -start-offset 2s -fade-in 500 -fade-out 1s -cycles forever }",
    "display { -pos random-in-range (1,2) (3,4) -velocity random-scale (1,1) (2,2) "
    "-gravity random-in-ellipses 1 2 3 4 -dur random-in-range 100 200 }",
    "tween-alpha { -from random-in-range 0 0.5 -to random-in-range 0.5 1 $a }",
    "tween-color { -from random-in-range #black #white -to random-in-range #red #blue $a }",
    "tween-linear { -to random-on-ellipse 3 4 $a } tween-bezier { -t0 random-in-range 0 1 $a }",
    "music { -start-offset random-in-range 0 1000 } fill-rect { -color random-in-range #red #green }",
    "/** The title screen. */\nsequence %Title { display { -f t.png } }",
};

TEST(MovieRoundTrip, ExportIsAFixedPointOfParsing)
{
    for (const char *src : constructs) {
        std::string s = src;
        // The hand-written source is not compared itself, since its spelling (such as -dur 500 or
        // short forms) may be written back differently; only the writer's own output must
        // reproduce itself.
        std::string first = reexport(s);
        // ASSERT ends the loop at the first construct that did not parse, as reexport of an empty
        // text would only add noise.
        ASSERT_FALSE(first.empty()) << s;
        std::string second = reexport(first);
        EXPECT_EQ(first, second) << "source: " << s;
    }
}

// Checks that several top-level constructs written into one text come back as separate entries and
// again export to the same text.
TEST(MovieRoundTrip, AllConstructsInOneFile)
{
    std::string all;
    // A newline after every construct keeps each one a separate top-level entry, including the doc
    // comment in the last entry.
    for (const char *src : constructs) all += std::string(src) + "\n";
    std::string first = reexport(all);
    EXPECT_EQ(first, reexport(first));
}

}  // namespace
