// zeb_movie_parse: the grammar of the movie language.
//
// A pushdown automaton with an explicit stack of open bodies: nesting depth
// never touches the C++ stack. A token is checked the moment it is read, so a
// syntax error is reported at the first token that no continuation of the
// text read so far allows (the point an LR(1) parser reports it), with the
// line count reached by then.
//
// Recovery: errors are only caught inside attribute lists, so after "syntax
// error" the innermost body whose "{" has been read (other than cargo) names
// the type in "unrecognized attribute in <type>", and the file is abandoned
// either way. The stack counts its entries as an LR parser would (type,
// name, "{", attribute list, child list, pending attribute, comment) and
// gives up with "parser stack overflow" at 10000 entries.
#include "zeb_movie_lang.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zeb_movie_types.h"
#include "zeb_wad.h"

namespace {

// ---------------------------------------------------------------------------
// The value form of each attribute. Which types take an attribute, and what
// their bodies hold, is in the table of movie types.

enum Form : uint8_t {
    F_NONE, F_WORD, F_STRING, F_BOOL, F_NUM, F_INT, F_TIME, F_TIME_RNUM, F_NUM_RNUM, F_POINT,
    F_POINT_RVEC, F_COLOR_RCOL, F_LOOP, F_CYCLES, F_MOVIE, F_POINTS,
};

Form form_of(uint16_t attr, MovieType type)
{
    switch (attr) {
    case ATTR_F: case ATTR_CMD: return F_WORD;
    case ATTR_TEXT: return F_STRING;
    case ATTR_DUR: case ATTR_START_OFFSET: return F_TIME_RNUM;
    case ATTR_COALESCE: case ATTR_FADE_IN: case ATTR_FADE_OUT: return F_TIME;
    case ATTR_Z: case ATTR_CHANNEL: case ATTR_COUNT: case ATTR_CHOOSE_K: return F_INT;
    case ATTR_VOLUME: case ATTR_MASS: case ATTR_PRE_ROTATE: case ATTR_GLYPHS_PER_SECOND:
    case ATTR_GLYPH_WIDTH: case ATTR_LINE_HEIGHT: return F_NUM;
    case ATTR_T0: return F_NUM_RNUM;
    case ATTR_POS: case ATTR_VELOCITY: case ATTR_GRAVITY: return F_POINT_RVEC;
    case ATTR_RECT: case ATTR_PRE_SCALE: return F_POINT;
    case ATTR_COLOR: return F_COLOR_RCOL;
    case ATTR_FROM: case ATTR_TO:
        if (type == MOVIE_TWEEN_ALPHA) return F_NUM_RNUM;
        if (type == MOVIE_TWEEN_COLOR) return F_COLOR_RCOL;
        return F_POINT_RVEC;
    case ATTR_LOOP: return F_LOOP;
    case ATTR_CYCLES: return F_CYCLES;
    case ATTR_CURSOR: case ATTR_GLYPH: return F_MOVIE;
    case ATTR_CONTROL_POINTS: return F_POINTS;
    case ATTR_BLEND_ADDITIVE: case ATTR_BLEND_DODGE: case ATTR_BLEND_MULTIPLY: case ATTR_ONLY_ONE:
        return F_NONE;
    default: return F_BOOL;
    }
}

bool takes(MovieType type, uint16_t attr)
{
    return attr < ATTR_COUNT_ && (movie_type_info(type)->attributes >> attr & 1u);
}

// ---------------------------------------------------------------------------
// Parser state (process-wide, like the rest of the loader)

enum Phase : uint8_t { PH_TYPE, PH_NAME, PH_BODY, PH_ATTR_MOVIE };

struct Frame {
    Movie *m;
    char *name;
    char *doc;
    uint32_t base;       // stack entries below this body
    uint32_t nattrs;
    uint32_t nchildren;
    uint8_t phase;
    uint8_t into_attr;   // the finished movie is the parent's pending attribute
    uint16_t attr;       // pending movie-valued attribute (PH_ATTR_MOVIE)
    uint16_t glyph;
};

char *file_name = nullptr;

enum Outcome { OK, SYNTAX, ABORTED, JAMMED };

struct Parser {
    MovieScanner sc;
    MovieToken tok;
    zeb_array frames;      // Frame records
    zeb_array *result;
    uint32_t entries;
    char *doc;             // a documentation comment waiting for its body
    uint32_t doc_base;
    const char *file;
    zeb_array held;        // Held records: problems found before the file's end
};

// A problem the file still loads with. It is held until the parse ends: a jam
// later in the file records nothing at all, so held problems are dropped then.
struct Held {
    char *text;            // owned
    int line;
};

void record_at(const Parser &p, const char *text, int line)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "movie parse error: %s in file %s near line %d \n",
                  text ? text : "NULL", p.file ? p.file : "null", line);
    load_problem_add(buf, p.file, line);
}

void hold(Parser &p, const char *text)
{
    Held h{str_dup(text), p.sc.line};
    array_push_copy(&p.held, &h, sizeof h);
}

// Records the held problems in the order they were found (or only drops them).
void release_held(Parser &p, bool record)
{
    for (uint32_t i = 0; i < p.held.count; i++) {
        Held *h = array_item<Held>(&p.held, i);
        if (record) record_at(p, h->text, h->line);
        zeb_free(h->text);
    }
    array_free_storage(&p.held);
}

void record_held(Parser &p) { release_held(p, true); }

// Records a problem that ends the parse, after those held so far.
void record(Parser &p, const char *text)
{
    record_held(p);
    record_at(p, text, p.sc.line);
}

Frame *top(Parser &p)
{
    return p.frames.count ? array_item<Frame>(&p.frames, p.frames.count - 1) : nullptr;
}

bool advance(Parser &p)
{
    movie_scan_next(&p.sc, &p.tok);
    return p.tok.kind != TOK_JAM;
}

// Adds n stack entries; false (after recording the overflow) at the limit.
bool grow(Parser &p, uint32_t n)
{
    p.entries += n;
    if (p.entries < MOVIE_PARSE_STACK_MAX) return true;
    record(p, "parser stack overflow");
    return false;
}

bool starts_movie(uint16_t kind) { return kind == TOK_DOC || kind == TOK_TYPE || kind == TOK_REF; }

char *token_text(const MovieToken &t) { return str_dup_n(t.text, t.len); }

// Hands a finished movie to whatever is waiting for it.
void deliver(Parser &p, Movie *m, bool into_attr)
{
    Frame *f = top(p);
    if (!f) {
        if (p.result->count == 0) p.entries++;  // the file's movie list
        // A file may define tens of thousands of movies: the list grows by
        // doubling, so building it stays linear in their number.
        if (p.result->count == p.result->capacity && p.result->capacity > p.result->step)
            p.result->step = p.result->capacity;
        array_push(p.result, m);
        return;
    }
    if (into_attr) {
        MovieAttrValue v{};
        v.attr = f->attr;
        v.glyph = f->glyph;
        v.form = VALUE_MOVIE;
        v.movie = m;
        movie_apply_attr(f->m, &v);
        f->phase = PH_BODY;
        f->nattrs++;
        p.entries--;  // the attribute keyword
        return;
    }
    if (f->nchildren++ == 0) p.entries++;  // the child list
    const MovieTypeInfo *info = movie_type_info(f->m->type);
    if (info->body == BODY_ONE) {
        Movie **slots[MOVIE_HELD_MAX];
        info->held(f->m, slots);
        *slots[0] = m;
    } else if (info->body == BODY_CARGO) {
        array_push(&f->m->cargo.children, m);
    } else {
        array_push(movie_children(f->m), m);
    }
}

// At a DOC, TYPE or REF token: starts a definition or takes a reference.
Outcome begin_movie(Parser &p, bool into_attr)
{
    if (p.tok.kind == TOK_DOC) {
        p.doc_base = p.entries;
        if (!grow(p, 1)) return ABORTED;
        p.doc = token_text(p.tok);
        if (!advance(p)) return JAMMED;
        if (p.tok.kind != TOK_TYPE) return SYNTAX;
    }
    if (p.tok.kind == TOK_REF) {
        Movie *r = movie_new(MOVIE_REF);
        r->name = token_text(p.tok);
        deliver(p, r, into_attr);
        return advance(p) ? OK : JAMMED;
    }
    Frame f{};
    f.base = p.doc ? p.doc_base : p.entries;
    f.m = movie_new(MovieType(p.tok.sub));
    f.doc = p.doc;
    p.doc = nullptr;
    f.into_attr = into_attr;
    f.phase = PH_TYPE;
    array_push_copy(&p.frames, &f, sizeof f);
    if (!grow(p, 1)) return ABORTED;
    return advance(p) ? OK : JAMMED;
}

// Closes the body on top at its "}" (the current token).
void close_body(Parser &p)
{
    Frame f;
    array_pop_copy(&p.frames, &f, sizeof f);
    Movie *m = f.m;
    if (m->type == MOVIE_CARGO) {
        zeb_array *c = &m->cargo.children;
        for (uint32_t i = 0; i < c->count; i++) {
            if (static_cast<Movie *>(array_get(c, i))->type != MOVIE_REF)
                hold(p, "Movies not allowed in cargo. Use $references instead.");
        }
    }
    movie_attach_cargo(m);
    m->name = f.name;
    m->doc = f.doc;
    p.entries = f.base;
    deliver(p, m, f.into_attr);
}

// ---------------------------------------------------------------------------
// Attribute values: flat forms read token by token.

bool take(Parser &p, uint16_t kind, Outcome *o)
{
    if (p.tok.kind != kind) {
        *o = SYNTAX;
        return false;
    }
    if (!advance(p)) {
        *o = JAMMED;
        return false;
    }
    return true;
}

bool number(Parser &p, float *x, Outcome *o)
{
    if (p.tok.kind != TOK_NUMBER) {
        *o = SYNTAX;
        return false;
    }
    *x = p.tok.num;
    return take(p, TOK_NUMBER, o);
}

bool color(Parser &p, uint32_t *c, Outcome *o)
{
    if (p.tok.kind != TOK_COLOR) {
        *o = SYNTAX;
        return false;
    }
    *c = p.tok.color;
    return take(p, TOK_COLOR, o);
}

bool point(Parser &p, float *xy, Outcome *o)
{
    return take(p, TOK_LPAREN, o) && number(p, xy, o) && take(p, TOK_COMMA, o) &&
           number(p, xy + 1, o) && take(p, TOK_RPAREN, o);
}

int64_t trunc_i64(double x)
{
    if (!(x == x)) return 0;
    if (x >= 9.2e18) return INT64_MAX;
    if (x <= -9.2e18) return INT64_MIN;
    return int64_t(x);
}

bool time_value(Parser &p, int64_t *ms, Outcome *o)
{
    uint16_t k = p.tok.kind;
    if (k == TOK_NUMBER || k == TOK_MS) *ms = trunc_i64(p.tok.num);
    else if (k == TOK_SECONDS) *ms = trunc_i64(double(p.tok.num) * 1000.0);
    else {
        *o = SYNTAX;
        return false;
    }
    return take(p, k, o);
}

// "random-in-range" a b for numbers (or colours).
bool random_range(Parser &p, MovieAttrValue *v, bool colours, Outcome *o)
{
    if (p.tok.kind != TOK_RANDOM || p.tok.sub != RANDOM_IN_RANGE) {
        *o = SYNTAX;
        return false;
    }
    v->form = VALUE_RANDOM;
    v->dist = DIST_IN_RANGE;
    if (!take(p, TOK_RANDOM, o)) return false;
    if (colours) return color(p, &v->u[0], o) && color(p, &v->u[1], o);
    return number(p, &v->f[0], o) && number(p, &v->f[1], o);
}

bool random_vector(Parser &p, MovieAttrValue *v, Outcome *o)
{
    uint16_t kind = p.tok.sub;
    v->form = VALUE_RANDOM;
    if (!take(p, TOK_RANDOM, o)) return false;
    float *f = v->f;
    switch (kind) {
    case RANDOM_SCALE:
    case RANDOM_IN_RANGE:
        v->dist = kind == RANDOM_SCALE ? DIST_SCALE : DIST_IN_RANGE;
        return point(p, f, o) && point(p, f + 2, o);
    case RANDOM_ON_CIRCLE:
    case RANDOM_IN_CIRCLE:
        v->dist = kind == RANDOM_ON_CIRCLE ? DIST_ON_ELLIPSE : DIST_IN_ELLIPSE;
        if (!number(p, f, o)) return false;
        f[1] = f[0];
        return true;
    case RANDOM_IN_CIRCLES:
        v->dist = DIST_IN_ELLIPSES;
        if (!number(p, f, o) || !number(p, f + 2, o)) return false;
        f[1] = f[0];
        f[3] = f[2];
        return true;
    case RANDOM_ON_ELLIPSE:
    case RANDOM_IN_ELLIPSE:
        v->dist = kind == RANDOM_ON_ELLIPSE ? DIST_ON_ELLIPSE : DIST_IN_ELLIPSE;
        return number(p, f, o) && number(p, f + 1, o);
    default:  // RANDOM_IN_ELLIPSES
        v->dist = DIST_IN_ELLIPSES;
        return number(p, f, o) && number(p, f + 1, o) && number(p, f + 2, o) && number(p, f + 3, o);
    }
}

bool value(Parser &p, Form form, MovieAttrValue *v, Outcome *o)
{
    const uint16_t k = p.tok.kind;
    switch (form) {
    case F_NONE:
        v->form = VALUE_NONE;
        return true;
    case F_WORD:
    case F_STRING:
        if (k != (form == F_WORD ? TOK_WORD : TOK_STRING)) break;
        v->form = VALUE_TEXT;
        if (form == F_WORD) {
            v->text = token_text(p.tok);
            v->len = p.tok.len;
        } else {
            v->text = movie_unescape(p.tok.text, p.tok.len, &v->len);
        }
        return take(p, k, o);
    case F_BOOL:
        if (k != TOK_BOOL) break;
        v->form = VALUE_BOOL;
        v->i = p.tok.sub;
        return take(p, k, o);
    case F_NUM:
        v->form = VALUE_NUMBER;
        return number(p, &v->f[0], o);
    case F_INT:
        v->form = VALUE_INT;
        if (!number(p, &v->f[0], o)) return false;
        v->i = trunc_i64(v->f[0]);
        return true;
    case F_TIME:
        v->form = VALUE_INT;
        return time_value(p, &v->i, o);
    case F_TIME_RNUM:
        if (k == TOK_RANDOM) return random_range(p, v, false, o);
        v->form = VALUE_INT;
        return time_value(p, &v->i, o);
    case F_NUM_RNUM:
        if (k == TOK_RANDOM) return random_range(p, v, false, o);
        v->form = VALUE_NUMBER;
        return number(p, &v->f[0], o);
    case F_COLOR_RCOL:
        if (k == TOK_RANDOM) return random_range(p, v, true, o);
        v->form = VALUE_COLOR;
        return color(p, &v->u[0], o);
    case F_POINT:
        v->form = VALUE_POINT;
        return point(p, v->f, o);
    case F_POINT_RVEC:
        if (k == TOK_RANDOM) return random_vector(p, v, o);
        v->form = VALUE_POINT;
        return point(p, v->f, o);
    case F_LOOP:
    case F_CYCLES:
        v->form = VALUE_INT;
        if (k == TOK_FOREVER) {
            v->i = 0;
            return take(p, k, o);
        }
        if (k == TOK_BOOL && form == F_LOOP) {
            v->i = p.tok.sub ? 0 : 1;
            return take(p, k, o);
        }
        if (!number(p, &v->f[0], o)) return false;
        v->i = trunc_i64(v->f[0]);
        return true;
    case F_POINTS: {
        v->form = VALUE_POINTS;
        if (!take(p, TOK_V2, o) || !take(p, TOK_LPAREN, o)) return false;
        do {
            float xy[2];
            if (!point(p, xy, o)) return false;
            Vec2 pt{xy[0], xy[1]};
            array_push_copy(&v->points, &pt, sizeof pt);
        } while (p.tok.kind == TOK_LPAREN);
        return take(p, TOK_RPAREN, o);
    }
    case F_MOVIE:
        break;
    }
    *o = SYNTAX;
    return false;
}

// At an attribute token of the body on top (already checked as accepted).
Outcome attribute(Parser &p)
{
    Frame *f = top(p);
    MovieType type = f->m->type;
    MovieAttrValue v{};
    v.attr = p.tok.kind == TOK_GLYPH ? uint16_t(ATTR_GLYPH) : p.tok.sub;
    v.glyph = p.tok.kind == TOK_GLYPH ? p.tok.sub : 0;
    Form form = form_of(v.attr, type);
    if (!grow(p, 1)) return ABORTED;
    if (!advance(p)) return JAMMED;
    if (form == F_MOVIE) {
        if (!starts_movie(p.tok.kind)) return SYNTAX;
        f->phase = PH_ATTR_MOVIE;
        f->attr = v.attr;
        f->glyph = v.glyph;
        return begin_movie(p, true);
    }
    Outcome o = OK;
    array_init(&v.points);
    if (!value(p, form, &v, &o)) {
        movie_attr_value_free(&v);
        return o;
    }
    char problem[128];
    if (movie_attr_limit_problem(&v, problem, sizeof problem)) hold(p, problem);
    f = top(p);
    movie_apply_attr(f->m, &v);
    f->nattrs++;
    p.entries--;
    return OK;
}

Outcome body_step(Parser &p, Frame *f)
{
    const MovieBodyShape c = movie_type_info(f->m->type)->body;
    switch (p.tok.kind) {
    case TOK_RBRACE: {
        bool complete = c == BODY_GROUP || c == BODY_CARGO ? f->nchildren >= 1
                        : c == BODY_ONE                    ? f->nchildren == 1
                        : c == BODY_DELAY                  ? f->nattrs == 1
                                                           : true;
        if (!complete) return SYNTAX;
        close_body(p);
        return advance(p) ? OK : JAMMED;
    }
    case TOK_DOC:
    case TOK_TYPE:
    case TOK_REF:
        if (!(c == BODY_GROUP || c == BODY_CARGO || (c == BODY_ONE && f->nchildren == 0))) return SYNTAX;
        return begin_movie(p, false);
    case TOK_ATTR:
    case TOK_GLYPH: {
        uint16_t attr = p.tok.kind == TOK_GLYPH ? uint16_t(ATTR_GLYPH) : p.tok.sub;
        if (c == BODY_CARGO || f->nchildren > 0 || (c == BODY_DELAY && f->nattrs > 0)) return SYNTAX;
        if (!takes(f->m->type, attr)) return SYNTAX;
        return attribute(p);
    }
    default:
        return SYNTAX;
    }
}

Outcome step(Parser &p)
{
    Frame *f = top(p);
    if (!f) {
        if (p.tok.kind == TOK_END) return p.result->count ? OK : SYNTAX;
        if (!starts_movie(p.tok.kind)) return SYNTAX;
        return begin_movie(p, false);
    }
    switch (f->phase) {
    case PH_TYPE:
        if (p.tok.kind == TOK_WORD) {
            f->name = token_text(p.tok);
            f->phase = PH_NAME;
            if (!grow(p, 1)) return ABORTED;
            return advance(p) ? OK : JAMMED;
        }
        [[fallthrough]];
    case PH_NAME:
        if (p.tok.kind != TOK_LBRACE) return SYNTAX;
        f->phase = PH_BODY;
        if (!grow(p, 2)) return ABORTED;
        return advance(p) ? OK : JAMMED;
    case PH_BODY:
        return body_step(p, f);
    default:  // a movie-valued attribute was read, its movie did not start
        return SYNTAX;
    }
}

void drop_all(Parser &p)
{
    while (p.frames.count) {
        Frame f;
        array_pop_copy(&p.frames, &f, sizeof f);
        movie_tree_free(f.m);
        zeb_free(f.name);
        zeb_free(f.doc);
    }
    array_free_storage(&p.frames);
    zeb_free(p.doc);
    p.doc = nullptr;
    for (uint32_t i = 0; i < p.result->count; i++) movie_tree_free(static_cast<Movie *>(array_get(p.result, i)));
    array_free(p.result);
    p.result = nullptr;
}

void scan_fatal_default(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::exit(2);
}

}  // namespace

void (*movie_scan_fatal)(const char *text) = scan_fatal_default;

void movie_parse_set_name(const char *name)
{
    zeb_free(file_name);
    file_name = name ? str_dup(name) : nullptr;
}

zeb_array *movie_parse_buffer(const char *text, size_t length)
{
    Parser p{};
    movie_scan_init(&p.sc, text, length >= 2 ? length - 2 : 0);
    p.file = file_name ? file_name : "<memory buffer>";
    array_init(&p.frames);
    p.frames.step = 64;
    array_init(&p.held);
    p.result = array_new();
    p.entries = 1;

    Outcome o = advance(p) ? OK : JAMMED;
    while (o == OK) {
        if (!top(p) && p.tok.kind == TOK_END && p.result->count) {
            array_free_storage(&p.frames);
            record_held(p);
            return p.result;
        }
        o = step(p);
    }
    if (o == SYNTAX) {
        record(p, "syntax error");
        for (uint32_t i = p.frames.count; i-- > 0;) {
            const Frame *f = array_item<Frame>(&p.frames, i);
            if (f->phase >= PH_BODY && f->m->type != MOVIE_CARGO) {
                char text[64];
                std::snprintf(text, sizeof text, "unrecognized attribute in %s", movie_type_keyword(f->m->type));
                record(p, text);
                break;
            }
        }
    }
    drop_all(p);
    release_held(p, false);  // a jam records nothing
    if (o == JAMMED) movie_scan_fatal(MOVIE_SCAN_JAMMED);
    return nullptr;
}

zeb_array *movie_parse_text(const char *text, size_t n, const char *name)
{
    char *buf = static_cast<char *>(zeb_alloc(n + 2, 1));
    for (size_t i = 0; i < n; i++) buf[i] = char(text[i] & 0x7F);
    buf[n] = buf[n + 1] = 0;
    movie_parse_set_name(name);
    zeb_array *r = movie_parse_buffer(buf, n + 2);
    zeb_free(buf);
    return r;
}

zeb_array *movie_parse_wad_entry(zeb_wad *wad, zeb_wad_entry *entry)
{
    if (!wad || !entry || !wad_open_entry(wad, entry) || !entry->file) return nullptr;
    size_t n = entry->size;
    char *buf = static_cast<char *>(zeb_alloc(n + 2, 1));
    size_t got = n ? std::fread(buf, 1, n, entry->file) : 0;
    zeb_array *r = nullptr;
    if (got == n) r = movie_parse_text(buf, n, entry->name);
    zeb_free(buf);
    return r;
}

void movie_load_wad_file(zeb_wad *wad, const char *entry_name, zeb_array *list)
{
    zeb_wad_entry *e = wad ? wad_find(wad, entry_name) : nullptr;
    zeb_array *movies = e ? movie_parse_wad_entry(wad, e) : nullptr;
    if (!movies) return;
    array_append_all(movies, list);
    array_free(movies);
}
