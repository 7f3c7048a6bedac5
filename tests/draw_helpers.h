// Shared helpers of the drawing, blending and image registry tests.
#pragma once

#include <cstdlib>
#include <string>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "zeb_surface.h"
#include "zeb_util.h"
#include "zeb_xsdl.h"

namespace draw_helpers {

struct FatalExit {};

[[noreturn]] inline void throwing_end(int)
{
    throw FatalExit{};
}

// Runs fn and returns the report a fatal error wrote on standard error, or
// "<no fatal>" when fn returned normally.
template <typename F>
std::string fatal_report(F fn)
{
    auto saved = zeb_process_end;
    zeb_process_end = throwing_end;
    testing::internal::CaptureStderr();
    bool fatal = false;
    try {
        fn();
    } catch (const FatalExit &) {
        fatal = true;
    }
    std::string err = testing::internal::GetCapturedStderr();
    zeb_process_end = saved;
    return fatal ? err : std::string("<no fatal>");
}

// A 32-bit video surface of the given size on the dummy driver, installed as
// screen_entry with the matching video_scale.
inline SDL_Surface *ensure_video(int w = 800, int h = 600)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface *s = SDL_GetVideoSurface();
    if (!s || s->w != w || s->h != h || s->format->BitsPerPixel != 32)
        s = SDL_SetVideoMode(w, h, 32, SDL_SWSURFACE);
    screen_entry.pixels = s;
    zeb_frect picture = picture_fit(w, h);
    video_scale = SurfaceScale{picture.w * 0.00125f, picture.h * 0.0016666667f};
    return s;
}

// A software surface with red in the top byte and alpha in the low byte.
inline SDL_Surface *rgba_surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u,
                                0x000000FFu);
}

// An opaque 32-bit surface without alpha channel.
inline SDL_Surface *rgb_surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
}

inline void paint(SDL_Surface *s, XsdlPixel p)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) pixel_put(s, x, y, p);
}

inline std::string show(XsdlPixel p)
{
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

}  // namespace draw_helpers
