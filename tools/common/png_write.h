// png_write: frames of the engine written as PNG files (through cairo), for
// the tools that render headless.
#pragma once

struct SDL_Surface;

// Writes the surface's pixels (any SDL pixel format) to path as 8-bit RGB.
// 1 on success.
int png_write_surface(SDL_Surface *surface, const char *path);
