// Text layout over arbitrary bytes, glyph coverage, sizes and options, then
// a round of edits. Checks that every glyph position is finite and that a
// wrapped, left-aligned text never runs past the right edge of its box.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "zeb_movie.h"
#include "zeb_text.h"

namespace {

void check(const Movie *m)
{
    const MovieDisplayTextFields &dt = m->display_text;
    const Movie *gs = text_glyph_set(m);
    if (dt.chars.count > dt.text_len) __builtin_trap();
    for (uint32_t i = 0; i < dt.chars.count; i++) {
        const Movie *g = static_cast<const Movie *>(array_get(&dt.chars, i));
        if (!g || !std::isfinite(g->body.pos.x) || !std::isfinite(g->body.pos.y)) __builtin_trap();
        const float w = gs->glyph_set.glyph_width;
        if (dt.wrap && dt.align_left && dt.rect.x >= w &&
            g->body.pos.x > dt.rect.x / 2 - w / 2 + 0.01f)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8) return 0;
    const uint8_t opts = data[0];
    Movie *gs = movie_new(MOVIE_GLYPH_SET);
    gs->glyph_set.glyph_width = float(1 + data[1] % 32);
    gs->glyph_set.line_height = float(data[2] % 40);
    gs->glyph_set.fold_case = (opts >> 6) & 1;
    gs->glyph_set.use_gfx = (opts >> 7) & 1;
    // Glyphs for the codes whose bit is set in a 32-bit mask over code / 4.
    const uint32_t mask = uint32_t(data[3]) | uint32_t(data[4]) << 8 | uint32_t(data[5]) << 16 |
                          uint32_t(data[6]) << 24;
    for (uint32_t c = 0; c < MOVIE_GLYPH_COUNT; c++)
        if (mask >> (c / 4) & 1) movie_glyph_slots(gs)[c] = movie_new(MOVIE_DELAY);

    Movie *m = movie_new(MOVIE_DISPLAY_TEXT);
    m->display_text.glyph_set = gs;
    m->display_text.rect = Vec2{float(data[7]) * 2, 100};
    m->display_text.wrap = opts & 1;
    m->display_text.align_left = (opts >> 1) & 1;
    m->display_text.align_right = (opts >> 2) & 1;
    m->display_text.valign_top = (opts >> 3) & 1;
    m->display_text.valign_bottom = (opts >> 4) & 1;
    m->display_text.editable = (opts >> 5) & 1;
    m->display_text.cursor = movie_new(MOVIE_DELAY);

    const std::string text(reinterpret_cast<const char *>(data + 8), size - 8);
    text_set(m, text.c_str());
    check(m);
    text_append_char(m, data[1]);
    text_delete_back(m, data[2] % 8);
    check(m);
    movie_free(m);
    return 0;
}
