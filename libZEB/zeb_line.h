// zeb_line: anti-aliased thick lines.
//
// A line is a segment of a given width with round ends (every pixel within
// width / 2 of the segment), its edge smoothed over one pixel: a pixel's
// share is how far inside the edge its centre lies, so half-covered pixels
// take half the colour. Lines are drawn straight into a surface of any pixel
// depth SDL 1.2 offers, within its clip rectangle; the draw lists queue them
// as DRAW_LINE items (draw_queue_line).
#pragma once

#include <cstdint>

#include "zeb_surface.h"

struct SDL_Surface;

// The pixels the line from (x0, y0) to (x1, y1) of the given width may touch.
zeb_frect line_bounds(float x0, float y0, float x1, float y1, float width);
// Blends colour (0xRRGGBBAA, its alpha scaled by each pixel's share) over s.
void line_render(SDL_Surface *s, float x0, float y0, float x1, float y1, float width, uint32_t colour);
