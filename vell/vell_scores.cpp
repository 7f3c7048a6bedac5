// vell_scores: the local high-score table.
#include "vell_scores.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "vell_params.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_surface.h"
#include "zeb_xsdl.h"

// The single shared table; score_offer, the row builders and name entry all read and change these
// entries in place.
ScoreTable high_scores = {{0, 0, 8, nullptr}};

namespace {

struct RowParams {
    float pitch;
    Vec2 name_at;
    float spacing;
    Vec2 score_end;
    Vec2 hourglass;
    int16_t z;
};

// Entry mode reads the scroll variant of the params movie. The fields are taken from the movie as
// they stand: duration as row pitch, body position as the first name's origin, mass as glyph
// spacing, the movie rect as the right end of the score column, gravity as the hourglass spot, and
// z as glyph depth.
RowParams row_params(int entry_mode)
{
    const char *name = entry_mode ? "%High-Scores-Scroll-Params" : "%High-Scores-Params";
    Movie *m = require_movie(name);
    Vec2 rect = movie_rect(m);
    return RowParams{float(m->duration), m->body.pos, m->body.mass, rect, m->body.gravity, m->z};
}

Movie *glyph(char c, float x, float y, int16_t z)
{
    // "hs_", one character and the terminator fit in 8 bytes.
    char name[8];
    std::snprintf(name, sizeof name, "hs_%c", c);
    Movie *g = movie_instantiate(require_movie(name));
    g->z = z;
    // Rest and current position are set to the same point.
    g->body.pos = g->body.cur_pos = Vec2{x, y};
    return g;
}

// Letters and digits of text as glyphs from (x, y), spaced by hs_step;
// returns the x after the last character.
float glyphs_into(zeb_array *out, const char *text, float x, float y, const RowParams &p)
{
    // Characters other than letters and digits, such as spaces, get no glyph but still advance x.
    // The step looks at the next character too, which is 0 after the last one; hs_half gives 0
    // half the spacing. So the returned x includes the last character's trailing half-room, and
    // the cursor sits there.
    for (const char *t = text; *t; t++) {
        char c = char(std::tolower(static_cast<unsigned char>(*t)));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) array_push(out, glyph(c, x, y, p.z));
        x += hs_step(c, char(std::tolower(static_cast<unsigned char>(t[1]))), p.spacing);
    }
    return x;
}

// The width of the ink of a letter's "hs_" image (its columns holding any
// visible pixel), measured once; 0 when it cannot be told.
float hs_ink(char c)
{
    // Per-letter cache. The flag is set before measuring, so a letter that cannot be measured
    // stays 0 and is never tried again.
    static float ink[26];
    static bool measured[26];
    if (c < 'a' || c > 'z') return 0;
    int i = c - 'a';
    if (!measured[i]) {
        measured[i] = true;
        char name[8];
        std::snprintf(name, sizeof name, "hs_%c", c);
        Movie *m = require_movie(name);
        // Only a display movie with a surface has pixels to scan; anything else leaves the ink at
        // 0.
        SDL_Surface *s = m->type == MOVIE_DISPLAY && m->display.surface ? m->display.surface->pixels : nullptr;
        // Without an alpha mask the alpha test would mean nothing, so such images keep 0.
        if (s && s->format->Amask) {
            int first = -1, last = -1;
            // Columns are scanned left to right, and a column counts once any pixel has alpha
            // above 40. first keeps the leftmost such column and last the rightmost, so ink
            // columns 3 through 12 give 10.
            for (int x = 0; x < s->w; x++)
                for (int y = 0; y < s->h; y++)
                    if (pixel_get(s, x, y).a > 40) {
                        if (first < 0) first = x;
                        last = x;
                        break;
                    }
            if (first >= 0) ink[i] = float(last - first + 1);
        }
    }
    return ink[i];
}

// Half the room a character takes: a letter its ink and half the gap
// between letters, anything else half the spacing.
float hs_half(char c, float spacing, float gap)
{
    float ink = hs_ink(c);
    return ink > 0 ? ink / 2 + gap / 2 : spacing / 2;
}

}  // namespace

float hs_step(char a, char b, float spacing)
{
    // The gap that keeps a word about as long as at one spacing a letter:
    // the spacing less the letters' mean ink.
    static float mean = -1;
    // The mean is taken once over all 26 letters, counting unmeasured ones as 0. If no letter can
    // be measured, every step is the plain spacing.
    if (mean < 0) {
        float sum = 0;
        for (char c = 'a'; c <= 'z'; c++) sum += hs_ink(c);
        mean = sum / 26;
    }
    if (mean <= 0) return spacing;
    float gap = spacing - mean;
    // Example: spacing 20 and mean ink 12 give gap 8. Letters of ink 10 and 14 then stand 5+4 +
    // 7+4 = 20 apart, the same as one spacing on average.
    return hs_half(a, spacing, gap) + hs_half(b, spacing, gap);
}

// ---------------------------------------------------------------------------
// The table

ScoreEntry *score_entry(uint32_t row)
{
    // Null past the last entry, which callers rely on for a cursor row without an entry.
    return row < high_scores.entries.count ? array_item<ScoreEntry>(&high_scores.entries, row) : nullptr;
}

void scores_sort(void)
{
    ScoreEntry *e = array_item<ScoreEntry>(&high_scores.entries, 0);
    // Stable, so a newly appended score that ties older ones sorts below them.
    std::stable_sort(e, e + high_scores.entries.count,
                     [](const ScoreEntry &a, const ScoreEntry &b) { return a.score > b.score; });
}

void scores_append(uint32_t score, const char *name, int action)
{
    // The name is copied, a null name becomes an empty one, and action is forced to 0 or 1.
    ScoreEntry e = {score, str_dup(name ? name : ""), action ? 1 : 0};
    array_push_copy(&high_scores.entries, &e, sizeof e);
}

void scores_clear(void)
{
    // Names are owned by the entries, so they are freed before the records go.
    for (uint32_t i = 0; i < high_scores.entries.count; i++) zeb_free(score_entry(i)->name);
    array_clear(&high_scores.entries);
}

uint32_t score_offer(uint32_t score)
{
    uint32_t n = high_scores.entries.count;
    // A full table takes a new score only if it strictly beats some entry, so a tie does not rank.
    // A refusal returns n + SCORE_NO_RANK - 1, for example 1004 with five entries. Nothing here
    // trims the table, so it can grow past five.
    if (n >= SCORES_SHOWN) {
        bool below = false;
        for (uint32_t i = 0; i < n; i++)
            if (score_entry(i)->score < score) below = true;
        if (!below) return n + SCORE_NO_RANK - 1;
    }
    scores_append(score, "", game.action_mode);
    ScoreEntry *fresh = score_entry(n);
    // Sorting moves the records but not the name blocks, so the pointer still finds the new entry
    // afterwards.
    char *marker = fresh->name;  // the new entry's name block tells it apart
    scores_sort();
    // Example: scores 900, 800, 700, 600 and 500 with an offer of 650 give row 3. With six
    // entries, a score that beats only the sixth lands at row 5.
    for (uint32_t i = 0; i < high_scores.entries.count; i++)
        if (score_entry(i)->name == marker) return i;
    return SCORE_NO_RANK;
}

// ---------------------------------------------------------------------------
// Rows

void scores_rows_build(ScoreRows *rows, int only)
{
    RowParams p = row_params(rows->entry_mode);
    // Only the first SCORES_SHOWN rows get movies.
    uint32_t shown = high_scores.entries.count < SCORES_SHOWN ? high_scores.entries.count : SCORES_SHOWN;
    for (uint32_t i = 0; i < shown; i++) {
        if (only >= 0 && i != uint32_t(only)) continue;
        ScoreEntry *e = score_entry(i);
        // A name over SCORE_NAME_MAX characters is cut in the table itself. This is the only
        // length cap on typed names.
        if (std::strlen(e->name) > SCORE_NAME_MAX) e->name[SCORE_NAME_MAX] = '\0';
        Movie *group = movie_make_parallel(0, 0, 0, (Movie *)nullptr);
        group->z = rows->depth;
        group->parallel.loop = 0;  // a row stays until it is rebuilt
        float y = p.name_at.y + float(i) * p.pitch;
        float x = glyphs_into(movie_children(group), e->name, p.name_at.x, y, p);
        // A parallel needs a child: an empty name holds a moment of nothing.
        if (movie_children(group)->count == 0) array_push(movie_children(group), movie_make_delay(1));
        // The cursor is made once and reused, and it sits at the x just after the name.
        if (rows->entry_mode && i == rows->cursor_row) {
            if (!rows->cursor) rows->cursor = movie_instantiate(require_movie("%HS-Cursor"));
            rows->cursor->body.pos = rows->cursor->body.cur_pos = Vec2{x, y};
        }
        movie_start(group, &frame_clock);
        // A row that already has a group is rebuilt: the old group is freed and the figures are
        // left alone. Index i matches the row because the first full build appends rows 0 upward
        // in order.
        if (i < rows->names.count) {
            movie_free(static_cast<Movie *>(array_get(&rows->names, i)));
            array_set(&rows->names, i, group);
            continue;
        }
        array_push(&rows->names, group);
        char figure[16];
        int n = std::snprintf(figure, sizeof figure, "%u", e->score);
        // Digits have no ink, so each one steps one spacing. The figure is therefore
        // right-aligned: with end 400 and spacing 20, "12345" starts at 300.
        float fx = p.score_end.x - float(n) * p.spacing;
        zeb_array made;
        array_init(&made);
        glyphs_into(&made, figure, fx, p.score_end.y + float(i) * p.pitch, p);
        if (e->action) {
            Movie *glass = movie_instantiate(require_movie("HSHourGlass"));
            glass->z = p.z;
            glass->body.pos = glass->body.cur_pos = Vec2{p.hourglass.x, p.hourglass.y + float(i) * p.pitch};
            array_push(&made, glass);
        }
        for (uint32_t k = 0; k < made.count; k++) {
            Movie *m = static_cast<Movie *>(array_get(&made, k));
            // At the dialog's depth, as the name rows are.
            m->z = int16_t(m->z + rows->depth);
            movie_start(m, &frame_clock);
            array_push(&rows->figures, m);
        }
        // Only the temporary array's storage is freed; the movies now belong to rows->figures.
        array_free_storage(&made);
    }
    if (rows->cursor) movie_start(rows->cursor, &frame_clock);
}

void scores_rows_free(ScoreRows *rows)
{
    // The movies are freed first, then the arrays' own storage.
    movie_list_free(&rows->names);
    movie_list_free(&rows->figures);
    array_free_storage(&rows->names);
    array_free_storage(&rows->figures);
    held_free(&rows->cursor);
}

int score_name_key(ScoreRows *rows, const SDL_Event *event)
{
    if (event->type != SDL_KEYDOWN) return 0;
    const SDL_keysym &k = event->key.keysym;
    // Ctrl and Alt combinations are ignored so they do not type.
    if (k.mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    // Enter finishes even when the cursor row has no entry.
    if (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) return 1;
    ScoreEntry *e = score_entry(rows->cursor_row);
    if (!e) return 0;
    char add = 0;
    // Letters come from the key symbol, so they are lower case. Space and Tab both add a space.
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) add = char('a' + (k.sym - SDLK_a));
    else if (k.sym >= SDLK_0 && k.sym <= SDLK_9) add = char('0' + (k.sym - SDLK_0));
    else if (k.sym >= SDLK_KP0 && k.sym <= SDLK_KP9) add = char('0' + (k.sym - SDLK_KP0));
    else if (k.sym == SDLK_SPACE || k.sym == SDLK_TAB) add = ' ';
    if (add) {
        // The name is not capped here; the rebuild below cuts it at SCORE_NAME_MAX.
        char *longer = str_printf("%s%c", e->name, add);
        zeb_free(e->name);
        e->name = longer;
    } else if (k.sym == SDLK_BACKSPACE || k.sym == SDLK_DELETE) {
        size_t n = std::strlen(e->name);
        // Backspace or Delete on an empty name leaves it empty.
        if (n) e->name[n - 1] = '\0';
    } else {
        return 0;
    }
    // Only the cursor row is rebuilt. Every key except Enter returns 0.
    scores_rows_build(rows, int(rows->cursor_row));
    return 0;
}
