// zeb_movie_scan: the tokens of the movie language.
//
// At each position the longest text any token rule matches wins; between
// rules of equal length the earlier rule wins. The rules, in order:
// separators, "//" and "/* */" comments (a "/** */" one is a DOC token),
// space, keywords (types, random placements, attributes), glyph keywords,
// colours, numbers with "ms" or "s", numbers, forever, true/false, "$"
// references, dash words, quoted strings, words. Keywords, glyphs, colours,
// times and booleans only match when a delimiter (any character that is not a
// letter, digit, "-" or "_") follows; that character is scanned again as the
// start of the next token. A "[" or "]" that no rule takes jams the scanner.
//
// The scanner is a hand-written switch on the first character; every rule is
// a single forward pass, and the word-run length decides against the plain
// word rules, so a character is looked at a bounded number of times.
#include "zeb_movie_lang.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// Character classes

enum : uint8_t {
    // Splits movie-language source into tokens on demand. movie_scan_init sets a MovieScanner's
    // cursor, end and line. Each movie_scan_next call moves the cursor past one token and fills a
    // MovieToken with its kind, sub, text and length, plus a colour or number value where one
    // applies. Within a call, space, line comments and plain block comments are consumed in a
    // loop, and the remaining rules hand their lengths to a Best record. The winner must cover the
    // whole word run; otherwise the run becomes a word, dash word or reference. Character classes,
    // the keyword hash table and the sorted colour names are built or checked at compile time.
    C_SPACE = 1,  // space, \t, \n, \v, \f, \r
    C_SEP = 2,    // ( ) , { } [ ]
    C_IDENT = 4,  // letter, digit, - _
    C_DIGIT = 8,
    C_HEX = 16,
    C_OCT = 32,
};

// A byte can carry several classes: a digit is identifier, digit and hex, and 0 to 7 are also
// octal. Bytes from 128 up get no class, so they count as word characters but not identifier ones.
constexpr std::array<uint8_t, 256> make_classes()
{
    std::array<uint8_t, 256> t{};
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] |= C_SPACE;
    for (int c : {'(', ')', ',', '{', '}', '[', ']'}) t[c] |= C_SEP;
    for (int c = 'a'; c <= 'z'; c++) t[c] |= C_IDENT;
    for (int c = 'A'; c <= 'Z'; c++) t[c] |= C_IDENT;
    for (int c = '0'; c <= '9'; c++) t[c] |= C_IDENT | C_DIGIT | C_HEX;
    for (int c = '0'; c <= '7'; c++) t[c] |= C_OCT;
    for (int c = 'a'; c <= 'f'; c++) t[c] |= C_HEX;
    for (int c = 'A'; c <= 'F'; c++) t[c] |= C_HEX;
    t['-'] |= C_IDENT;
    t['_'] |= C_IDENT;
    return t;
}
constexpr std::array<uint8_t, 256> cls = make_classes();

inline bool is_space(unsigned char c) { return cls[c] & C_SPACE; }
// Anything that is neither space nor a separator is a word character, so punctuation such as $, #,
// a quote or / extends a word run.
inline bool is_word(unsigned char c) { return !(cls[c] & (C_SPACE | C_SEP)); }
inline bool is_ident(unsigned char c) { return cls[c] & C_IDENT; }
inline bool is_digit(unsigned char c) { return cls[c] & C_DIGIT; }
inline bool is_hex(unsigned char c) { return cls[c] & C_HEX; }
inline bool is_oct(unsigned char c) { return cls[c] & C_OCT; }

using uchar = unsigned char;

// The plain word length at p; every other rule must reach at least this length to win.
size_t word_run(const uchar *p, const uchar *end)
{
    const uchar *q = p;
    while (q < end && is_word(*q)) q++;
    return size_t(q - p);
}

// Stops at any byte other than a letter, digit, - or _; keyword, colour, glyph and unit texts are
// measured with it.
size_t ident_run(const uchar *p, const uchar *end)
{
    const uchar *q = p;
    while (q < end && is_ident(*q)) q++;
    return size_t(q - p);
}

// Adds the newlines inside a multi-line token to the scanner's line count.
int count_newlines(const uchar *p, size_t n)
{
    int lines = 0;
    for (size_t i = 0; i < n; i++) lines += p[i] == '\n';
    return lines;
}

// ---------------------------------------------------------------------------
// Keywords: one compile-time open-addressed table over every keyword text.

struct Keyword {
    std::string_view text;
    uint16_t kind;  // MovieTokenKind
    // Holds the detail for kind: a movie type, a random placement kind, 0 or 1 for booleans, or an
    // attribute. Alias spellings share one value.
    uint16_t sub;
};

// Every text here is made only of identifier characters and is 2 to 18 bytes long, which is the
// range keyword_find checks first.
constexpr Keyword keywords[] = {
    {"parallel", TOK_TYPE, MOVIE_PARALLEL},
    {"fork", TOK_TYPE, MOVIE_FORK},
    {"box", TOK_TYPE, MOVIE_BOX},
    {"mouse-action", TOK_TYPE, MOVIE_MOUSE_ACTION},
    {"sequence", TOK_TYPE, MOVIE_SEQUENCE},
    {"glyph-set", TOK_TYPE, MOVIE_GLYPH_SET},
    {"display-text", TOK_TYPE, MOVIE_DISPLAY_TEXT},
    {"display", TOK_TYPE, MOVIE_DISPLAY},
    {"fill-rect", TOK_TYPE, MOVIE_FILL_RECT},
    {"report", TOK_TYPE, MOVIE_REPORT},
    {"wait", TOK_TYPE, MOVIE_WAIT},
    {"tween-linear", TOK_TYPE, MOVIE_TWEEN_LINEAR},
    {"tween-bezier", TOK_TYPE, MOVIE_TWEEN_BEZIER},
    {"tween-alpha", TOK_TYPE, MOVIE_TWEEN_ALPHA},
    {"tween-color", TOK_TYPE, MOVIE_TWEEN_COLOR},
    {"sound", TOK_TYPE, MOVIE_SOUND},
    {"music", TOK_TYPE, MOVIE_MUSIC},
    {"delay", TOK_TYPE, MOVIE_DELAY},
    {"cargo", TOK_TYPE, MOVIE_CARGO},

    {"random-on-circle", TOK_RANDOM, RANDOM_ON_CIRCLE},
    {"random-in-circle", TOK_RANDOM, RANDOM_IN_CIRCLE},
    {"random-in-circles", TOK_RANDOM, RANDOM_IN_CIRCLES},
    {"random-on-ellipse", TOK_RANDOM, RANDOM_ON_ELLIPSE},
    {"random-in-ellipse", TOK_RANDOM, RANDOM_IN_ELLIPSE},
    {"random-in-ellipses", TOK_RANDOM, RANDOM_IN_ELLIPSES},
    {"random-scale", TOK_RANDOM, RANDOM_SCALE},
    {"random-in-range", TOK_RANDOM, RANDOM_IN_RANGE},
    {"random-range", TOK_RANDOM, RANDOM_IN_RANGE},

    {"true", TOK_BOOL, 1},
    {"false", TOK_BOOL, 0},

    {"-f", TOK_ATTR, ATTR_F},
    {"-file", TOK_ATTR, ATTR_F},
    {"-fill", TOK_ATTR, ATTR_FILL},
    {"-dur", TOK_ATTR, ATTR_DUR},
    {"-duration", TOK_ATTR, ATTR_DUR},
    {"-z", TOK_ATTR, ATTR_Z},
    {"-t0", TOK_ATTR, ATTR_T0},
    {"-volume", TOK_ATTR, ATTR_VOLUME},
    {"-vol", TOK_ATTR, ATTR_VOLUME},
    {"-pos", TOK_ATTR, ATTR_POS},
    {"-position", TOK_ATTR, ATTR_POS},
    {"-velocity", TOK_ATTR, ATTR_VELOCITY},
    {"-v0", TOK_ATTR, ATTR_VELOCITY},
    {"-from", TOK_ATTR, ATTR_FROM},
    {"-to", TOK_ATTR, ATTR_TO},
    {"-control-points", TOK_ATTR, ATTR_CONTROL_POINTS},
    {"-use-action-clock", TOK_ATTR, ATTR_USE_ACTION_CLOCK},
    {"-monadic", TOK_ATTR, ATTR_MONADIC},
    {"-monad", TOK_ATTR, ATTR_MONADIC},
    {"-g0-continuous", TOK_ATTR, ATTR_G0_CONTINUOUS},
    {"-g0_continuous", TOK_ATTR, ATTR_G0_CONTINUOUS},
    {"-g1-continuous", TOK_ATTR, ATTR_G1_CONTINUOUS},
    {"-g1_continuous", TOK_ATTR, ATTR_G1_CONTINUOUS},
    {"-c0-continuous", TOK_ATTR, ATTR_C0_CONTINUOUS},
    {"-c0_continuous", TOK_ATTR, ATTR_C0_CONTINUOUS},
    {"-c1-continuous", TOK_ATTR, ATTR_C1_CONTINUOUS},
    {"-c1_continuous", TOK_ATTR, ATTR_C1_CONTINUOUS},
    {"-pre-rotate", TOK_ATTR, ATTR_PRE_ROTATE},
    {"-pre_rotate", TOK_ATTR, ATTR_PRE_ROTATE},
    {"-prerotate", TOK_ATTR, ATTR_PRE_ROTATE},
    {"-pre-scale", TOK_ATTR, ATTR_PRE_SCALE},
    {"-pre_scale", TOK_ATTR, ATTR_PRE_SCALE},
    {"-prescale", TOK_ATTR, ATTR_PRE_SCALE},
    {"-loop", TOK_ATTR, ATTR_LOOP},
    {"-cycles", TOK_ATTR, ATTR_CYCLES},
    {"-cycle", TOK_ATTR, ATTR_CYCLES},
    {"-fade-in", TOK_ATTR, ATTR_FADE_IN},
    {"-fade-out", TOK_ATTR, ATTR_FADE_OUT},
    {"-start-offset", TOK_ATTR, ATTR_START_OFFSET},
    {"-channel", TOK_ATTR, ATTR_CHANNEL},
    {"-shuffle", TOK_ATTR, ATTR_SHUFFLE},
    {"-coalesce", TOK_ATTR, ATTR_COALESCE},
    {"-count", TOK_ATTR, ATTR_COUNT},
    {"-gravity", TOK_ATTR, ATTR_GRAVITY},
    {"-salpha", TOK_ATTR, ATTR_SALPHA},
    {"-mass", TOK_ATTR, ATTR_MASS},
    {"-rect", TOK_ATTR, ATTR_RECT},
    {"-color", TOK_ATTR, ATTR_COLOR},
    {"-text", TOK_ATTR, ATTR_TEXT},
    {"-wrap", TOK_ATTR, ATTR_WRAP},
    {"-editable", TOK_ATTR, ATTR_EDITABLE},
    {"-cursor", TOK_ATTR, ATTR_CURSOR},
    {"-glyphs-per-second", TOK_ATTR, ATTR_GLYPHS_PER_SECOND},
    {"-choose-k", TOK_ATTR, ATTR_CHOOSE_K},
    {"-choose_k", TOK_ATTR, ATTR_CHOOSE_K},
    {"-choosek", TOK_ATTR, ATTR_CHOOSE_K},
    {"-absolute", TOK_ATTR, ATTR_ABSOLUTE},
    {"-abs", TOK_ATTR, ATTR_ABSOLUTE},
    {"-top-left", TOK_ATTR, ATTR_TOP_LEFT},
    {"-top_left", TOK_ATTR, ATTR_TOP_LEFT},
    {"-topleft", TOK_ATTR, ATTR_TOP_LEFT},
    {"-auto-toggle", TOK_ATTR, ATTR_AUTO_TOGGLE},
    {"-auto_toggle", TOK_ATTR, ATTR_AUTO_TOGGLE},
    {"-cmd", TOK_ATTR, ATTR_CMD},
    {"-command", TOK_ATTR, ATTR_CMD},
    {"-fold-case", TOK_ATTR, ATTR_FOLD_CASE},
    {"-fold_case", TOK_ATTR, ATTR_FOLD_CASE},
    {"-foldcase", TOK_ATTR, ATTR_FOLD_CASE},
    {"-glyph-width", TOK_ATTR, ATTR_GLYPH_WIDTH},
    {"-glyph_width", TOK_ATTR, ATTR_GLYPH_WIDTH},
    {"-glyphwidth", TOK_ATTR, ATTR_GLYPH_WIDTH},
    {"-line-height", TOK_ATTR, ATTR_LINE_HEIGHT},
    {"-line_height", TOK_ATTR, ATTR_LINE_HEIGHT},
    {"-lineheight", TOK_ATTR, ATTR_LINE_HEIGHT},
    {"-default-glyph", TOK_ATTR, ATTR_DEFAULT_GLYPH},
    {"-default_glyph", TOK_ATTR, ATTR_DEFAULT_GLYPH},
    {"-defaultglyph", TOK_ATTR, ATTR_DEFAULT_GLYPH},
    {"-align-left", TOK_ATTR, ATTR_ALIGN_LEFT},
    {"-align_left", TOK_ATTR, ATTR_ALIGN_LEFT},
    {"-alignleft", TOK_ATTR, ATTR_ALIGN_LEFT},
    {"-align-right", TOK_ATTR, ATTR_ALIGN_RIGHT},
    {"-align_right", TOK_ATTR, ATTR_ALIGN_RIGHT},
    {"-alignright", TOK_ATTR, ATTR_ALIGN_RIGHT},
    {"-align-center", TOK_ATTR, ATTR_ALIGN_CENTER},
    {"-align_center", TOK_ATTR, ATTR_ALIGN_CENTER},
    {"-aligncenter", TOK_ATTR, ATTR_ALIGN_CENTER},
    {"-valign-top", TOK_ATTR, ATTR_VALIGN_TOP},
    {"-valign_top", TOK_ATTR, ATTR_VALIGN_TOP},
    {"-valigntop", TOK_ATTR, ATTR_VALIGN_TOP},
    {"-valign-bottom", TOK_ATTR, ATTR_VALIGN_BOTTOM},
    {"-valign_bottom", TOK_ATTR, ATTR_VALIGN_BOTTOM},
    {"-valignbottom", TOK_ATTR, ATTR_VALIGN_BOTTOM},
    {"-valign-center", TOK_ATTR, ATTR_VALIGN_CENTER},
    {"-valign_center", TOK_ATTR, ATTR_VALIGN_CENTER},
    {"-valigncenter", TOK_ATTR, ATTR_VALIGN_CENTER},
    {"-use-gfx", TOK_ATTR, ATTR_USE_GFX},
    {"-use_gfx", TOK_ATTR, ATTR_USE_GFX},
    {"-usegfx", TOK_ATTR, ATTR_USE_GFX},
};

// 32-bit FNV-1a over the bytes; being constexpr, it builds the table at compile time and looks
// texts up at run time.
constexpr uint32_t fnv1a(std::string_view s)
{
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

constexpr uint32_t KW_SLOTS = 512;  // power of two, well above twice the count
// Keeping the table under half full guarantees empty slots, which end every probe sequence in both
// the build and the lookup.
static_assert(std::size(keywords) * 2 < KW_SLOTS);

// Open addressing with linear probing: each keyword goes to its hash masked to the table size, or
// to the next free slot, wrapping at the end. -1 marks an empty slot.
constexpr std::array<int16_t, KW_SLOTS> make_keyword_table()
{
    std::array<int16_t, KW_SLOTS> t{};
    for (auto &s : t) s = -1;
    for (size_t i = 0; i < std::size(keywords); i++) {
        uint32_t h = fnv1a(keywords[i].text) & (KW_SLOTS - 1);
        while (t[h] >= 0) h = (h + 1) & (KW_SLOTS - 1);
        t[h] = int16_t(i);
    }
    return t;
}
constexpr std::array<int16_t, KW_SLOTS> keyword_table = make_keyword_table();

const Keyword *keyword_find(const uchar *p, size_t n)
{
    // Texts shorter than 2 or longer than 18 bytes cannot be any keyword, so they are rejected
    // before hashing.
    if (n < 2 || n > 18) return nullptr;
    std::string_view s(reinterpret_cast<const char *>(p), n);
    uint32_t h = fnv1a(s) & (KW_SLOTS - 1);
    // Probing walks past slots holding other texts until it finds a match or an empty slot.
    while (keyword_table[h] >= 0) {
        const Keyword &k = keywords[keyword_table[h]];
        if (k.text == s) return &k;
        h = (h + 1) & (KW_SLOTS - 1);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Colour keywords of SVG 1.1, each opaque.

struct ColorName {
    std::string_view name;
    uint32_t rgb;
};

// Must stay sorted for the binary search in movie_color_by_name; values are 24-bit RGB without
// alpha.
constexpr ColorName color_names[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4}, {"azure", 0xf0ffff}, {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4}, {"black", 0x000000}, {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e}, {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c}, {"cyan", 0x00ffff},
    {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b}, {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc}, {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080},
    {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899}, {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080},
    {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080},
    {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};
static_assert(std::size(color_names) == 147);

constexpr bool color_names_sorted()
{
    for (size_t i = 1; i < std::size(color_names); i++)
        if (!(color_names[i - 1].name < color_names[i].name)) return false;
    return true;
}
// Checked at compile time, so an entry inserted out of order fails the build.
static_assert(color_names_sorted());

// ---------------------------------------------------------------------------
// Rules

// End of a "/* */" comment whose body starts at q, or none. A body unit is a
// character other than "*", or a "*" and a character other than "/"; the
// first "*/" that is not part of such a unit closes the comment.
const uchar *comment_end(const uchar *q, const uchar *end, bool need_body)
{
    bool body = false;
    while (q < end) {
        if (*q != '*') {
            body = true;
            q++;
            continue;
        }
        // A star as the very last byte leaves the comment unclosed.
        if (q + 1 >= end) return nullptr;
        if (q[1] == '/') return (body || !need_body) ? q + 2 : nullptr;
        body = true;
        q += 2;
    }
    return nullptr;
}

// Length of a number (sign, digits, optional "." and digits) at p; 0 if none.
size_t number_len(const uchar *p, const uchar *end)
{
    // 12.5 gives 4; 12. gives 2, because the dot needs a digit after it; -3 gives 2; a lone sign
    // gives 0.
    const uchar *q = p;
    if (q < end && (*q == '+' || *q == '-')) q++;
    const uchar *d = q;
    while (q < end && is_digit(*q)) q++;
    if (q == d) return 0;
    if (q + 1 < end && *q == '.' && is_digit(q[1])) {
        q++;
        while (q < end && is_digit(*q)) q++;
    }
    return size_t(q - p);
}

float number_value(const uchar *p, size_t n)
{
    const char *s = reinterpret_cast<const char *>(p);
    const char *e = s + n;
    bool neg = false;
    // The sign is removed by hand because std::from_chars rejects a leading +. Fixed format takes
    // no exponent, and a failed parse leaves v at 0.
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    double v = 0;
    std::from_chars(s, e, v, std::chars_format::fixed);
    return float(neg ? -v : v);
}

// One of "ms" / "s" after a number: returns the token kind and sets *len to
// the length including the delimiter, or TOK_END when neither follows.
uint16_t time_unit(const uchar *num_end, const uchar *end, const uchar *start, size_t *len)
{
    const uchar *q = num_end;
    while (q < end && is_space(*q)) q++;
    size_t n = ident_run(q, end);
    // A unit that ends the text has no delimiter after it, so it does not make a time token.
    if (q + n >= end) return TOK_END;  // no delimiter after it
    if (n == 2 && q[0] == 'm' && q[1] == 's') {
        *len = size_t(q + 3 - start);
        return TOK_MS;
    }
    if (n == 1 && q[0] == 's') {
        *len = size_t(q + 2 - start);
        return TOK_SECONDS;
    }
    return TOK_END;
}

bool match_word(const uchar *&q, const uchar *end, std::string_view w)
{
    if (size_t(end - q) < w.size() || std::memcmp(q, w.data(), w.size()) != 0) return false;
    q += w.size();
    return true;
}

bool match_only_one_sep(const uchar *&q, const uchar *end)
{
    // A single - or _ counts as a separator, and so does a run of spaces of any length; nothing
    // else does.
    if (q >= end) return false;
    if (*q == '-' || *q == '_') {
        q++;
        return true;
    }
    if (!is_space(*q)) return false;
    while (q < end && is_space(*q)) q++;
    return true;
}

// "-There can be only one!" with "-" / "_" / spaces between the words.
size_t only_one_len(const uchar *p, const uchar *end)
{
    const uchar *q = p;
    // Only the first word may be capitalised, so -There can_be only-one! matches and -there Can be
    // only one! does not.
    if (!match_word(q, end, "-There") && !match_word(q, end, "-there")) return 0;
    for (std::string_view w : {"can", "be", "only", "one!"}) {
        if (!match_only_one_sep(q, end) || !match_word(q, end, w)) return 0;
    }
    return size_t(q - p);
}

// "-blend", spaces and a mode, K. *attr: the blend attribute, ATTR_COUNT_ for "none".
size_t blend_len(const uchar *p, const uchar *end, uint16_t *attr)
{
    // p + 6 is just past -blend. At least one space must follow, then a mode word with a delimiter
    // after it; for -blend additive followed by a bracket the length is 6 + 1 + 8 + 1 = 16,
    // counting the delimiter.
    const uchar *q = p + 6;
    if (q >= end || !is_space(*q)) return 0;
    while (q < end && is_space(*q)) q++;
    size_t n = ident_run(q, end);
    if (q + n >= end) return 0;
    std::string_view w(reinterpret_cast<const char *>(q), n);
    if (w == "additive") *attr = ATTR_BLEND_ADDITIVE;
    else if (w == "dodge") *attr = ATTR_BLEND_DODGE;
    else if (w == "multiply") *attr = ATTR_BLEND_MULTIPLY;
    else if (w == "none") *attr = ATTR_COUNT_;
    else return 0;
    return size_t(q + n + 1 - p);
}

// Glyph keyword at p (which starts with "-ascii-"), I its identifier run.
size_t glyph_len(const uchar *p, const uchar *end, size_t I, uint16_t *code)
{
    auto delim_at = [&](const uchar *q) { return q < end && !is_ident(*q); };
    // Four forms are tried, each measured up to and including a delimiter: 0x with two hex digits,
    // 0 with three octal digits, a lone 0, and a single other character. Codes above 127 become 0;
    // -ascii-0x80 gives 0, and -ascii-0101 gives 1*64 + 0*8 + 1 = 65.
    if (I == 11 && p[7] == '0' && p[8] == 'x' && is_hex(p[9]) && is_hex(p[10]) && delim_at(p + 11)) {
        unsigned v = 0;
        std::from_chars(reinterpret_cast<const char *>(p + 9), reinterpret_cast<const char *>(p + 11), v, 16);
        *code = uint16_t(v > 127 ? 0 : v);
        return 12;
    }
    if (I == 11 && p[7] == '0' && is_oct(p[8]) && is_oct(p[9]) && is_oct(p[10]) && delim_at(p + 11)) {
        unsigned v = unsigned(p[8] - '0') * 64 + unsigned(p[9] - '0') * 8 + unsigned(p[10] - '0');
        *code = uint16_t(v > 127 ? 0 : v);
        return 12;
    }
    // A lone 0 is the digit itself, not the start of a hex or octal code.
    if (I == 8 && p[7] == '0' && delim_at(p + 8)) {
        *code = '0';
        return 9;
    }
    const uchar *q = p + 7;
    if (q < end && !is_space(*q) && *q != '`' && *q != '0' && delim_at(q + 1) &&
        (I == 7 || I == 8)) {
        *code = uint16_t(*q > 127 ? 0 : *q);
        return 9;
    }
    return 0;
}

// Keeps the longest offer. An offer of equal length loses to the earlier one because offer needs a
// strictly greater length, which is how rule order breaks ties.
struct Best {
    size_t len = 0;
    uint16_t kind = TOK_END;
    uint16_t sub = 0;
    bool give_back = false;  // K rule: the delimiter is scanned again
    void offer(size_t l, uint16_t k, uint16_t s, bool kd)
    {
        if (l > len) {
            len = l;
            kind = k;
            sub = s;
            give_back = kd;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------

int movie_color_by_name(const char *name, size_t len, uint32_t *rgba)
{
    // Binary search over the sorted names; the compare is exact and case-sensitive. A hit is
    // returned opaque, so red becomes 0xff0000ff.
    std::string_view s(name, len);
    size_t lo = 0, hi = std::size(color_names);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = s.compare(color_names[mid].name);
        if (c == 0) {
            *rgba = color_names[mid].rgb << 8 | 0xFF;
            return 1;
        }
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return 0;
}

char *movie_unescape(const char *text, size_t len, uint32_t *out_len)
{
    // The output is never longer than the input, so len + 1 bytes always hold the text and its
    // terminator.
    char *out = static_cast<char *>(zeb_alloc(len + 1, 1));
    size_t n = 0;
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        // Only \n, \r and \t are translated. Any other escaped character, such as a backslash or a
        // quote, stands for itself, and a backslash as the last byte is copied as is.
        if (c == '\\' && i + 1 < len) {
            c = text[++i];
            if (c == 'n') c = '\n';
            else if (c == 'r') c = '\r';
            else if (c == 't') c = '\t';
        }
        out[n++] = c;
    }
    out[n] = 0;
    if (out_len) *out_len = uint32_t(n);
    return out;
}

void movie_scan_init(MovieScanner *s, const char *text, size_t length)
{
    s->p = reinterpret_cast<const uchar *>(text);
    s->end = s->p + length;
    // Lines count from 1 and are kept in step by each rule that consumes text.
    s->line = 1;
}

void movie_scan_next(MovieScanner *s, MovieToken *t)
{
    const uchar *end = s->end;
    for (;;) {
        const uchar *p = s->p;
        t->text = reinterpret_cast<const char *>(p);
        t->len = 0;
        t->sub = 0;
        if (p >= end) {
            t->kind = TOK_END;
            return;
        }
        uchar c = *p;
        switch (c) {
        // Space is consumed and its newlines counted, then the loop scans again without returning
        // a token.
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': {
            const uchar *q = p;
            int lines = 0;
            while (q < end && is_space(*q)) lines += *q++ == '\n';
            s->line += lines;
            s->p = q;
            continue;
        }
        case '{': s->p = p + 1; t->kind = TOK_LBRACE; return;
        case '}': s->p = p + 1; t->kind = TOK_RBRACE; return;
        case '(': s->p = p + 1; t->kind = TOK_LPAREN; return;
        case ')': s->p = p + 1; t->kind = TOK_RPAREN; return;
        case ',': s->p = p + 1; t->kind = TOK_COMMA; return;
        // The cursor is not moved, so every later call returns TOK_JAM at the same place.
        case '[': case ']': t->kind = TOK_JAM; return;
        default: break;
        }

        // W is at least 1 here because space and separators were handled above; each rule's length
        // is compared against it.
        size_t W = word_run(p, end);  // the word rules' length (>= 1 here)
        Best best;
        bool drop = false;            // "-blend none": skipped like a comment

        if (c == '/') {
            if (p + 1 < end && p[1] == '/') {
                // A line comment runs through its newline; without a newline before the end, it is
                // not taken and the other rules scan the text.
                const uchar *nl = static_cast<const uchar *>(std::memchr(p + 2, '\n', size_t(end - p - 2)));
                if (nl) {  // always longer than the word run
                    s->p = nl + 1;
                    s->line++;
                    continue;
                }
            } else if (p + 1 < end && p[1] == '*') {
                const uchar *doc = (p + 2 < end && p[2] == '*') ? comment_end(p + 3, end, false) : nullptr;
                const uchar *plain = comment_end(p + 2, end, true);
                size_t ld = doc ? size_t(doc - p) : 0, lp = plain ? size_t(plain - p) : 0;
                if (ld && ld >= lp && ld >= W) {
                    s->line += count_newlines(p, ld);
                    s->p = p + ld;
                    t->kind = TOK_DOC;
                    t->len = uint32_t(ld);
                    return;
                }
                if (lp && lp >= W) {
                    s->line += count_newlines(p, lp);
                    s->p = p + lp;
                    continue;
                }
            }
        } else if (c == '-' || (cls[c] & C_IDENT && !is_digit(c))) {
            // Text led by an identifier character may be a keyword or forever, or, after a dash, a
            // glyph, blend or only-one attribute; each is offered to best.
            size_t I = ident_run(p, end);
            // A keyword needs a following byte to serve as its delimiter, so a keyword that ends
            // the text is read as a word. The offer counts that delimiter, which is then given
            // back.
            if (p + I < end) {
                if (const Keyword *k = keyword_find(p, I)) best.offer(I + 1, k->kind, k->sub, true);
            }
            // forever is offered without a delimiter, so it also wins at the end of the text; a
            // run of exactly 7 already rules out a letter after it.
            if (c == 'f' && I == 7 && std::memcmp(p, "forever", 7) == 0) best.offer(7, TOK_FOREVER, 0, false);
            if (c == '-') {
                if (I >= 7 && std::memcmp(p, "-ascii-", 7) == 0) {
                    uint16_t code = 0;
                    size_t l = glyph_len(p, end, I, &code);
                    best.offer(l, TOK_GLYPH, code, true);
                } else if (I == 6 && std::memcmp(p, "-blend", 6) == 0) {
                    uint16_t attr = 0;
                    size_t l = blend_len(p, end, &attr);
                    // drop follows the blend offer only when that offer becomes the best. As a
                    // result, -blend none is consumed and skipped, while the other modes become
                    // attribute tokens.
                    if (l > best.len) {
                        best.offer(l, TOK_ATTR, attr, true);
                        drop = attr == ATTR_COUNT_;
                    }
                } else if (I >= 6 && (p[1] == 'T' || p[1] == 't')) {
                    best.offer(only_one_len(p, end), TOK_ATTR, ATTR_ONLY_ONE, false);
                }
            }
        } else if (c == '#') {
            const uchar *q = p + 1;
            size_t J = ident_run(q, end);
            if (q + J < end) {
                uint32_t rgba = 0;
                // #v2 is a token of its own, checked before the colour names; its length of 4
                // includes the delimiter.
                if (J == 2 && q[0] == 'v' && q[1] == '2') {
                    best.offer(4, TOK_V2, 0, true);
                } else if (movie_color_by_name(reinterpret_cast<const char *>(q), J, &rgba)) {
                    best.offer(J + 2, TOK_COLOR, 0, true);
                    t->color = rgba;
                } else if (J == 8 || J == 6) {
                    bool hex = true;
                    for (size_t i = 0; i < J; i++) hex = hex && is_hex(q[i]);
                    if (hex) {
                        uint32_t v = 0;
                        std::from_chars(reinterpret_cast<const char *>(q), reinterpret_cast<const char *>(q + J), v, 16);
                        t->color = J == 8 ? v : (v << 8 | 0xFF);
                        best.offer(J + 2, TOK_COLOR, 0, true);
                    }
                }
            }
        } else if (c == '"') {
            const uchar *q = p + 1;
            // A backslash skips the byte after it, so an escaped quote does not end the string. A
            // backslash at the very end stops the walk without a closing quote.
            while (q < end && *q != '"') {
                if (*q == '\\' && q + 1 >= end) q = end;
                else q += (*q == '\\') ? 2 : 1;
            }
            // An unterminated string is not taken, and its text falls through to the other rules.
            if (q < end) {
                size_t l = size_t(q + 1 - p);
                // The string wins only if it reaches the end of the word run, so text glued after
                // the closing quote makes the whole run a word. The token text excludes both
                // quotes and is not unescaped here.
                if (l >= W) {
                    s->line += count_newlines(p, l);
                    s->p = p + l;
                    t->kind = TOK_STRING;
                    t->text = reinterpret_cast<const char *>(p + 1);
                    t->len = uint32_t(l - 2);
                    return;
                }
            }
        }

        // Numbers (also after a sign) and their time units.
        if (is_digit(c) || ((c == '-' || c == '+') && p + 1 < end && is_digit(p[1]))) {
            // A sign belongs to the number only when a digit follows it directly. The unit offer
            // comes first and is longer than the bare number, so it wins: for -2.5s followed by a
            // comma the offer is 6 and 5 bytes are taken.
            size_t n = number_len(p, end);
            size_t tl = 0;
            uint16_t unit = time_unit(p + n, end, p, &tl);
            if (unit != TOK_END) best.offer(tl, unit, 0, true);
            best.offer(n, TOK_NUMBER, 0, false);
            // The value is stored only when a number or time token has beaten any identifier offer
            // made above.
            if (best.kind == TOK_NUMBER || best.kind == TOK_MS || best.kind == TOK_SECONDS)
                t->num = number_value(p, n);
        }

        // A rule wins only if it covers at least the word run. For box followed by a brace, W is 3
        // and the keyword offers 4 with give-back, so 3 bytes are taken and the brace is scanned
        // next.
        if (best.len >= W && best.kind != TOK_END) {
            size_t taken = best.give_back ? best.len - 1 : best.len;
            s->line += count_newlines(p, taken);
            s->p = p + taken;
            // -blend none is consumed like a comment, and scanning goes on to the next token.
            if (drop) continue;
            t->kind = best.kind;
            t->sub = best.sub;
            t->len = uint32_t(taken);
            return;
        }

        // The word rules.
        s->p = p + W;
        t->len = uint32_t(W);
        // A lone $ or - is a plain word. A longer run becomes a reference without its $, or a dash
        // word that keeps its dash.
        if (c == '$' && W >= 2) {
            t->kind = TOK_REF;
            t->text = reinterpret_cast<const char *>(p + 1);
            t->len = uint32_t(W - 1);
        } else if (c == '-' && W >= 2) {
            t->kind = TOK_DASHWORD;
        } else {
            t->kind = TOK_WORD;
        }
        return;
    }
}
