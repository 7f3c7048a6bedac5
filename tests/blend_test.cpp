// Pixel access, the software blend modes and fill_blend.
#include <cstring>

#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "zeb_xsdl.h"

using namespace draw_helpers;

namespace {

// Each case blends one source pixel onto one target pixel of 1x1 RGBA surfaces.
struct BlitCase {
    const char *what;
    int blend;
    XsdlPixel source;
    XsdlPixel target;
    XsdlPixel expected;
};

// Worked case, additive: green 100 + (100 * 128) >> 8 = 150 and blue 100 + 0 = 100. Multiply: 128
// * 200 >> 8 = 100 and 255 * 200 >> 8 = 199. Dodge: 100 * 256 / 155 = 165. With a black source,
// dodge gives 128 * 256 / 255 = 128, unchanged.
const BlitCase blit_cases[] = {
    {"additive scales the source by its alpha", 1, {200, 100, 0, 128}, {100, 100, 100, 77}, {200, 150, 100, 77}},
    {"additive saturates at 255", 1, {255, 255, 255, 255}, {200, 10, 0, 255}, {255, 255, 254, 255}},
    {"multiply ignores the source alpha", 2, {128, 0, 255, 1}, {200, 200, 200, 9}, {100, 0, 199, 9}},
    {"dodge divides by the inverse source", 4, {128, 0, 100, 200}, {128, 128, 100, 50}, {255, 128, 165, 50}},
    {"dodge with a full source channel is white", 4, {255, 255, 255, 255}, {0, 1, 2, 3}, {255, 255, 255, 3}},
    {"a transparent source pixel is skipped", 1, {255, 255, 255, 0}, {10, 20, 30, 40}, {10, 20, 30, 40}},
    {"additive and multiply bits: additive decides", 3, {200, 100, 0, 128}, {100, 100, 100, 77}, {200, 150, 100, 77}},
    {"multiply and dodge bits: multiply decides", 6, {128, 128, 128, 255}, {200, 200, 200, 255}, {100, 100, 100, 255}},
    {"dodge bit alone with a high bit", 12, {0, 0, 0, 255}, {128, 7, 0, 255}, {128, 7, 0, 255}},
    {"no blend draws nothing", 8, {255, 255, 255, 255}, {1, 2, 3, 4}, {1, 2, 3, 4}},
};

}  // namespace

TEST(Blend, BlitPixelArithmetic)
{
    for (const BlitCase &c : blit_cases) {
        // Fresh surfaces per case keep one case's result out of the next.
        SDL_Surface *src = rgba_surface(1, 1), *dst = rgba_surface(1, 1);
        pixel_put(src, 0, 0, c.source);
        pixel_put(dst, 0, 0, c.target);
        blit_blend(src, dst, 0, 0, c.blend);
        EXPECT_EQ(show(pixel_get(dst, 0, 0)), show(c.expected)) << c.what;
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
}

TEST(Blend, ClipsToTheTargetClipRectangle)
{
    // A 4x4 opaque source whose pixel (x, y) has red 10x + y + 10, added at
    // various positions onto a 4x4 black target with a clip rectangle.
    struct Case {
        int x, y;
        SDL_Rect clip;
        int changed;        // pixels of the target that receive the source
        int probe_x, probe_y, probe_red;  // one target pixel and the source red it gets
    } cases[] = {
        {-2, -2, {0, 0, 4, 4}, 4, 0, 0, 10 * 2 + 2 + 10},
        {2, 3, {0, 0, 4, 4}, 2, 3, 3, 10 * 1 + 0 + 10},
        {0, 0, {1, 1, 2, 2}, 4, 1, 1, 10 * 1 + 1 + 10},
        {4, 0, {0, 0, 4, 4}, 0, 0, 0, 0},
        {0, -4, {0, 0, 4, 4}, 0, 0, 0, 0},
    };
    // Worked clipping: at (2, 3) in a 4x4 clip, only a 2x1 area is drawn, so 2 pixels change.
    // Target (3, 3) gets source (1, 0), red 20. With clip (1, 1, 2, 2) at (0, 0), the source
    // starts at (1, 1) and 4 pixels change.
    for (const Case &c : cases) {
        SDL_Surface *src = rgba_surface(4, 4), *dst = rgba_surface(4, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) pixel_put(src, x, y, XsdlPixel{uint8_t(10 * x + y + 10), 0, 0, 255});
        paint(dst, XsdlPixel{0, 0, 0, 255});
        SDL_SetClipRect(dst, &c.clip);
        blit_blend(src, dst, c.x, c.y, 1);
        int changed = 0;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) changed += pixel_get(dst, x, y).r != 0;
        EXPECT_EQ(changed, c.changed) << "at " << c.x << "," << c.y;
        // Alpha 255 scales the added red to (red * 255) >> 8, for example 20 to 19. A probe red of
        // 0 checks that no pixel was drawn.
        EXPECT_EQ(pixel_get(dst, c.probe_x, c.probe_y).r, (c.probe_red * 255) >> 8) << "at " << c.x << "," << c.y;
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
}

TEST(Blend, OtherPixelSizes)
{
    struct Case {
        const char *what;
        int src_bits, dst_bits;
        Uint32 dst_masks[4];
        XsdlPixel source, target, expected;
    } cases[] = {
        {"onto a 565 target", 32, 16, {0xF800, 0x07E0, 0x001F, 0}, {200, 100, 0, 128}, {96, 96, 96, 0}, {192, 144, 96, 0}},
        {"from a 24-bit source: 127 everywhere", 24, 32, {0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu}, {1, 2, 3, 0}, {10, 10, 10, 5}, {73, 73, 73, 5}},
        {"onto a 24-bit target: nothing", 32, 24, {0xFF0000u, 0xFF00u, 0xFFu, 0}, {200, 100, 0, 128}, {96, 96, 96, 0}, {127, 127, 127, 127}},
    };
    // Worked: on 565, the target 96s store exactly. Adding 100, 50, 0 gives 196, 146, 96, which
    // reads back as 192, 144, 96. A 24-bit source is grey 127, so 10 + (127 * 127 >> 8) = 73.
    for (const Case &c : cases) {
        SDL_Surface *src = c.src_bits == 32 ? rgba_surface(1, 1)
                                            : SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xFF0000u, 0xFF00u, 0xFFu, 0);
        SDL_Surface *dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, c.dst_bits, c.dst_masks[0], c.dst_masks[1],
                                                c.dst_masks[2], c.dst_masks[3]);
        pixel_put(src, 0, 0, c.source);
        pixel_put(dst, 0, 0, c.target);
        // The raw bytes are kept because pixel_get on a 24-bit target reads grey whether or not it
        // was written.
        std::string raw_before(static_cast<char *>(dst->pixels), size_t(dst->format->BytesPerPixel));
        blit_blend(src, dst, 0, 0, 1);
        EXPECT_EQ(show(pixel_get(dst, 0, 0)), show(c.expected)) << c.what;
        // A 24-bit target takes no writes from blit_blend, so its three bytes must match.
        if (c.dst_bits == 24) {
            EXPECT_EQ(raw_before, std::string(static_cast<char *>(dst->pixels), 3)) << c.what;
        }
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
}

TEST(Blend, SourceWithoutAlphaChannelDrawsNothing)
{
    SDL_Surface *src = rgb_surface(2, 2), *dst = rgba_surface(2, 2);
    paint(src, XsdlPixel{255, 255, 255, 255});
    paint(dst, XsdlPixel{10, 10, 10, 255});
    for (int blend : {1, 2, 4}) {
        blit_blend(src, dst, 0, 0, blend);
        EXPECT_EQ(show(pixel_get(dst, 1, 1)), show({10, 10, 10, 255})) << blend;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(Blend, MissingSurfaceIsFatal)
{
    SDL_Surface *dst = rgba_surface(1, 1);
    // fatal_report returns the text produced by the fatal call. Here it is expected to start the
    // message with "Error: ".
    std::string report = fatal_report([&] { blit_blend(nullptr, dst, 0, 0, 1); });
    EXPECT_NE(report.find("Error: _xSDL_calc_src_dest_rects: passed NULL surface(s)."), std::string::npos) << report;
    report = fatal_report([&] { blit_blend(dst, nullptr, 0, 0, 1); });
    EXPECT_NE(report.find("passed NULL surface(s)."), std::string::npos) << report;
    SDL_FreeSurface(dst);
}

TEST(Blend, PixelAccessThroughTheFormat)
{
    struct Case {
        const char *what;
        int bits;
        Uint32 rm, gm, bm, am;
        XsdlPixel put, expected;
    } cases[] = {
        {"32-bit RGBA keeps every bit", 32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"32-bit without alpha reads alpha 0", 32, 0xFF0000u, 0xFF00u, 0xFFu, 0, {9, 8, 7, 6}, {9, 8, 7, 0}},
        {"16-bit 565 drops the low bits", 16, 0xF800, 0x07E0, 0x001F, 0, {255, 255, 255, 255}, {248, 252, 248, 0}},
        {"16-bit 4444 keeps four bits each", 16, 0xF000, 0x0F00, 0x00F0, 0x000F, {0x12, 0x34, 0x56, 0x78}, {0x10, 0x30, 0x50, 0x70}},
        {"24-bit is not handled", 24, 0xFF0000u, 0xFF00u, 0xFFu, 0, {1, 2, 3, 4}, {127, 127, 127, 127}},
    };
    for (const Case &c : cases) {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, c.bits, c.rm, c.gm, c.bm, c.am);
        ASSERT_NE(s, nullptr);
        // Zeroed pixels let the neighbour check show that a 2- or 4-byte write stays within its
        // own pixel.
        std::memset(s->pixels, 0, size_t(s->pitch) * 2);
        // Worked: 4444 keeps the top nibble, so 0x12 reads back 0x10. 565 reads white as 248, 252,
        // 248.
        pixel_put(s, 2, 1, c.put);
        EXPECT_EQ(show(pixel_get(s, 2, 1)), show(c.expected)) << c.what;
        // 24-bit surfaces are skipped here because pixel_get reads grey 127 on them everywhere.
        if (c.bits != 24) {
            EXPECT_EQ(show(pixel_get(s, 1, 1)), show({0, 0, 0, 0})) << c.what << ": neighbour untouched";
        }
        SDL_FreeSurface(s);
    }
}

namespace {

// Each case fills one rectangle of a painted 4x4 RGBA target, then probes (1, 1) and the corner
// (3, 3).
struct FillCase {
    const char *what;
    int blend;
    uint32_t colour;
    SDL_Rect rect;
    XsdlPixel before;
    XsdlPixel inside;   // expected at (1, 1)
    bool corner_too;    // whether (3, 3) changes as well
};

// Worked: additive 250 + 10 clamps to 255. Multiply (200 * 128) >> 8 = 100. Dodge 3 with 255 is
// white. The rectangle (-5, -5, 7, 7) cut to the target covers 0 to 1, so the corner stays. Blend
// 3 is not exactly 1, 2 or 4, so it becomes a plain fill.
const FillCase fill_cases[] = {
    {"additive adds the colour", 1, 0x0A141EFFu, {0, 0, 4, 4}, {250, 100, 0, 60}, {255, 120, 30, 60}, true},
    {"additive black changes nothing", 1, 0x000000FFu, {0, 0, 4, 4}, {250, 100, 0, 60}, {250, 100, 0, 60}, false},
    {"multiply scales by the colour", 2, 0x80FF00FFu, {0, 0, 4, 4}, {200, 200, 200, 60}, {100, 199, 0, 60}, true},
    {"multiply white changes nothing", 2, 0xFFFFFFFFu, {0, 0, 4, 4}, {200, 200, 200, 60}, {200, 200, 200, 60}, false},
    {"dodge", 4, 0x8000FFFFu, {0, 0, 4, 4}, {128, 128, 3, 60}, {255, 128, 255, 60}, true},
    {"colour alpha 0 changes nothing", 1, 0x10101000u, {0, 0, 4, 4}, {1, 1, 1, 60}, {1, 1, 1, 60}, false},
    {"cut to the target", 1, 0x10101080u, {-5, -5, 7, 7}, {1, 1, 1, 60}, {17, 17, 17, 60}, false},
    {"several bits: a plain fill", 3, 0x11223344u, {0, 0, 2, 2}, {1, 1, 1, 60}, {0x11, 0x22, 0x33, 0x44}, false},
    {"no blend: a plain fill", 0, 0x11223344u, {1, 1, 3, 3}, {1, 1, 1, 60}, {0x11, 0x22, 0x33, 0x44}, true},
};

}  // namespace

TEST(Blend, FillBlend)
{
    for (const FillCase &c : fill_cases) {
        SDL_Surface *dst = rgba_surface(4, 4);
        paint(dst, c.before);
        fill_blend(c.rect, dst, c.colour, c.blend);
        EXPECT_EQ(show(pixel_get(dst, 1, 1)), show(c.inside)) << c.what;
        // The corner (3, 3) shows whether the filled area reached the rectangle's far edge.
        // Early-return cases leave it as painted.
        bool corner_changed = show(pixel_get(dst, 3, 3)) != show(c.before);
        EXPECT_EQ(corner_changed, c.corner_too) << c.what;
        SDL_FreeSurface(dst);
    }
}

TEST(Blend, FillBlendStaysInsideTheClipRectangle)
{
    // Blend 0 covers the plain SDL_FillRect path; 1 and 2 cover the blended loop.
    for (int blend : {0, 1, 2}) {
        SDL_Surface *dst = rgba_surface(4, 4);
        paint(dst, XsdlPixel{100, 100, 100, 60});
        SDL_Rect clip = {0, 0, 2, 2};
        SDL_SetClipRect(dst, &clip);
        fill_blend(SDL_Rect{0, 0, 4, 4}, dst, 0x80402080u, blend);
        // (1, 1) lies inside clip (0, 0, 2, 2) and must change. (2, 1) and (3, 3) lie outside and
        // must stay as painted.
        EXPECT_NE(show(pixel_get(dst, 1, 1)), show(XsdlPixel{100, 100, 100, 60})) << "blend " << blend;
        EXPECT_EQ(show(pixel_get(dst, 2, 1)), show(XsdlPixel{100, 100, 100, 60})) << "blend " << blend;
        EXPECT_EQ(show(pixel_get(dst, 3, 3)), show(XsdlPixel{100, 100, 100, 60})) << "blend " << blend;
        SDL_FreeSurface(dst);
    }
}
