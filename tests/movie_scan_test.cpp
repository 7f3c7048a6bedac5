// Movie language tokens: longest match, the delimiter rule of keywords,
// comments, numbers and times, colours, glyph keywords, the multi-word tokens
// and line counting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zeb_movie_lang.h"

namespace {

// Turns an attribute token's sub value into the uppercase name used in the expected strings, so a
// failing case shows attr:PRE_ROTATE instead of a number.
const char *attr_name(uint16_t a)
{
    // The order must follow the attribute enumeration exactly, because the sub value indexes this
    // array directly.
    static const char *names[] = {
        "F", "FILL", "DUR", "Z", "T0", "VOLUME", "POS", "VELOCITY", "FROM", "TO", "CONTROL_POINTS",
        "USE_ACTION_CLOCK", "MONADIC", "G0", "G1", "C0", "C1", "PRE_ROTATE", "PRE_SCALE", "LOOP",
        "CYCLES", "FADE_IN", "FADE_OUT", "START_OFFSET", "CHANNEL", "SHUFFLE", "COALESCE", "COUNT",
        "GRAVITY", "SALPHA", "MASS", "RECT", "COLOR", "TEXT", "WRAP", "EDITABLE", "CURSOR",
        "GLYPHS_PER_SECOND", "CHOOSE_K", "ABSOLUTE", "TOP_LEFT", "AUTO_TOGGLE", "CMD", "FOLD_CASE",
        "GLYPH_WIDTH", "LINE_HEIGHT", "DEFAULT_GLYPH", "ALIGN_LEFT", "ALIGN_RIGHT", "ALIGN_CENTER",
        "VALIGN_TOP", "VALIGN_BOTTOM", "VALIGN_CENTER", "USE_GFX", "BLEND_ADDITIVE", "BLEND_DODGE",
        "BLEND_MULTIPLY", "ONLY_ONE", "GLYPH"};
    // Stops the build when an attribute is added or removed without this list, whose length must
    // equal ATTR_COUNT_.
    static_assert(sizeof names / sizeof *names == ATTR_COUNT_);
    // Any value outside the table gives "?" instead of reading past the array.
    return a < ATTR_COUNT_ ? names[a] : "?";
}

// One token as compact text: "{", "type:box", "word:abc", "num:1.5" ...
std::string describe(const MovieToken &t)
{
    // 64 bytes holds the longest formatted forms, such as "color:" with eight hex digits or a %g
    // number.
    char buf[64];
    // The raw slice is built for every kind but only used by doc, ref, dash, string and word
    // tokens.
    std::string text(t.text, t.len);
    switch (t.kind) {
    case TOK_END: return "end";
    case TOK_LBRACE: return "{";
    case TOK_RBRACE: return "}";
    case TOK_LPAREN: return "(";
    case TOK_RPAREN: return ")";
    case TOK_COMMA: return ",";
    case TOK_DOC: return "doc:" + text;
    // Type and random tokens carry an index in sub: types are named back through
    // movie_type_keyword, random kinds are shown as the bare number, so random-range is random:7.
    case TOK_TYPE: return std::string("type:") + movie_type_keyword(t.sub);
    case TOK_RANDOM: return "random:" + std::to_string(t.sub);
    case TOK_ATTR: return std::string("attr:") + attr_name(t.sub);
    case TOK_V2: return "v2";
    case TOK_GLYPH: return "glyph:" + std::to_string(t.sub);
    // Colours print as eight hex digits with alpha last, so "#FF0000" reads ff0000ff, full alpha
    // added when only six digits were given.
    case TOK_COLOR: std::snprintf(buf, sizeof buf, "color:%08x", t.color); return buf;
    // %g drops trailing zeros, so 1500 milliseconds shows as ms:1500 and 1.5 seconds as s:1.5.
    case TOK_MS: std::snprintf(buf, sizeof buf, "ms:%g", double(t.num)); return buf;
    case TOK_SECONDS: std::snprintf(buf, sizeof buf, "s:%g", double(t.num)); return buf;
    case TOK_NUMBER: std::snprintf(buf, sizeof buf, "num:%g", double(t.num)); return buf;
    case TOK_FOREVER: return "forever";
    // The boolean's value is kept in sub: nonzero is true.
    case TOK_BOOL: return t.sub ? "true" : "false";
    case TOK_REF: return "ref:" + text;
    case TOK_DASHWORD: return "dash:" + text;
    case TOK_STRING: return "str:" + text;
    case TOK_WORD: return "word:" + text;
    case TOK_JAM: return "jam";
    }
    // Reached only for a kind outside the enumeration, which the switch does not list.
    return "?";
}

// Joins the described tokens with single spaces, stops at the end or at the first jam, and can
// report the scanner's line counter as it stands after the last token.
std::string scan_all(const std::string &src, int *lines = nullptr)
{
    MovieScanner s;
    movie_scan_init(&s, src.data(), src.size());
    std::string out;
    // The guard caps the loop at 1000 tokens, so a scanner that never reaches the end fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 1000; guard++) {
        MovieToken t;
        movie_scan_next(&s, &t);
        if (t.kind == TOK_END || t.kind == TOK_JAM) {
            // A jam ends the output as a last "jam" word, with a space before it unless nothing
            // came first, so "x ]" gives "word:x jam".
            if (t.kind == TOK_JAM) out += out.empty() ? "jam" : " jam";
            break;
        }
        if (!out.empty()) out += ' ';
        out += describe(t);
    }
    // Read after the loop, so it includes every newline the scanner passed over, those inside
    // comments, strings and multi-word tokens too; it starts at 1, as "box\n" gives 2.
    if (lines) *lines = s.line;
    return out;
}

// One parameterised case: the source text and the expected output of scan_all for it.
struct ScanCase {
    const char *src;
    const char *tokens;
};

class MovieScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MovieScan, Tokens)
{
    EXPECT_EQ(scan_all(GetParam().src), GetParam().tokens) << "source: " << GetParam().src;
}

// Many sources end in a space or a delimiter on purpose: a keyword with nothing after it scans as
// a plain word ("box" gives word:box, "true" gives word:true, "#red" gives word:#red), so the
// trailing character is what lets the keyword be recognised.
const ScanCase scan_cases[] = {
    // keywords need a delimiter after them, which is scanned again
    {"box}", "type:box }"},
    {"box.", "type:box word:."},
    {"boxes", "word:boxes"},
    {"box.x", "word:box.x"},
    {"box", "word:box"},
    {"box{", "type:box {"},
    {"display-text display", "type:display-text word:display"},
    {"mouse-action ", "type:mouse-action"},
    {"random-range random-in-circles ", "random:7 random:2"},
    {"-f. ", "attr:F word:."},
    {"-f-x ", "dash:-f-x"},
    {"-file -prerotate -pre_scale -alignleft -valign_center -choosek -abs -v0 ",
     "attr:F attr:PRE_ROTATE attr:PRE_SCALE attr:ALIGN_LEFT attr:VALIGN_CENTER attr:CHOOSE_K attr:ABSOLUTE attr:VELOCITY"},
    {"-g1_continuous -c0-continuous -auto_toggle -use_gfx -command -monad -cycle ",
     "attr:G1 attr:C0 attr:AUTO_TOGGLE attr:USE_GFX attr:CMD attr:MONADIC attr:CYCLES"},
    {"-defaultglyph ", "attr:DEFAULT_GLYPH"},
    {"-autotoggle ", "dash:-autotoggle"},
    // comments
    {"/**/ x", "word:/**/ word:x"},
    {"/* a **/ x", "word:/* word:a word:**/ word:x"},
    {"/***/ x", "doc:/***/ word:x"},
    {"/** doc */x", "doc:/** doc */ word:x"},
    {"/* a /* b */ x", "word:x"},
    {"/*a*/b ", "word:/*a*/b"},
    {"/***/ y */ z", "word:z"},
    {"// c\nx", "word:x"},
    {"// c", "word:// word:c"},
    {"/*unclosed", "word:/*unclosed"},
    // numbers and times
    {"1.5s ", "s:1.5"},
    {"1.5 s}", "s:1.5 }"},
    {"1.5\n s ", "s:1.5"},
    {"1500ms ", "ms:1500"},
    {"5 sequence ", "num:5 type:sequence"},
    {"5s", "word:5s"},
    {"5 s", "num:5 word:s"},
    {"1. .5 1e5 0x1F ", "word:1. word:.5 word:1e5 word:0x1F"},
    {"-5 +5 -5x 2.25,", "num:-5 num:5 dash:-5x num:2.25 ,"},
    {"- $ ", "word:- word:$"},
    // colours
    {"#ff000080 #FF0000 #red ", "color:ff000080 color:ff0000ff color:ff0000ff"},
    {"#Red #fff #abc ", "word:#Red word:#fff word:#abc"},
    {"#cornflowerblue)", "color:6495edff )"},
    {"#grey #gray #yellowgreen #aliceblue ", "color:808080ff color:808080ff color:9acd32ff color:f0f8ffff"},
    {"#red", "word:#red"},
    {"#v2(", "v2 ("},
    // glyph keywords
    {"-ascii-A -ascii-0x41 -ascii-0101 ", "glyph:65 glyph:65 glyph:65"},
    {"-ascii-0x80 -ascii-0777 ", "glyph:0 glyph:0"},
    {"-ascii-( -ascii-0 -ascii-} ", "glyph:40 glyph:48 glyph:125"},
    {"-ascii-[ -ascii-/ ", "glyph:91 glyph:47"},
    {"-ascii-` -ascii-AB ", "dash:-ascii-` dash:-ascii-AB"},
    // multi-word tokens
    {"-blend additive -blend\n dodge -blend multiply ", "attr:BLEND_ADDITIVE attr:BLEND_DODGE attr:BLEND_MULTIPLY"},
    {"-blend none x", "word:x"},
    {"-blend foo ", "dash:-blend word:foo"},
    {"-There can be only one!", "attr:ONLY_ONE"},
    {"-there_can-be  only one!}", "attr:ONLY_ONE }"},
    {"-There-can-be-only-one!!", "dash:-There-can-be-only-one!!"},
    // value keywords
    {"forever", "forever"},
    {"forever.", "word:forever."},
    {"true}false ", "true } false"},
    {"true", "word:true"},
    {"True TRUE ", "word:True word:TRUE"},
    // references, strings, words
    {"$abc $%x.y ", "ref:abc ref:%x.y"},
    {"\"a\\\"b\" ", "str:a\\\"b"},
    {"\"ab\"cd ", "word:\"ab\"cd"},
    {"\"a b\"x", "str:a b word:x"},
    {"\"open ", "word:\"open"},
    {"gfx/a.png,", "word:gfx/a.png ,"},
    // jams
    {"[", "jam"},
    {"x ]", "word:x jam"},
    {"\"[\" /* [ */ ", "str:["},
};

// Each row of scan_cases runs as its own test, numbered by its place in the array.
INSTANTIATE_TEST_SUITE_P(Cases, MovieScan, ::testing::ValuesIn(scan_cases));

struct LineCase {
    const char *src;
    int lines;
};

TEST(MovieScanLines, CountsEveryNewlineOfEveryMatchedText)
{
    // Each expected count is the number of newlines plus one; "a\n\"x\ny\"\nb" has one newline
    // before the string, one inside it and one after, giving 4.
    const LineCase cases[] = {
        {"a\nb", 2},
        {"a\n\"x\ny\"\nb", 4},
        {"/* 1\n2\n */ x", 3},
        {"// c\n// d\n", 3},
        {"5\n\ns ", 3},
        {"-blend\nadditive ", 2},
        {"box\n", 2},
    };
    for (const LineCase &c : cases) {
        int lines = 0;
        scan_all(c.src, &lines);
        EXPECT_EQ(lines, c.lines) << c.src;
    }
}

// EXPECT_EQ compares exactly, so the stored seconds must be the float nearest to 2.3, the same
// value as the literal 2.3f.
TEST(MovieScanValues, SecondsAreTheThirtyTwoBitFloat)
{
    MovieScanner s;
    const char src[] = "2.3s ";
    // sizeof src - 1 leaves out the terminating NUL, so the scanner sees five characters, the
    // trailing space being the delimiter after "2.3s".
    movie_scan_init(&s, src, sizeof src - 1);
    MovieToken t;
    movie_scan_next(&s, &t);
    ASSERT_EQ(t.kind, TOK_SECONDS);
    EXPECT_EQ(t.num, 2.3f);
}

// The cases show that a backslash before n, t or r gives the control character, before a quote or
// backslash gives that character, and before any other letter keeps just the letter ("\\x" gives
// "x").
TEST(MovieScanValues, UnescapesStrings)
{
    const struct {
        const char *raw;
        const char *text;
    } cases[] = {
        {"a\\nb", "a\nb"}, {"\\t\\r", "\t\r"}, {"\\\"q\\\\", "\"q\\"}, {"\\x", "x"}, {"plain", "plain"},
    };
    for (auto &c : cases) {
        uint32_t len = 0;
        // The result is an allocation released with zeb_free below; len is its length without the
        // terminator.
        char *s = movie_unescape(c.raw, std::strlen(c.raw), &len);
        EXPECT_STREQ(s, c.text);
        EXPECT_EQ(len, std::strlen(c.text));
        zeb_free(s);
    }
}

TEST(MovieScanValues, NeverReadsPastTheGivenLength)
{
    // Each prefix of the text is scanned on its own heap copy of exactly that
    // length, so the sanitizer build catches any read beyond it.
    const std::string src = "/** d */ -ascii-0x4 \"a\\\" -blend  -There can #v2 1.5 ms forever ";
    // The loop runs from the empty text up to the whole text, so prefixes end inside the doc
    // comment, the glyph keyword, the escaped string, the blend pair, the multi-word token and the
    // number with its unit.
    for (size_t n = 0; n <= src.size(); n++) {
        // At least one byte is requested even when n is 0, while the scanner is still told a
        // length of 0.
        char *copy = static_cast<char *>(zeb_alloc(n ? n : 1, 1));
        std::memcpy(copy, src.data(), n);
        MovieScanner s;
        movie_scan_init(&s, copy, n);
        MovieToken t;
        int guard = 0;
        do movie_scan_next(&s, &t);
        while (t.kind != TOK_END && t.kind != TOK_JAM && ++guard < 100);
        // A prefix whose scan did not end within 100 tokens fails here instead of looping without
        // end.
        EXPECT_LT(guard, 100);
        zeb_free(copy);
    }
}

}  // namespace
