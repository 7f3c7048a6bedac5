// zeb_movie_lang: the movie language (scanner, parser and construction).
//
// A movie file is a sequence of definitions: a type keyword, an optional
// name, and a brace-delimited body of attributes followed by child movies.
// Parsing turns one file into a list of template movies (MOVIE_INSTANCE
// clear). Problems are collected silently with load_problem_add (zeb_movie.h);
// a malformed file contributes no movies. The parser is not re-entrant: its
// line count and file name are process-wide.
//
// docs/MOVIES.md describes the language for data authors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeb_movie.h"

struct zeb_wad;
struct zeb_wad_entry;

// ---------------------------------------------------------------------------
// Parsing

// Sets the file name used in messages of the following parses (copied);
// none restores "<memory buffer>".
void movie_parse_set_name(const char *name);

// Parses text[0 .. length-2): length counts the two zero bytes that end a
// scan buffer (they are never read as text). Returns a new pointer array
// (free with array_free after taking the movies) of the top-level movies in
// file order, or none when the file was abandoned (after recording its
// problems) or jammed.
zeb_array *movie_parse_buffer(const char *text, size_t length);

// Copies n bytes of text, clears the high bit of every byte, appends the two
// zero bytes, names the parse and parses it as above.
zeb_array *movie_parse_text(const char *text, size_t n, const char *name);

// Reads the whole archive entry (named after the entry) and parses it; none
// for a short read.
zeb_array *movie_parse_wad_entry(zeb_wad *wad, zeb_wad_entry *entry);

// The loader step of start-up: finds entry_name in the archive, parses it and
// appends its top-level movies to list (a Movie pointer array).
void movie_load_wad_file(zeb_wad *wad, const char *entry_name, zeb_array *list);

// Frees a parsed template tree and everything it owns (children, glyphs,
// cursor, box child, cargo with its entries, segments, texts). Reference
// targets are not owned and are left alone. Iterative: any depth is fine.
void movie_tree_free(Movie *m);

// The fatal end of a scan: a "[" or "]" outside strings, comments and glyph
// keywords. The default prints the text and a newline on standard error and
// exits with status 2. Tests and the fuzzer install one that returns: the
// parse then gives none and records nothing.
extern void (*movie_scan_fatal)(const char *text);
constexpr const char *MOVIE_SCAN_JAMMED = "flex scanner jammed";

// Parser stack limits (entries).
constexpr uint32_t MOVIE_PARSE_STACK_INITIAL = 200;
constexpr uint32_t MOVIE_PARSE_STACK_MAX = 10000;

// ---------------------------------------------------------------------------
// Scanner (exposed for tests and tools)

enum MovieTokenKind : uint16_t {
    TOK_END = 0,
    TOK_LBRACE,
    TOK_RBRACE,
    TOK_LPAREN,
    TOK_RPAREN,
    TOK_COMMA,
    TOK_DOC,       // text: the comment, delimiters included
    TOK_TYPE,      // sub: the MovieType
    TOK_RANDOM,    // sub: MovieRandomKind
    TOK_ATTR,      // sub: MovieAttr
    TOK_V2,        // "#v2": opens a point list
    TOK_GLYPH,     // sub: the character code
    TOK_COLOR,     // color
    TOK_MS,        // num
    TOK_SECONDS,   // num
    TOK_NUMBER,    // num
    TOK_FOREVER,
    TOK_BOOL,      // sub: 1 or 0
    TOK_REF,       // text: after the "$"
    TOK_DASHWORD,  // text
    TOK_STRING,    // text: between the quotes, still escaped
    TOK_WORD,      // text
    TOK_JAM,       // a "[" or "]": the scan cannot go on
};

enum MovieRandomKind : uint16_t {
    RANDOM_ON_CIRCLE,
    RANDOM_IN_CIRCLE,
    RANDOM_IN_CIRCLES,
    RANDOM_ON_ELLIPSE,
    RANDOM_IN_ELLIPSE,
    RANDOM_IN_ELLIPSES,
    RANDOM_SCALE,
    RANDOM_IN_RANGE,
};

enum MovieAttr : uint16_t {
    ATTR_F, ATTR_FILL, ATTR_DUR, ATTR_Z, ATTR_T0, ATTR_VOLUME, ATTR_POS,
    ATTR_VELOCITY, ATTR_FROM, ATTR_TO, ATTR_CONTROL_POINTS, ATTR_USE_ACTION_CLOCK,
    ATTR_MONADIC, ATTR_G0_CONTINUOUS, ATTR_G1_CONTINUOUS, ATTR_C0_CONTINUOUS,
    ATTR_C1_CONTINUOUS, ATTR_PRE_ROTATE, ATTR_PRE_SCALE, ATTR_LOOP, ATTR_CYCLES,
    ATTR_FADE_IN, ATTR_FADE_OUT, ATTR_START_OFFSET, ATTR_CHANNEL, ATTR_SHUFFLE,
    ATTR_COALESCE, ATTR_COUNT, ATTR_GRAVITY, ATTR_SALPHA, ATTR_MASS, ATTR_RECT,
    ATTR_COLOR, ATTR_TEXT, ATTR_WRAP, ATTR_EDITABLE, ATTR_CURSOR,
    ATTR_GLYPHS_PER_SECOND, ATTR_CHOOSE_K, ATTR_ABSOLUTE, ATTR_TOP_LEFT,
    ATTR_AUTO_TOGGLE, ATTR_CMD, ATTR_FOLD_CASE, ATTR_GLYPH_WIDTH, ATTR_LINE_HEIGHT,
    ATTR_DEFAULT_GLYPH, ATTR_ALIGN_LEFT, ATTR_ALIGN_RIGHT, ATTR_ALIGN_CENTER,
    ATTR_VALIGN_TOP, ATTR_VALIGN_BOTTOM, ATTR_VALIGN_CENTER, ATTR_USE_GFX,
    ATTR_BLEND_ADDITIVE, ATTR_BLEND_DODGE, ATTR_BLEND_MULTIPLY, ATTR_ONLY_ONE,
    ATTR_GLYPH,  // not a keyword: the attribute made by a TOK_GLYPH
    ATTR_COUNT_,
};

struct MovieToken {
    uint16_t kind;     // MovieTokenKind
    uint16_t sub;
    float num;
    uint32_t color;
    const char *text;  // into the scanned buffer
    uint32_t len;
};

struct MovieScanner {
    const unsigned char *p;
    const unsigned char *end;
    int line;
};

// Scans text[0 .. length) (no terminating zero bytes counted).
void movie_scan_init(MovieScanner *s, const char *text, size_t length);
// The next token; TOK_END at the end, TOK_JAM (repeatedly) at a "[" or "]".
// The line count includes every newline up to and including the token.
void movie_scan_next(MovieScanner *s, MovieToken *t);
// Name of a colour keyword ("red" without the "#"); 1 and *rgba when known.
int movie_color_by_name(const char *name, size_t len, uint32_t *rgba);
// Unescapes a quoted string's inner text into a new allocator string;
// *out_len receives its length in bytes.
char *movie_unescape(const char *text, size_t len, uint32_t *out_len);

// ---------------------------------------------------------------------------
// Construction (used by the parser; exposed for tests)

// The value of one attribute as the parser converted it.
enum MovieValueForm : uint8_t {
    VALUE_NONE,     // blend modes, the one-token monadic form
    VALUE_NUMBER,   // f[0]
    VALUE_INT,      // i: times in ms and the integer attributes, truncated
    VALUE_POINT,    // f[0], f[1]
    VALUE_COLOR,    // u[0]
    VALUE_BOOL,     // i: 1 or 0
    VALUE_TEXT,     // text (owned until applied), len
    VALUE_MOVIE,    // movie (owned until applied)
    VALUE_POINTS,   // points: Vec2 records (owned until applied)
    VALUE_RANDOM,   // dist and f[0..3] or u[0..1] (colours)
};

struct MovieAttrValue {
    uint16_t attr;   // MovieAttr
    uint16_t glyph;  // character code of ATTR_GLYPH
    uint8_t form;    // MovieValueForm
    uint8_t dist;    // PlacementDist of VALUE_RANDOM
    int64_t i;
    float f[4];
    uint32_t u[4];
    char *text;
    uint32_t len;
    Movie *movie;
    zeb_array points;
};

// Applies one attribute to the movie being built: a later attribute
// overwrites what an earlier one set; placements, blend bits and curve
// segments accumulate. Takes ownership of the value's text, movie and points.
void movie_apply_attr(Movie *m, MovieAttrValue *v);
// The limits of what a file may ask the player to multiply: a fork's "-count"
// (MOVIE_FORK_COUNT_MAX copies) and a display's "-pre-scale" (MOVIE_PRE_SCALE_MAX
// each way). For a value beyond them, writes the problem ("-count 503509 is
// over the limit of 1000") into buf and returns 1; otherwise 0. The parser
// records it and the file still loads: movie_apply_attr clamps the value.
int movie_attr_limit_problem(const MovieAttrValue *v, char *buf, size_t size);
// Releases what an unapplied value owns.
void movie_attr_value_free(MovieAttrValue *v);
// The steps after a body's children are attached: moves cargo children of
// groups and tweens into the cargo field (the last one wins).
void movie_attach_cargo(Movie *m);

// ---------------------------------------------------------------------------
// Code-side constructors. Each returns a new instance (MOVIE_INSTANCE set)
// except the two reference constructors. The lists of children end at the
// first none.

Movie *movie_make_sequence(float x, float y, uint32_t duration, ...);
Movie *movie_make_parallel(float x, float y, uint32_t duration, ...);
Movie *movie_make_tween_linear(float x0, float y0, float x1, float y1, uint32_t duration, ...);
Movie *movie_make_box(int owns, Movie *child);
Movie *movie_make_report(const char *cmd);
Movie *movie_make_delay(uint32_t duration);
Movie *movie_make_ref(const char *name, Movie *target);
Movie *movie_make_owning_ref(const char *name, Movie *target);

// Puts v into m's cargo under name (m must have a cargo; without one nothing
// happens). v without a name takes a copy of it; v named otherwise is wrapped
// in an owning box that takes the name. The first entry of that name without
// a target receives v; otherwise an owning reference is appended.
void cargo_set(Movie *m, const char *name, Movie *v);
