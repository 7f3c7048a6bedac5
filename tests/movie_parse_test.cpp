// Movie language grammar: what parses, what is rejected with which messages
// (text and line), abandoning a file, the stack limit, the scanner jam, and
// parsing files from memory and from the archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "test_wad.h"
#include "zeb_movie_lang.h"
#include "zeb_wad.h"

namespace {

// The process-ending default, kept before the tests replace it.
void (*const default_fatal)(const char *) = movie_scan_fatal;

// Set by note_jam when the scanner reports its jam. It is reset in SetUp, and again before each
// bracket case, so a jam is charged to the input that caused it.
bool jammed = false;
// Stands in for movie_scan_fatal so that a jam is recorded and the process keeps running. The
// result is assigned rather than OR-ed in, so any later call with a different text clears the flag
// again.
void note_jam(const char *text)
{
    jammed = std::strcmp(text, MOVIE_SCAN_JAMMED) == 0;
}

// Summary of one parse. count stays -1 when movie_parse_text returns null. errors keeps only the
// part of each message that varies, plus its line number.
struct Parsed {
    int count = -1;                  // top-level movies; -1 when abandoned
    std::vector<std::string> errors; // "text@line"
};

// Parses src and returns what was built and recorded; the movies are freed.
Parsed parse(const std::string &src)
{
    // Earlier problems are dropped so that only this parse's messages are collected.
    load_problems_clear();
    Parsed out;
    // A null name makes the messages name the file "<memory buffer>", which is what the tail
    // checked below expects.
    zeb_array *list = movie_parse_text(src.data(), src.size(), nullptr);
    if (list) {
        out.count = int(list->count);
        // Each top-level movie owns its tree and is freed with movie_tree_free before the list
        // itself is released.
        for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
        array_free(list);
    }
    const std::string head = "movie parse error: ";
    for (uint32_t i = 0; i < load_problem_count(); i++) {
        const LoadProblem *p = load_problem_get(i);
        std::string msg = p->message;
        std::string tail = " in file <memory buffer> near line " + std::to_string(p->line) + " \n";
        EXPECT_EQ(msg.compare(0, head.size(), head), 0) << msg;
        // Checks that the message is long enough to hold both the prefix and the tail before the
        // middle is cut out.
        EXPECT_GE(msg.size(), head.size() + tail.size());
        EXPECT_EQ(msg.substr(msg.size() - tail.size()), tail) << msg;
        out.errors.push_back(msg.substr(head.size(), msg.size() - head.size() - tail.size()) + "@" +
                             std::to_string(p->line));
    }
    // Cleared again so the problem list is empty when the next parse or test starts.
    load_problems_clear();
    return out;
}

class MovieParse : public ::testing::Test {
protected:
    // Every test in this fixture records jams through note_jam instead of ending the process. It
    // also resets the file name, because MessageHasTheExactFormat sets "mvs/menu.vud" and that
    // name would otherwise appear in later messages.
    void SetUp() override
    {
        jammed = false;
        movie_scan_fatal = note_jam;
        movie_parse_set_name(nullptr);
    }
    void TearDown() override { load_problems_clear(); }
};

struct GrammarCase {
    const char *src;
    // When count is -1, the errors hold every message recorded before the file was given up.
    int count;                       // -1: the file is abandoned
    std::vector<std::string> errors;
};

const std::string SYN = "syntax error@1";
// Builds the second message of a rejected body. For example, in("delay") gives "unrecognized
// attribute in delay@1", and in("sequence", 4) gives "...in sequence@4".
std::string in(const char *type, int line = 1)
{
    return std::string("unrecognized attribute in ") + type + "@" + std::to_string(line);
}

TEST_F(MovieParse, Grammar)
{
    // A rejected file reports a syntax error, then names the innermost body still open. The cargo
    // check and the value limits are different: they record a problem but still return the movies,
    // so their count is not -1.
    const GrammarCase cases[] = {
        // shapes that parse
        {"delay { -dur 500 }", 1, {}},
        {"delay { -monadic true -dur 5 }", -1, {SYN, in("delay")}},
        {"delay { -There can be only one! } delay { -use-action-clock true }", 2, {}},
        {"display %A.b { -f gfx/a.png -pos (1.5, -2) } $x sequence { $a $b }", 3, {}},
        {"/** doc */ display { -f a }", 1, {}},
        {"/***/ display { -f a }", 1, {}},
        {"box { display { } }", 1, {}},
        {"display-text { -text \"a b\" -cursor $c $glyphs }", 1, {}},
        {"glyph-set { -ascii-A display { -f a } -ascii-0x42 $b -glyph-width 8 }", 1, {}},
        {"tween-bezier { -control-points #v2((1,2) (3,4) (5,6)) -t0 random-in-range 0 1 $a }", 1, {}},
        {"parallel { -pos random-in-ellipses 1 2 3 4 -velocity random-scale (1,1) (2,2) $a }", 1, {}},
        {"fill-rect { -color random-in-range #red #ff000000 -blend additive -salpha true }", 1, {}},
        {"sound { -f a.wav -loop forever -channel 3 -coalesce 1s } music { -cycles forever -fade-in 2s }", 2, {}},
        {"cargo { $a $b } wait { -cmd go }", 2, {}},
        {"sequence { $a -loop 2 }", -1, {SYN, in("sequence")}},
        // errors inside a body name its innermost open body
        {"delay { }", -1, {SYN, in("delay")}},
        {"delay { -dur 500 -z 1 }", -1, {SYN, in("delay")}},
        {"sequence { display { -f a -zz 1 } }", -1, {SYN, in("display")}},
        {"display { -f a -pos (1,2,3) }", -1, {SYN, in("display")}},
        {"display { -f gfx/a.png -pos 1 }", -1, {SYN, in("display")}},
        {"sequence { /** d */ $a }", -1, {SYN, in("sequence")}},
        {"display { -default-glyph true }", -1, {SYN, in("display")}},
        {"box { $a $b }", -1, {SYN, in("box")}},
        {"box { }", -1, {SYN, in("box")}},
        {"parallel { -z 1 }", -1, {SYN, in("parallel")}},
        {"fork { -dur 5 $a }", -1, {SYN, in("fork")}},
        {"music { -dur 5 }", -1, {SYN, in("music")}},
        {"wait { -monadic true }", -1, {SYN, in("wait")}},
        {"report { -cmd \"a b\" }", -1, {SYN, in("report")}},
        {"display { -f a -blend additive } fill-rect { -f a }", -1, {SYN, in("fill-rect")}},
        {"fill-rect { -color #Red }", -1, {SYN, in("fill-rect")}},
        {"display { -dur random-in-circle 5 }", -1, {SYN, in("display")}},
        {"tween-alpha { -from (1,2) $a }", -1, {SYN, in("tween-alpha")}},
        {"tween-color { -to 1 $a }", -1, {SYN, in("tween-color")}},
        {"tween-bezier { -to (1,1) $a }", -1, {SYN, in("tween-bezier")}},
        {"tween-bezier { -control-points #v2() $a }", -1, {SYN, in("tween-bezier")}},
        {"sequence { cargo { -z 1 } }", -1, {SYN, in("sequence")}},
        {"display-text { -cursor -f $g }", -1, {SYN, in("display-text")}},
        {"sound { -loop 1.5s }", -1, {SYN, in("sound")}},
        {"sequence { $a }\n\nsequence {\n -loop 2 $a -shuffle true }", -1, {"syntax error@4", in("sequence", 4)}},
        // errors outside any body
        {"", -1, {SYN}},
        {"   // only a comment\n", -1, {"syntax error@2"}},
        {"display display { -f a }", -1, {SYN}},
        {"/**/ display { -f a }", -1, {SYN}},
        {"/** d */ $a", -1, {SYN}},
        {"display { -f a } /** d */", -1, {SYN}},
        {"display 42 { }", -1, {SYN}},
        {"display { -f a }\n\n}", -1, {"syntax error@3"}},
        {"cargo { }", -1, {SYN}},
        {"display { -f a } -z 1", -1, {SYN}},
        // the cargo check records and goes on
        {"cargo { display { -f a } $b fill-rect { } }", 1,
         {"Movies not allowed in cargo. Use $references instead.@1",
          "Movies not allowed in cargo. Use $references instead.@1"}},
        // so do the limits of what the player multiplies (the values are clamped)
        {"fork { -count 1000 $a } display { -pre-scale (-16, 16) }", 2, {}},
        {"fork {\n -count 503509 $a }", 1, {"-count 503509 is over the limit of 1000@2"}},
        {"fork { -count -2 $a } fork { -count 1001.5 $a }", 2,
         {"-count -2 is below 0@1", "-count 1001 is over the limit of 1000@1"}},
        {"display { -pre-scale (16.5, 1) }", 1, {"-pre-scale (16.5, 1) is over the limit of 16@1"}},
        {"display { -pre-scale (1, -40) } $x display { -zz 1 }", -1,
         {"-pre-scale (1, -40) is over the limit of 16@1", SYN, in("display")}},
    };
    for (const GrammarCase &c : cases) {
        Parsed r = parse(c.src);
        EXPECT_EQ(r.count, c.count) << c.src;
        EXPECT_EQ(r.errors, c.errors) << c.src;
        // None of these inputs may reach the scanner jam, whatever the parser makes of them.
        EXPECT_FALSE(jammed) << c.src;
    }
}

TEST_F(MovieParse, EveryTypeNamesItselfAfterABadAttribute)
{
    // Every movie type keyword is tried inside an enclosing sequence. The expected message must
    // name the inner type, not the sequence.
    const char *types[] = {"parallel", "sequence", "box", "fork", "mouse-action", "glyph-set",
                           "display-text", "tween-linear", "tween-bezier", "tween-alpha", "tween-color",
                           "display", "fill-rect", "report", "wait", "delay", "sound", "music"};
    for (const char *type : types) {
        for (const char *bad : {"-zz 1", "-default-glyph true", "-text"}) {
            // The bad attribute is put on the second line, so each expected message carries "@2".
            // For example, "sequence { box n {\n -zz 1 } }".
            std::string src = std::string("sequence { ") + type + " n {\n " + bad + " } }";
            // -text is an attribute of display-text, so that pairing would not exercise an unknown
            // attribute and is skipped.
            if (std::string(type) == "display-text" && std::string(bad) == "-text") continue;
            Parsed r = parse(src);
            EXPECT_EQ(r.count, -1) << src;
            EXPECT_EQ(r.errors, (std::vector<std::string>{"syntax error@2", in(type, 2)})) << src;
        }
    }
}

TEST_F(MovieParse, MessageHasTheExactFormat)
{
    load_problems_clear();
    // SetUp resets the name for the next test, so it does not leak.
    movie_parse_set_name("mvs/menu.vud");
    // The explicit \0 plus the literal's own terminator give the two trailing zero bytes. sizeof
    // src is 18 and counts both of them.
    const char src[] = "display {\n -zz }\0";  // two zero bytes end a scan buffer
    EXPECT_EQ(movie_parse_buffer(src, sizeof src), nullptr);
    // "-zz" with no value inside display yields exactly two problems: the syntax error and the
    // unrecognized attribute.
    ASSERT_EQ(load_problem_count(), 2u);
    EXPECT_STREQ(load_problem_get(0)->message, "movie parse error: syntax error in file mvs/menu.vud near line 2 \n");
    EXPECT_STREQ(load_problem_get(1)->message,
                 "movie parse error: unrecognized attribute in display in file mvs/menu.vud near line 2 \n");
    // The problem also carries the file name and the line as separate fields, apart from the
    // message text.
    EXPECT_STREQ(load_problem_get(0)->file, "mvs/menu.vud");
    EXPECT_EQ(load_problem_get(0)->line, 2);
}

TEST_F(MovieParse, LongMessagesAreCutTo511Characters)
{
    // A 600-character file name pushes the single syntax-error message for "x" past the limit, so
    // the stored message is cut to 511 characters.
    std::string name(600, 'n');
    load_problems_clear();
    zeb_array *r = movie_parse_text("x", 1, name.c_str());
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(load_problem_count(), 1u);
    EXPECT_EQ(std::strlen(load_problem_get(0)->message), 511u);
}

TEST_F(MovieParse, DeepNestingParsesWithoutRecursion)
{
    // 3000 nested sequences close properly around one reference. They must yield one top-level
    // movie and record no problems.
    const int depth = 3000;
    std::string src;
    for (int i = 0; i < depth; i++) src += "sequence{";
    src += "$a";
    for (int i = 0; i < depth; i++) src += "}";
    Parsed r = parse(src);
    EXPECT_EQ(r.count, 1);
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(MovieParse, NestingPastTheStackLimitIsAbandoned)
{
    // Each form nests 6000 levels deep without closing. The third form nests through the -cursor
    // attribute of display-text. All three are given up with only the overflow message, and no
    // syntax error follows it.
    for (const char *open : {"sequence{", "box x{", "display-text{-cursor sequence{"}) {
        std::string src;
        for (int i = 0; i < 6000; i++) src += open;
        Parsed r = parse(src);
        EXPECT_EQ(r.count, -1) << open;
        EXPECT_EQ(r.errors, std::vector<std::string>{"parser stack overflow@1"}) << open;
    }
}

TEST_F(MovieParse, BracketsJamTheScannerUnlessQuotedOrCommented)
{
    const struct {
        const char *src;
        bool jam;
    } cases[] = {
        {"display { -f a } [", true},
        {"[ display { -f a }", true},
        {"display { -f a] }", true},
        {"display display [", false},  // the syntax error comes first
        {"display { -f a } /* [ */ // ]\n", false},
        // a problem the file would load with is dropped by a later jam
        {"sequence { cargo { display { -f a } } $a }\n[", true},
        {"fork { -count 5000 $a } [", true},
        {"display-text { -text \"[x]\" glyph-set { -ascii-[ $a -ascii-] $b } }", false},
    };
    for (auto &c : cases) {
        // Both the flag and the problem list are reset per case, because this loop does not go
        // through parse().
        jammed = false;
        load_problems_clear();
        zeb_array *r = movie_parse_text(c.src, std::strlen(c.src), nullptr);
        EXPECT_EQ(jammed, c.jam) << c.src;
        // A jam abandons the file without leaving any problem, even ones recorded before it, such
        // as the cargo and -count problems above.
        if (c.jam) {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(load_problem_count(), 0u) << c.src;
        }
        // Inputs that did not jam may still have been rejected, so the list is freed only when one
        // came back.
        if (r) {
            for (uint32_t i = 0; i < r->count; i++) movie_tree_free(static_cast<Movie *>(array_get(r, i)));
            array_free(r);
        }
    }
}

TEST(MovieParseFatal, JamEndsTheProcessWithStatusTwo)
{
    // The threadsafe style re-runs the test binary for the child, so the exit happens in a
    // separate process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            movie_scan_fatal = default_fatal;
            movie_parse_text("display { -f a } [", 18, nullptr);
        },
        ::testing::ExitedWithCode(2), "flex scanner jammed");
}

TEST_F(MovieParse, LoadsArchiveEntriesNamedAfterTheEntry)
{
    zeb_wad *wad = test_wad_open({{"mvs/a.vud", "display %A { -f a.png }\nbox { $%A }"},
                                  {"mvs/b.vud", "sequence {\n $a -z 1 }"}});
    ASSERT_NE(wad, nullptr);

    // The caller-owned list receives the movies of each successful load, appended in order.
    zeb_array list;
    array_init(&list);
    load_problems_clear();
    movie_load_wad_file(wad, "mvs/a.vud", &list);
    movie_load_wad_file(wad, "mvs/b.vud", &list);   // abandoned: adds nothing
    movie_load_wad_file(wad, "mvs/none.vud", &list); // missing: adds nothing
    ASSERT_EQ(list.count, 2u);
    EXPECT_STREQ(static_cast<Movie *>(array_get(&list, 0))->name, "%A");
    EXPECT_EQ(static_cast<Movie *>(array_get(&list, 1))->type, MOVIE_BOX);
    // Both problems come from b.vud. The load of the missing entry adds none.
    ASSERT_EQ(load_problem_count(), 2u);
    EXPECT_STREQ(load_problem_get(0)->message, "movie parse error: syntax error in file mvs/b.vud near line 2 \n");
    EXPECT_STREQ(load_problem_get(0)->file, "mvs/b.vud");

    for (uint32_t i = 0; i < list.count; i++) movie_tree_free(static_cast<Movie *>(array_get(&list, i)));
    // The list itself lives on the stack, so only its storage is released after each movie tree is
    // freed.
    array_free_storage(&list);
    // The archive is closed before it is freed.
    wad_close(wad);
    wad_free(wad);
}

TEST_F(MovieParse, HighBitsAreCleared)
{
    std::string src = "display %A { -f a.png -pos (1, 2) }";
    std::string high = src;
    // Bit 7 is set on every byte; for example, '%' (0x25) becomes 0xA5. The name, file and
    // position must still read back as if the bits were never set.
    for (char &c : high) c = char(c | 0x80);
    zeb_array *a = movie_parse_text(high.data(), high.size(), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count, 1u);
    Movie *m = static_cast<Movie *>(array_get(a, 0));
    EXPECT_STREQ(m->name, "%A");
    EXPECT_STREQ(m->display.file, "a.png");
    EXPECT_EQ(m->body.pos.y, 2.0f);
    movie_tree_free(m);
    array_free(a);
}

TEST_F(MovieParse, EmbeddedZeroBytesAreWordCharacters)
{
    // The first 14 characters stop just after "a". A zero byte is then placed inside the file word
    // before "b }". The parse must still succeed rather than end at that byte.
    std::string src("display { -f a", 14);
    src += '\0';
    src += "b }";
    zeb_array *a = movie_parse_text(src.data(), src.size(), nullptr);
    ASSERT_NE(a, nullptr);
    movie_tree_free(static_cast<Movie *>(array_get(a, 0)));
    array_free(a);
}

}  // namespace
