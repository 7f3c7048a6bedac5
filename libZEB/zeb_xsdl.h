// zeb_xsdl: pixel access, blits and the software blend modes.
//
// Pixels are read and written through the surface format's masks, shifts and
// losses (2- and 4-byte pixels). The blends are done pixel by pixel over the
// clipped area only; source pixels with alpha 0 are skipped and the target
// keeps its own alpha:
//   additive  c = min(255, dc + ((sc * sa) >> 8))
//   multiply  c = (dc * sc) >> 8
//   dodge     c = 255 if sc == 255, else min(255, dc * 256 / (255 - sc))
#pragma once

#include <cstdint>

#include <SDL/SDL.h>

struct XsdlPixel {
    uint8_t r, g, b, a;
};

// Other pixel sizes read (127, 127, 127, 127) and ignore writes.
XsdlPixel pixel_get(const SDL_Surface *s, int x, int y);
void pixel_put(SDL_Surface *s, int x, int y, XsdlPixel p);

// The blend a 5-bit mode value selects: 1, 2 or 4 (first set bit of those),
// or 0 for none.
int blend_select(int blend);

// Blends the whole source onto the target with its top-left at (x, y),
// clipped by the target's clip rectangle. blend is a mode value (1, 2, 4 or
// a set of them: the first of 1, 2, 4 decides); 0 draws nothing. Fatal
// without a source or target surface.
void blit_blend(SDL_Surface *source, SDL_Surface *target, int x, int y, int blend);

// Fills a rectangle: blend exactly 1, 2 or 4 blends the colour (0xRRGGBBAA)
// into the target; any other value is a plain SDL_FillRect. Either way only
// inside the target's clip rectangle.
void fill_blend(SDL_Rect rect, SDL_Surface *target, uint32_t colour, int blend);

// Ordinary SDL blit of the whole source with its top-left at (x, y).
void xsdl_blit(SDL_Surface *source, SDL_Surface *target, int x, int y);

// A new 32-bit surface (per-pixel alpha, SDL's RGBA masks) of w by h pixels
// holding the source resampled with a Catmull-Rom cubic on premultiplied
// colours; when shrinking, the filter widens by the shrink factor so every
// source pixel counts (no aliasing). None for an empty size or a failed
// allocation. The source is left alone.
SDL_Surface *xsdl_resample(SDL_Surface *source, int w, int h);
