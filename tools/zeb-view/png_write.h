// A small PNG writer: 8-bit RGB, no filtering, stored (uncompressed) deflate
// blocks. Enough for frames checked by tools and tests; no library needed.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

// Writes the surface's pixels (any SDL pixel format) to path. 1 on success.
int png_write_surface(SDL_Surface *surface, const char *path);

// CRC-32 (PNG chunks) and Adler-32 (zlib streams) of a byte run.
uint32_t png_crc32(uint32_t crc, const uint8_t *data, size_t n);
uint32_t png_adler32(uint32_t adler, const uint8_t *data, size_t n);
