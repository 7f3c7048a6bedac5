// png_write: frames of the engine written as PNG files, through cairo.
#include "png_write.h"

#include <SDL/SDL.h>
#include <cairo.h>

#include <cstdint>

int png_write_surface(SDL_Surface *surface, const char *path)
{
    // A null surface or path returns 0 before anything is created.
    if (!surface || !path) return 0;
    // RGB24 keeps each pixel in a 32-bit word with red in bits 16–23, green in 8–15, blue in 0–7
    // and the top byte unused.
    cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->w, surface->h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    // Flushed before its bytes are written directly; mark_dirty after the loop tells cairo they
    // changed.
    cairo_surface_flush(image);
    unsigned char *out = cairo_image_surface_get_data(image);
    // Rows are addressed by stride, which can exceed w*4, while the source rows are addressed by
    // pitch.
    const int stride = cairo_image_surface_get_stride(image);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const SDL_PixelFormat *fmt = surface->format;
    const int bpp = fmt->BytesPerPixel;
    for (int y = 0; y < surface->h; y++) {
        const uint8_t *row = static_cast<const uint8_t *>(surface->pixels) + size_t(y) * surface->pitch;
        auto *dst = reinterpret_cast<uint32_t *>(out + size_t(y) * size_t(stride));
        for (int x = 0; x < surface->w; x++) {
            const uint8_t *p = row + size_t(x) * size_t(bpp);
            Uint32 pixel = 0;
            // 3-byte pixels are assembled with the first byte lowest; SDL_GetRGB then maps the
            // value through the surface format, including its palette at 1 byte per pixel.
            switch (bpp) {
            case 1: pixel = *p; break;
            case 2: pixel = *reinterpret_cast<const Uint16 *>(p); break;
            case 3: pixel = Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16; break;
            default: pixel = *reinterpret_cast<const Uint32 *>(p); break;
            }
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            dst[x] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    cairo_surface_mark_dirty(image);
    int ok = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return ok;
}
