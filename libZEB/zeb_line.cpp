// zeb_line: anti-aliased thick lines.
#include "zeb_line.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// The pixel address is row pitch times y plus bytes per pixel times x. Three-byte pixels are
// assembled in the platform's byte order, and other widths are read as a whole integer. x and y
// must lie inside the surface.
Uint32 pixel_get(const SDL_Surface *s, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16 *>(p);
    case 3: return SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32(p[0] << 16 | p[1] << 8 | p[2]) : Uint32(p[0] | p[1] << 8 | p[2] << 16);
    default: return *reinterpret_cast<const Uint32 *>(p);
    }
}

void pixel_put(SDL_Surface *s, int x, int y, Uint32 v)
{
    Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: *p = Uint8(v); break;
    case 2: *reinterpret_cast<Uint16 *>(p) = Uint16(v); break;
    case 3:
        if (SDL_BYTEORDER == SDL_BIG_ENDIAN) p[0] = Uint8(v >> 16), p[1] = Uint8(v >> 8), p[2] = Uint8(v);
        else p[0] = Uint8(v), p[1] = Uint8(v >> 8), p[2] = Uint8(v >> 16);
        break;
    default: *reinterpret_cast<Uint32 *>(p) = v; break;
    }
}

// Distance from (px, py) to the segment.
float segment_distance(float px, float py, float x0, float y0, float x1, float y1)
{
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

zeb_frect line_bounds(float x0, float y0, float x1, float y1, float width)
{
    // Half the width plus one pixel covers the smoothed edge. For width 4 from (10,10) to (20,10),
    // r is 3 and the bounds are {7, 7, 16, 6}.
    float r = width / 2 + 1;
    float left = std::min(x0, x1) - r, top = std::min(y0, y1) - r;
    return zeb_frect{left, top, std::fabs(x1 - x0) + 2 * r, std::fabs(y1 - y0) + 2 * r};
}

void line_render(SDL_Surface *s, float x0, float y0, float x1, float y1, float width, uint32_t colour)
{
    // A NaN or infinity in any coordinate or in the width makes the sum non-finite, so a single
    // test covers all five. A NaN width is also caught by the !(width > 0) test.
    if (!s || !(width > 0) || !std::isfinite(x0 + y0 + x1 + y1 + width)) return;
    uint8_t alpha = uint8_t(colour & 0xFF);
    if (!alpha) return;
    zeb_frect b = line_bounds(x0, y0, x1, y1, width);
    const SDL_Rect &clip = s->clip_rect;
    // The bounds are limited to −1 and 40000 before the int conversion, so very large float
    // coordinates are never converted, and then cut to the clip rectangle.
    int left = std::max(int(clip.x), int(std::floor(std::max(b.x, -1.0f))));
    int top = std::max(int(clip.y), int(std::floor(std::max(b.y, -1.0f))));
    int right = std::min(int(clip.x) + int(clip.w), int(std::ceil(std::min(b.x + b.w, 40000.0f))));
    int bottom = std::min(int(clip.y) + int(clip.h), int(std::ceil(std::min(b.y + b.h, 40000.0f))));
    if (left >= right || top >= bottom) return;
    Uint8 cr = Uint8(colour >> 24), cg = Uint8(colour >> 16), cb = Uint8(colour >> 8);
    float half = width / 2;
    // Surfaces that SDL says must be locked are locked around the direct pixel access; if locking
    // fails, nothing is drawn.
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) return;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) {
            float d = segment_distance(float(x) + 0.5f, float(y) + 0.5f, x0, y0, x1, y1);
            // With width 4 (half 2): a centre at distance 1.5 or less gets full share, at 2 (on
            // the edge) gets 0.5, and at 2.5 or more gets none.
            float share = std::clamp(half + 0.5f - d, 0.0f, 1.0f);
            if (share <= 0) continue;
            unsigned a = unsigned(share * float(alpha) + 0.5f);
            Uint8 r, g, bl;
            SDL_GetRGB(pixel_get(s, x, y), s->format, &r, &g, &bl);
            // Blends with rounding: a = 128 mixing 255 over 0 gives (32640 + 127) / 255 = 128.
            auto mix = [a](Uint8 under, Uint8 over) { return Uint8((over * a + under * (255 - a) + 127) / 255); };
            pixel_put(s, x, y, SDL_MapRGB(s->format, mix(r, cr), mix(g, cg), mix(bl, cb)));
        }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}
