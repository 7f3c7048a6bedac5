// Anti-aliased thick lines (zeb_line): the share of colour a pixel takes by
// how far inside the line's edge its centre lies, round ends, the clip
// rectangle, 16- and 32-bit surfaces; and a line queued through the draw
// lists lands on the screen surface.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "draw_helpers.h"
#include "zeb_draw.h"
#include "zeb_line.h"

namespace {

struct Surface {
    SDL_Surface *s;
    explicit Surface(int bpp)
        : s(bpp == 32 ? SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0)
                      : SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 40, 16, 0xF800, 0x7E0, 0x1F, 0))
    {
    }
    ~Surface() { SDL_FreeSurface(s); }
    // The red channel at (x, y), 0..255.
    int red(int x, int y) const
    {
        Uint32 v = s->format->BytesPerPixel == 4 ? static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x]
                                                 : static_cast<Uint16 *>(s->pixels)[y * s->pitch / 2 + x];
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return r;
    }
};

TEST(Line, ShareOfEachPixel)
{
    // A horizontal line along y = 20.25, 6 wide: rows whose centre lies
    // within 3 of it are full, the row 2.75 away takes three quarters, the
    // ends are round.
    struct Case {
        int x, y;
        int lo, hi;  // red expected
    } cases[] = {
        {20, 20, 255, 255}, {20, 22, 255, 255}, {20, 17, 185, 197},  // 0.75 of 255
        {20, 16, 0, 0},     {20, 24, 0, 0},     {20, 23, 58, 70},    // 0.25 of 255
        {3, 20, 255, 255},  {1, 20, 0, 0},      {38, 20, 0, 0},      // round ends, half the width beyond
        {37, 17, 0, 0},                                              // the end's corner is cut
    };
    for (int bpp : {32, 16}) {
        Surface t(bpp);
        line_render(t.s, 5, 20.25f, 35, 20.25f, 6, 0xFF0000FF);
        for (const Case &c : cases) {
            int tolerance = bpp == 16 ? 9 : 0;
            EXPECT_GE(t.red(c.x, c.y), c.lo - tolerance) << bpp << " " << c.x << "," << c.y;
            EXPECT_LE(t.red(c.x, c.y), c.hi + tolerance) << bpp << " " << c.x << "," << c.y;
        }
    }
}

TEST(Line, DiagonalEdgesAreSmoothAndClipHolds)
{
    Surface t(32);
    line_render(t.s, 4, 4, 36, 36, 4, 0xFF000080);  // half opacity
    EXPECT_NEAR(t.red(20, 20), 128, 1);
    int partial = 0;
    for (int x = 0; x < 40; x++) {
        int r = t.red(x, 12);
        if (r > 0 && r < 127) partial++;
    }
    EXPECT_GE(partial, 2);  // the edges fade, not step
    Surface u(32);
    SDL_Rect clip = {0, 0, 20, 40};
    SDL_SetClipRect(u.s, &clip);
    line_render(u.s, 2, 10, 38, 10, 4, 0xFF0000FF);
    EXPECT_EQ(u.red(10, 10), 255);
    EXPECT_EQ(u.red(25, 10), 0);
    // Nothing at all for a zero width or a line far off the surface.
    Surface v(32);
    line_render(v.s, 2, 10, 38, 10, 0, 0xFF0000FF);
    line_render(v.s, -1e9f, 10, -1e9f + 5, 10, 4, 0xFF0000FF);
    EXPECT_EQ(v.red(10, 10), 0);
}

TEST(Line, QueuedThroughTheDrawLists)
{
    draw_helpers::ensure_video();
    Surface t(32);
    SurfaceEntry target = {};
    target.pixels = t.s;
    draw_lists_clear();
    draw_queue_line(5, 20, 35, 20, 6, &target, 0xFF0000FF, 6, 1.0f);
    ASSERT_EQ(main_draw_list.count, 1u);
    const DrawItem *item = array_item<DrawItem>(&main_draw_list, 0);
    zeb_frect b = draw_item_bounds(item);
    EXPECT_LE(b.x, 2.0f);
    EXPECT_GE(b.x + b.w, 38.0f);
    draw_list_render(&main_draw_list);
    EXPECT_EQ(t.red(20, 20), 255);
    draw_lists_clear();
}

}  // namespace
