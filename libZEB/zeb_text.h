// zeb_text: glyph sets and display-text movies.
//
// A glyph set maps character codes 0..127 to glyph movies and fixes the
// advance per character (glyph_width) and the line height; with use_gfx it
// draws with the built-in 8x8 font instead. A display-text lays its text out
// with a glyph set inside its rectangle (centred on the movie's position):
// one glyph instance per visible character in `chars`, positions being glyph
// centres relative to the display-text. Lines wrap at word boundaries when
// "-wrap" is set; white space at a line break collapses; a word longer than a
// line is broken one glyph per line.
//
// Every change of the text lays out again at once; glyph instances made by a
// change are not started by it, but they are placed (pos and cur_pos), so a
// running editable text shows them straight away.
#pragma once

#include <cstdint>

#include "zeb_movie.h"
#include "zeb_util.h"

struct zeb_frame_state;
struct SurfaceEntry;

// No wrapping: the line capacity used when a line is not limited.
constexpr uint32_t TEXT_NO_WRAP = 99999871u;
// `shown` when every glyph is visible.
constexpr uint32_t TEXT_SHOWN_ALL = 2147483647u;

// ---------------------------------------------------------------------------
// Glyph sets

// Case folding: codes outside 0..127 become 0. A letter without a glyph of
// its own uses the glyph of its other case when "-fold-case" is set and that
// glyph exists. The built-in font never folds.
int glyph_fold(int c, const Movie *glyph_set);
// The glyph movie for c (after folding), or none. With the built-in font the
// one shared glyph, carrying c in its char_code.
Movie *glyph_for(int c, const Movie *glyph_set);
// Whether the word starting at text[pos] (up to the next white space or the
// end) has at most `room` glyphs; characters without a glyph take no room.
bool text_word_fits(const Movie *glyph_set, const char *text, uint32_t len, uint32_t pos,
                    uint32_t room);
// The glyph set of a display-text, following references; none when it does
// not lead to a glyph-set movie.
Movie *text_glyph_set(const Movie *display_text);

// ---------------------------------------------------------------------------
// Layout and text operations on MOVIE_DISPLAY_TEXT movies (other movies and
// none are left alone)

// Rebuilds `chars` from the text and places the cursor.
void text_layout(Movie *m);
void text_relayout(Movie *m);
// Replaces the text with a copy (none counts as empty); cursor_pos := length.
// An equal text changes nothing; the movie's own buffer lays out again.
void text_set(Movie *m, const char *text);
// Removes up to n characters from the end.
void text_delete_back(Movie *m, uint32_t n);
// Appends c; codes 0 and above 127 are ignored.
void text_append_char(Movie *m, int c);
// The value printed with format (none: "%d") into at most 31 characters.
void text_set_number(Movie *m, int32_t value, const char *format);
// The value with thousands separators (str_thousands).
void text_set_grouped_number(Movie *m, int32_t value);

// ---------------------------------------------------------------------------
// Player work of MOVIE_DISPLAY_TEXT (run with the movie's transform on top)

// shown := all, or 0 with "-glyphs-per-second"; lays out; starts the cursor
// (when editable) and every glyph.
void text_movie_start(Movie *m, zeb_frame_state *fs);
// After the time check: shown := floor(glyphs_per_second * elapsed s + 0.5);
// updates the cursor (when editable) and every glyph.
void text_movie_update(Movie *m, zeb_frame_state *fs);
// Draws the first `shown` glyphs (built-in font characters at the top
// transform plus their position, in the glyph set's colour or the colour
// override above), then the cursor when editable.
void text_movie_draw(Movie *m, SurfaceEntry *target);

// Installs the display-text work in the player. Call once at start-up.
void text_install(void);
