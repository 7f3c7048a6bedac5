// Glyph sets, text layout and the text operations of display-text movies.
#include "zeb_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zeb_draw.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

namespace {

// Only ASCII letters count; other case is meaningful only for them.
bool is_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int other_case(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c - 'A' + 'a';
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns null for codes outside the table and for empty slots, so both read as "no glyph".
Movie *glyph_slot(const Movie *gs, int c)
{
    const zeb_array &glyphs = gs->glyph_set.glyphs;
    if (c < 0 || uint32_t(c) >= glyphs.count) return nullptr;
    return static_cast<Movie *>(array_get(&glyphs, uint32_t(c)));
}

// The built-in font's one glyph: a delay without duration, made on first use.
Movie *gfx_glyph;

// Every call returns the same movie and overwrites its char_code, so the result holds only the
// latest character until glyph_instance copies it.
Movie *gfx_glyph_for(int c)
{
    if (!gfx_glyph) gfx_glyph = movie_new(MOVIE_DELAY);
    gfx_glyph->char_code = uint32_t(c);
    return gfx_glyph;
}

// An independent copy of a glyph: references go inside a box of their own so
// that each copy has a position.
Movie *glyph_instance(Movie *g)
{
    // A reference goes into a box of its own so each copy has a position.
    return g->type == MOVIE_REF ? movie_boxed_instance(g) : movie_instantiate(g);
}

Movie *char_at(const zeb_array *chars, uint32_t i)
{
    return static_cast<Movie *>(array_get(chars, i));
}

// Both the resting and the current position move, so a glyph that is already running shows its new
// place at once.
void shift(Movie *g, float dx, float dy)
{
    g->body.pos.x += dx;
    g->body.pos.y += dy;
    g->body.cur_pos.x += dx;
    g->body.cur_pos.y += dy;
}

// x and y are the pen offset added to each glyph's own position; w is the advance per glyph and h
// is the line height. line_starts always begins with 0.
struct Layout {
    Movie *m;
    const Movie *gs;
    float w, h;
    float x, y;
    uint32_t used;         // glyph places used on the line
    zeb_array line_starts; // index into chars where each line begins (uint32 records)
};

// A space (after folding) advances without a glyph. A character with no glyph neither advances nor
// uses a place, which matches how text_word_fits counts room.
void place(Layout &L, int c)
{
    const int f = glyph_fold(c, L.gs);
    if (f == ' ') {
        L.x += L.w;
        L.used++;
        return;
    }
    Movie *g = glyph_for(f, L.gs);
    if (!g) return;
    Movie *inst = glyph_instance(g);
    shift(inst, L.x, L.y);
    array_push(&L.m->display_text.chars, inst);
    L.x += L.w;
    L.used++;
}

// Records where the next line begins in chars. A line that gets no glyphs makes two equal starts,
// and align_lines skips it.
void new_line(Layout &L)
{
    L.y += L.h;
    L.x = 0;
    L.used = 0;
    uint32_t start = L.m->display_text.chars.count;
    array_push_copy(&L.line_starts, &start, sizeof start);
}

// Lines are aligned one by one using their first and last glyph centres. Right: rect.x 100, w 10
// and last at 40 give dx = 50 − 5 − 40 = 5, so the last glyph's right edge lands at 50. Centre:
// the middle of first and last moves to 0. Then the whole block is aligned vertically the same way
// using the first and last glyph's y.
void align_lines(Layout &L)
{
    const MovieDisplayTextFields &dt = L.m->display_text;
    const zeb_array *chars = &dt.chars;
    const float half_rect = dt.rect.x / 2;
    const float half_w = L.w / 2;
    const uint32_t lines = L.line_starts.count;
    for (uint32_t k = 0; k < lines; k++) {
        const uint32_t s = *array_item<uint32_t>(&L.line_starts, k);
        const uint32_t e = k + 1 < lines ? *array_item<uint32_t>(&L.line_starts, k + 1) : chars->count;
        // An empty line has nothing to move.
        if (s >= e) continue;
        const float first = char_at(chars, s)->body.pos.x;
        const float last = char_at(chars, e - 1)->body.pos.x;
        float dx;
        if (dt.align_right)
            dx = half_rect - half_w - last;
        else if (dt.align_left)
            dx = half_w - half_rect - first;
        else
            dx = -(last - first) / 2 - first;
        for (uint32_t i = s; i < e; i++) shift(char_at(chars, i), dx, 0);
    }
    // Without glyphs there is nothing to align vertically.
    if (!chars->count) return;
    const float half_rect_h = dt.rect.y / 2;
    const float half_h = L.h / 2;
    const float first = char_at(chars, 0)->body.pos.y;
    const float last = char_at(chars, chars->count - 1)->body.pos.y;
    float dy;
    if (dt.valign_top)
        dy = half_h - half_rect_h - first;
    else if (dt.valign_bottom)
        dy = half_rect_h - half_h - last;
    else
        dy = -(last - first) / 2 - first;
    for (uint32_t i = 0; i < chars->count; i++) shift(char_at(chars, i), 0, dy);
}

// A reference cursor is wrapped in a box, keeping its MOVIE_INSTANCE flag; after that its type is
// box, so the wrap happens once. The cursor sits on the glyph at cursor_pos, or one advance past
// the last glyph. With no glyphs it goes where a single aligned glyph would, which is the centre
// by default.
void place_cursor(Movie *m, const Movie *gs)
{
    MovieDisplayTextFields &dt = m->display_text;
    if (!dt.cursor) return;
    if (dt.cursor->type == MOVIE_REF) {
        Movie *box = movie_new(MOVIE_BOX);
        box->flags |= dt.cursor->flags & MOVIE_INSTANCE;
        box->box.child = dt.cursor;
        dt.cursor = box;
    }
    Vec2 at = {0, 0};
    const float w = gs ? gs->glyph_set.glyph_width : 0;
    const float h = gs ? gs->glyph_set.line_height : 0;
    const zeb_array *chars = &dt.chars;
    if (chars->count) {
        // cursor_pos indexes placed glyphs, not characters of the text.
        if (dt.cursor_pos < chars->count) {
            at = char_at(chars, dt.cursor_pos)->body.pos;
        } else {
            at = char_at(chars, chars->count - 1)->body.pos;
            at.x += w;
        }
    } else if (gs) {
        if (dt.align_left)
            at.x = w / 2 - dt.rect.x / 2;
        else if (dt.align_right)
            at.x = dt.rect.x / 2 - w / 2;
        if (dt.valign_top)
            at.y = h / 2 - dt.rect.y / 2;
        else if (dt.valign_bottom)
            at.y = dt.rect.y / 2 - h / 2;
    }
    dt.cursor->body.pos = at;
    dt.cursor->body.cur_pos = at;
}

}  // namespace

// ---------------------------------------------------------------------------
// Glyph sets

int glyph_fold(int c, const Movie *gs)
{
    if (c < 0 || c > 127) return 0;
    if (!gs || gs->glyph_set.use_gfx || !gs->glyph_set.fold_case || !is_letter(c)) return c;
    // A letter's own glyph comes before its other case's glyph.
    if (glyph_slot(gs, c)) return c;
    const int o = other_case(c);
    return glyph_slot(gs, o) ? o : c;
}

Movie *glyph_for(int c, const Movie *gs)
{
    if (!gs) return nullptr;
    if (gs->glyph_set.use_gfx) return gfx_glyph_for(c < 0 || c > 127 ? 0 : c);
    return glyph_slot(gs, glyph_fold(c, gs));
}

bool text_word_fits(const Movie *gs, const char *text, uint32_t len, uint32_t pos, uint32_t room)
{
    uint32_t count = 0;
    // The loop stops as soon as the count passes room, so room 3 and "abcd" stop at 4 and return
    // false.
    for (uint32_t i = pos; i < len && count <= room; i++) {
        const int c = static_cast<unsigned char>(text[i]);
        if (is_space(c)) break;
        if (glyph_for(c, gs)) count++;
    }
    return count <= room;
}

Movie *text_glyph_set(const Movie *m)
{
    Movie *gs = m->display_text.glyph_set;
    // A reference chain that loops ends the search after a bounded number of
    // steps rather than never.
    for (int steps = 0; gs && gs->type == MOVIE_REF && steps < 1000; steps++) gs = gs->ref.target;
    // After 1000 references, or at a non-glyph-set movie, the result is none.
    return gs && gs->type == MOVIE_GLYPH_SET ? gs : nullptr;
}

// ---------------------------------------------------------------------------
// Layout

static bool is_text(const Movie *m)
{
    return m && m->type == MOVIE_DISPLAY_TEXT;
}

void text_layout(Movie *m)
{
    if (!is_text(m)) return;
    MovieDisplayTextFields &dt = m->display_text;
    // The old glyph instances are freed first, so a layout with no glyph set or no text leaves
    // chars empty but still places the cursor.
    movie_list_free(&dt.chars);
    const Movie *gs = text_glyph_set(m);
    if (gs && dt.text && dt.text_len) {
        Layout L{};
        L.m = m;
        L.gs = gs;
        L.w = gs->glyph_set.glyph_width;
        L.h = gs->glyph_set.line_height;
        array_init(&L.line_starts);
        uint32_t start = 0;
        array_push_copy(&L.line_starts, &start, sizeof start);
        uint32_t n = TEXT_NO_WRAP;
        // Line capacity is floor(rect.x / w), for example 100 / 12 gives 8. The width check keeps
        // the capacity at least 1, and without wrapping the line is effectively unlimited.
        if (dt.wrap && L.w > 0 && dt.rect.x >= L.w) {
            const float places = std::floor(dt.rect.x / L.w);
            if (places < float(TEXT_NO_WRAP)) n = uint32_t(places);
        }
        const char *text = dt.text;
        const uint32_t len = dt.text_len;
        for (uint32_t i = 0; i < len; i++) {
            const int c = static_cast<unsigned char>(text[i]);
            // A character is placed when the line has room, it is not a newline and the word from
            // here still fits. Otherwise the line breaks; a word longer than a line therefore
            // breaks before each glyph after its first.
            if (L.used < n && c != '\n' && text_word_fits(gs, text, len, i, n - L.used)) {
                place(L, c);
                continue;
            }
            // The loop skips all white space at the break, including the newline itself, so
            // several newlines in a row give one break.
            new_line(L);
            while (i < len && is_space(static_cast<unsigned char>(text[i]))) i++;
            if (i >= len) break;
            place(L, static_cast<unsigned char>(text[i]));
        }
        align_lines(L);
        array_free_storage(&L.line_starts);
    }
    place_cursor(m, gs);
}

void text_relayout(Movie *m)
{
    text_layout(m);
}

// ---------------------------------------------------------------------------
// Text operations

void text_set(Movie *m, const char *text)
{
    if (!is_text(m)) return;
    MovieDisplayTextFields &dt = m->display_text;
    // When the movie's own buffer is passed in, the text is only laid out again; the equality test
    // below would otherwise skip the layout.
    if (text && text == dt.text) {
        text_layout(m);
        return;
    }
    if (!text) text = "";
    // An equal text neither copies nor lays out again.
    if (dt.text && !std::strcmp(dt.text, text)) return;
    // The copy is made before the old buffer is freed, so a text that points into the old buffer
    // stays readable.
    char *copy = str_dup(text);
    zeb_free(dt.text);
    dt.text = copy;
    dt.text_len = uint32_t(std::strlen(copy));
    dt.cursor_pos = dt.text_len;
    text_layout(m);
}

void text_delete_back(Movie *m, uint32_t n)
{
    if (!is_text(m)) return;
    MovieDisplayTextFields &dt = m->display_text;
    uint32_t len = dt.text ? dt.text_len : 0;
    // The cursor goes back once per removed character and stops at 0.
    for (; n > 0 && len > 0; n--) {
        len--;
        if (dt.cursor_pos > 0) dt.cursor_pos--;
    }
    if (dt.text) {
        dt.text[len] = 0;
        dt.text_len = len;
    }
    // The layout runs even when nothing was removed.
    text_layout(m);
}

void text_append_char(Movie *m, int c)
{
    if (!is_text(m)) return;
    // Code 0 is refused because it would end the string.
    if (c <= 0 || c > 127) return;
    const MovieDisplayTextFields &dt = m->display_text;
    const uint32_t len = dt.text ? dt.text_len : 0;
    // The grown buffer holds the text, c and a terminator; text_set copies it, so it is freed
    // here.
    char *grown = static_cast<char *>(zeb_alloc(len + 2, 1));
    if (len) std::memcpy(grown, dt.text, len);
    grown[len] = char(c);
    grown[len + 1] = 0;
    text_set(m, grown);
    zeb_free(grown);
}

void text_set_number(Movie *m, int32_t value, const char *format)
{
    if (!is_text(m)) return;
    char buf[32];
    // The value is printed with the caller's format, or "%d" when there is none, into 32 bytes, so
    // longer output is cut to 31 characters.
    std::snprintf(buf, sizeof buf, format ? format : "%d", value);
    text_set(m, buf);
}

void text_set_grouped_number(Movie *m, int32_t value)
{
    if (!is_text(m)) return;
    char *s = str_thousands(value);
    text_set(m, s);
    zeb_free(s);
}

// ---------------------------------------------------------------------------
// Player work

static bool typing(const Movie *m)
{
    const float gps = m->display_text.glyphs_per_second;
    // Any rate further than 0.001 from zero counts as typing. A negative rate keeps shown at 0.
    return !(gps <= 0.001f && gps >= -0.001f);
}

static bool shows_cursor(const Movie *m)
{
    return m->display_text.editable && m->display_text.cursor;
}

void text_movie_start(Movie *m, zeb_frame_state *fs)
{
    MovieDisplayTextFields &dt = m->display_text;
    // shown is set before the layout, and the cursor starts after it, because the layout may
    // replace a reference cursor with a box.
    dt.shown = typing(m) ? 0 : TEXT_SHOWN_ALL;
    text_layout(m);
    if (shows_cursor(m)) movie_start(dt.cursor, fs);
    movie_list_start(&dt.chars, fs);
}

void text_movie_update(Movie *m, zeb_frame_state *fs)
{
    if (!movie_time_check(m, fs)) return;
    MovieDisplayTextFields &dt = m->display_text;
    if (typing(m)) {
        const uint32_t el = fs->time - m->body.origin_time;
        // Elapsed milliseconds are turned into rounded glyph counts: 20 per second after 250 ms
        // gives floor(5 + 0.5) = 5. The result is clamped to 0..TEXT_SHOWN_ALL.
        const double n = std::floor(double(dt.glyphs_per_second) * el * 0.001 + 0.5);
        dt.shown = n <= 0 ? 0 : n >= double(TEXT_SHOWN_ALL) ? TEXT_SHOWN_ALL : uint32_t(n);
    } else {
        dt.shown = TEXT_SHOWN_ALL;
    }
    if (shows_cursor(m)) movie_update(dt.cursor, fs);
    movie_list_update(&dt.chars, fs);
}

void text_movie_draw(Movie *m, SurfaceEntry *target)
{
    MovieDisplayTextFields &dt = m->display_text;
    // shown can exceed the glyph count (TEXT_SHOWN_ALL), so it is capped.
    const uint32_t v = dt.shown < dt.chars.count ? dt.shown : dt.chars.count;
    const Movie *gs = text_glyph_set(m);
    if (gs && gs->glyph_set.use_gfx) {
        const Transform top = *transform_top();
        // A colour set on the top transform overrides the glyph set's colour.
        const uint32_t colour = top.colour_set ? top.colour : gs->glyph_set.color;
        for (uint32_t i = 0; i < v; i++) {
            const Movie *g = char_at(&dt.chars, i);
            if (!g) continue;
            draw_queue_char(uint8_t(g->char_code), top.x + g->body.pos.x, top.y + g->body.pos.y,
                            target, colour, top.z, top.alpha);
        }
    } else {
        for (uint32_t i = 0; i < v; i++) movie_draw(char_at(&dt.chars, i), target);
    }
    if (shows_cursor(m)) movie_draw(dt.cursor, target);
}

void text_install(void)
{
    // Starts from the current operations of the type, so only start, update and draw change.
    MovieTypeOps ops = *movie_type_ops(MOVIE_DISPLAY_TEXT);
    ops.start = text_movie_start;
    ops.update = text_movie_update;
    ops.draw = text_movie_draw;
    movie_set_type_ops(MOVIE_DISPLAY_TEXT, &ops);
}
