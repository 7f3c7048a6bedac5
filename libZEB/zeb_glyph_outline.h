// zeb_glyph_outline: the outlines of a glyph set and their painting at any
// scale, with cairo.
//
// A glyph set's characters are images of one cell size (design units). The
// glyph tool draws them at the design size and at twice it; it also writes
// the set's outlines (each character's path in its cell, design units) and
// its style (ink, light or gold, with the colours) to "fonts/FOLDER.glyphs"
// in the archive. With them the engine draws the letters again for any
// other scale (zeb_surface), so text is as sharp at 1.8 as at 2. The tool
// and the engine paint through the same function (glyph_outline_paint), so
// a letter drawn at 1 or 2 here has the pixels of the tool's image.
//
// File (little-endian): "ZGO1", u32 cell width and height, u32 style, f32
// font size and baseline, seven f32 RGBA colours (fill, edge, top, bottom,
// shadow, light, dark), u32 glyph count, then per glyph u32 character code,
// u32 element count and the elements: u8 kind (0 move, 1 line, 2 curve,
// 3 close) followed by 1, 1, 3 or 0 points of two f32.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

enum GlyphStyleKind : uint32_t { GLYPH_INK = 0, GLYPH_LIGHT = 1, GLYPH_GOLD = 2 };

struct GlyphRgba {
    double r = 0, g = 0, b = 0, a = 1;
};

struct GlyphStyle {
    uint32_t kind = GLYPH_INK;
    double size = 16;    // font size (design units)
    double base_y = 0;   // baseline in the cell (the gold gradient's bottom)
    GlyphRgba fill, edge, top, bottom, shadow, light, dark;
};

struct GlyphOutline {
    uint32_t code = 0;
    std::vector<cairo_path_data_t> path;  // design units, in the cell
};

struct GlyphOutlineSet {
    GlyphStyle style;
    uint32_t cell_w = 0, cell_h = 0;
    std::vector<GlyphOutline> glyphs;
};

// Paints one glyph's path (design units) in the style on cr; the device
// scale of cr's target is its pixels per design unit.
void glyph_outline_paint(cairo_t *cr, const GlyphStyle &style, const cairo_path_t *path);

// The two effects of the styles, also the art tools': a soft shadow of the
// path offset by (dx, dy) (filled opaque, blurred by `blur` design units,
// painted with the colour's alpha), and a raised bevel inside the filled
// path (light along the top-left rim, dark along the bottom-right, fading
// over `depth` units).
void glyph_outline_shadow(cairo_t *cr, const cairo_path_t *path, GlyphRgba c, double dx, double dy, int blur);
void glyph_outline_bevel(cairo_t *cr, const cairo_path_t *path, GlyphRgba light, GlyphRgba dark, double depth);

// Box blur of all four channels of an image surface, three passes (close to
// a Gaussian), radius in pixels.
void glyph_outline_blur(cairo_surface_t *s, int radius);

// The file's bytes for a set.
void glyph_outline_encode(const GlyphOutlineSet &set, std::vector<uint8_t> &out);
// Reads a file's bytes; 0 (and an empty set) when they are not a whole,
// well-formed file within the limits (cells of at most 512 units, 256
// glyphs, 65,536 path elements each, finite coordinates).
int glyph_outline_decode(const uint8_t *bytes, size_t n, GlyphOutlineSet &out);

// The glyph of that character code drawn into a new w by h pixel image
// (premultiplied ARGB32; the cell stretched to it), or null when the set
// has no such glyph or the size is out of range. Caller destroys.
cairo_surface_t *glyph_outline_raster(const GlyphOutlineSet &set, uint32_t code, int w, int h);
