// Draw items and lists: queueing, the depth sort, rendering of every kind,
// colours, view mapping, bounds and differences, display and fill-rect movies.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "zeb_draw.h"
#include "zeb_movie.h"

using namespace draw_helpers;

namespace {

class Draw : public testing::Test {
protected:
    // A private 200 by 150 RGBA surface, so that pixels read back exactly as written.
    SDL_Surface *screen = nullptr;
    SurfaceEntry target{};

    // ensure_video installs an 800 by 600 screen_entry and video_scale. The steps after it reset
    // every global the tests change, so no state carries over from one test to the next.
    void SetUp() override
    {
        ensure_video();
        // Drawing goes to a private RGBA surface so that the tests read back
        // exact values.
        screen = rgba_surface(200, 150);
        target = SurfaceEntry{};
        target.pixels = screen;
        paint(screen, XsdlPixel{0, 0, 0, 255});
        draw_lists_clear();
        grayscale_mode = false;
        ViewRect = zeb_frect{0, 0, 800, 600};
    }

    void TearDown() override
    {
        draw_lists_clear();
        grayscale_mode = false;
        ViewRect = zeb_frect{0, 0, 800, 600};
        SDL_FreeSurface(screen);
    }

    XsdlPixel at(int x, int y) { return pixel_get(screen, x, y); }

    // Only the main list is sorted. The overlay is drawn after it in queue order, which
    // LaterDepthDrawsOnTopAndOverlayIsUnsorted relies on.
    void render_frame()
    {
        draw_list_sort(&main_draw_list);
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
    }

    // An image entry of solid colour (per-pixel alpha).
    SurfaceEntry image_of(int w, int h, XsdlPixel p)
    {
        // The caller owns e.pixels and must free it.
        SurfaceEntry e{};
        e.surface_alpha = 255;
        e.scale_x = e.scale_y = 1;
        e.pixels = rgba_surface(w, h);
        paint(e.pixels, p);
        return e;
    }
};

const DrawItem *item(const zeb_array *list, uint32_t i)
{
    return array_item<DrawItem>(list, i);
}

}  // namespace

// Each case sets grey mode and then checks the drawn colour. In grey mode, red 255 becomes 76 and
// green becomes 150, matching 30 and 59 percent of 255, truncated. The alpha byte is multiplied by
// the alpha held to 0 to 1 (NaN counts as 0) and truncated; for example, 0x80 * 0.5 = 0x40. An
// alpha within 0.001 of 1 leaves the colour unchanged.
TEST_F(Draw, ColoursGreyAndAlpha)
{
    struct Case {
        uint32_t colour;
        float alpha;
        bool grey;
        uint32_t drawn;
    } cases[] = {
        {0xFF0000FFu, 1.0f, true, 0x4C4C4CFFu},     // red: 76
        {0x00FF000Au, 1.0f, true, 0x9696960Au},     // green: 150, alpha kept
        {0xFFFFFF80u, 1.0f, true, 0xFFFFFF80u},
        {0x123456FFu, 1.0f, false, 0x123456FFu},
        {0x123456FFu, 0.9995f, false, 0x123456FFu}, // within 0.001 of 1
        {0x123456FFu, 0.5f, false, 0x1234567Fu},    // truncate(127.5)
        {0x12345680u, 0.5f, false, 0x12345640u},
        {0x123456FFu, 0.0f, false, 0x12345600u},
        {0x123456FFu, 1.5f, false, 0x123456FFu},    // held to the byte
        {0x123456FFu, -0.5f, false, 0x12345600u},
        {0x123456FFu, NAN, false, 0x12345600u},
        {0xFF0000FFu, 0.5f, true, 0x4C4C4C7Fu},
    };
    for (const Case &c : cases) {
        grayscale_mode = c.grey;
        EXPECT_EQ(colour_for_drawing(c.colour, c.alpha), c.drawn) << std::hex << c.colour << " " << c.alpha;
    }
    EXPECT_EQ(make_grey(0x0000FF33u), 0x1C1C1C33u);  // 11 * 255 / 100 = 28
}

TEST_F(Draw, QueueRoutesByDepthAndBuildsItems)
{
    SurfaceEntry img = image_of(10, 6, {1, 1, 1, 255});
    // Items at depths down to -29999 go to the main list, and depths of -30000 and below go to the
    // overlay. The last arguments are alpha, rotation and blend.
    draw_queue_image(&img, &target, 5, 7, -29999, 0.5f, 0.25f, 4);
    draw_queue_image_centred(&img, &target, 50, 60, -30000, 1, 0, 0);
    draw_queue_fill_centred(20, 10, 100, 100, &target, 0x11223344u, 3, 1, 0.5f, 2);
    draw_queue_outline(zeb_frect{1, 2, 3, 4}, &target, 0xFFu, 1, 1, 31);
    draw_queue_box_centred(4, 8, 10, 10, &target, 0xFFu, -31000, 1, 0);
    draw_queue_char('A', 100, 100, &target, 0xFFFFFFFFu, 0, 1);

    // The main list holds the image (-29999), fill (3), outline (1) and character (0). The overlay
    // holds the centred image (-30000) and the box (-31000).
    ASSERT_EQ(main_draw_list.count, 4u);
    ASSERT_EQ(overlay_draw_list.count, 2u);
    const DrawItem *a = item(&main_draw_list, 0);
    EXPECT_EQ(a->kind, DRAW_IMAGE);
    EXPECT_EQ(a->image, &img);
    EXPECT_EQ(a->target, &target);
    EXPECT_FLOAT_EQ(a->x, 5);
    EXPECT_FLOAT_EQ(a->y, 7);
    // An image item stores colour 0xFF whatever its alpha; alpha is kept in its own field.
    EXPECT_EQ(a->colour, 255u);
    EXPECT_FLOAT_EQ(a->rotation, 0.25f);
    EXPECT_EQ(a->flags & DRAW_SKIP, 0u);
    EXPECT_EQ(draw_item_blend(a), 4);

    const DrawItem *centred = item(&overlay_draw_list, 0);
    // Centring subtracts half the image size: 50 - 10/2 = 45 and 60 - 6/2 = 57.
    EXPECT_FLOAT_EQ(centred->x, 45);
    EXPECT_FLOAT_EQ(centred->y, 57);

    const DrawItem *fill = item(&main_draw_list, 1);
    EXPECT_EQ(fill->kind, DRAW_FILL);
    // The 20 by 10 fill centred on (100, 100) starts at 100 - 10 = 90 and 100 - 5 = 95.
    EXPECT_FLOAT_EQ(fill->rect.x, 90);
    EXPECT_FLOAT_EQ(fill->rect.y, 95);
    EXPECT_FLOAT_EQ(fill->rotation, 0.5f);
    EXPECT_EQ(draw_item_blend(fill), 2);

    const DrawItem *outline = item(&main_draw_list, 2);
    EXPECT_EQ(outline->kind, DRAW_OUTLINE);
    EXPECT_EQ(draw_item_blend(outline), 31);
    // The 4 by 8 box centred at y 10 starts at 10 - 8/2 = 6.
    EXPECT_FLOAT_EQ(item(&overlay_draw_list, 1)->rect.y, 6);

    const DrawItem *ch = item(&main_draw_list, 3);
    EXPECT_EQ(ch->kind, DRAW_CHAR);
    EXPECT_EQ(ch->character, 'A');
    // A character queued at (100, 100) is stored 4 pixels up and left, the corner of its 8 by 8
    // cell.
    EXPECT_FLOAT_EQ(ch->x, 96);
    EXPECT_FLOAT_EQ(ch->y, 96);
    EXPECT_EQ(draw_item_blend(ch), 0);
    SDL_FreeSurface(img.pixels);
}

// Larger depth draws first. At equal depth, larger y draws first, then larger x.
TEST_F(Draw, SortOrder)
{
    // Each case queues items (kind, z, x, y) and gives the order in which
    // they must be drawn, by queue index.
    struct ItemCase {
        int kind;
        int16_t z;
        float x, y;
    };
    struct Case {
        const char *what;
        std::vector<ItemCase> items;
        std::vector<int> order;
    } cases[] = {
        {"further back is drawn first", {{DRAW_IMAGE, 0, 0, 0}, {DRAW_IMAGE, 10, 0, 0}}, {1, 0}},
        {"negative depths", {{DRAW_FILL, -5, 0, 0}, {DRAW_FILL, -20, 0, 0}, {DRAW_FILL, 7, 0, 0}}, {2, 0, 1}},
        {"same depth: lower on screen first", {{DRAW_IMAGE, 3, 0, 100}, {DRAW_IMAGE, 3, 0, 200}}, {1, 0}},
        {"same row: further right first", {{DRAW_CHAR, 3, 10, 5}, {DRAW_CHAR, 3, 30, 5}, {DRAW_CHAR, 3, 20, 5}}, {1, 2, 0}},
        {"rectangles sort by their origin", {{DRAW_BOX, 0, 0, 1}, {DRAW_BOX, 0, 0, 9}}, {1, 0}},
        {"depth before position", {{DRAW_IMAGE, 1, 0, 500}, {DRAW_IMAGE, 2, 0, 0}}, {1, 0}},
        {"extreme depths", {{DRAW_IMAGE, -29999, 0, 0}, {DRAW_IMAGE, 32767, 0, 0}}, {1, 0}},
    };
    for (const Case &c : cases) {
        draw_lists_clear();
        for (size_t i = 0; i < c.items.size(); i++) {
            const ItemCase &s = c.items[i];
            zeb_frect r{s.x, s.y, 1, 1};
            switch (s.kind) {
            case DRAW_IMAGE: draw_queue_image(nullptr, &target, s.x, s.y, s.z, 1, 0, 0); break;
            case DRAW_FILL: draw_queue_fill(r, &target, uint32_t(i), s.z, 1, 0, 0); break;
            case DRAW_BOX: draw_queue_box(r, &target, uint32_t(i), s.z, 1, 0); break;
            // The +4 cancels the character's shift back to its cell corner, so the sorted position
            // equals s.x, s.y.
            case DRAW_CHAR: draw_queue_char('a', s.x + 4, s.y + 4, &target, uint32_t(i), s.z, 1); break;
            }
            // Remember the queue index in the alpha of the item.
            array_item<DrawItem>(&main_draw_list, main_draw_list.count - 1)->alpha = float(i);
        }
        draw_list_sort(&main_draw_list);
        std::vector<int> got;
        for (uint32_t i = 0; i < main_draw_list.count; i++) got.push_back(int(item(&main_draw_list, i)->alpha));
        EXPECT_EQ(got, c.order) << c.what;
    }
}

TEST_F(Draw, KindsAtOneDepthCompareConsistently)
{
    DrawItem a{}, b{};
    a.kind = DRAW_IMAGE;
    b.kind = DRAW_FILL;
    // The two results must have opposite signs, which keeps the sort well defined when items
    // differ only in kind.
    EXPECT_LT(draw_item_compare(&a, &b) * draw_item_compare(&b, &a), 0);
    EXPECT_EQ(draw_item_compare(&a, &a), 0);
}

TEST_F(Draw, LaterDepthDrawsOnTopAndOverlayIsUnsorted)
{
    // Two opaque fills over one pixel: the nearer one must win.
    draw_queue_fill(zeb_frect{0, 0, 4, 4}, &target, 0x00FF00FFu, 0, 1, 0, 0);
    // Depth 10 draws before depth 0, so the green fill at depth 0 ends on top.
    draw_queue_fill(zeb_frect{0, 0, 4, 4}, &target, 0xFF0000FFu, 10, 1, 0, 0);
    // Overlay items keep their queue order although sorting would swap them.
    draw_queue_fill(zeb_frect{10, 10, 4, 4}, &target, 0x0000FFFFu, -31000, 1, 0, 0);
    // Sorting would draw -30000 first. Unsorted, the yellow fill is drawn last and wins.
    draw_queue_fill(zeb_frect{10, 10, 4, 4}, &target, 0xFFFF00FFu, -30000, 1, 0, 0);
    // The overlay is drawn after the whole main list.
    draw_queue_fill(zeb_frect{20, 20, 4, 4}, &target, 0xFFFFFFFFu, -30001, 1, 0, 0);
    // -30001 goes to the overlay and -29999 to the main list, so the white fill covers the grey
    // one.
    draw_queue_fill(zeb_frect{20, 20, 4, 4}, &target, 0x808080FFu, -29999, 1, 0, 0);
    render_frame();
    EXPECT_EQ(show(at(1, 1)), show({0, 255, 0, 255}));
    EXPECT_EQ(show(at(11, 11)), show({255, 255, 0, 255}));
    EXPECT_EQ(show(at(21, 21)), show({255, 255, 255, 255}));
}

TEST_F(Draw, SkippedItemsAreNotDrawn)
{
    draw_queue_fill(zeb_frect{0, 0, 4, 4}, &target, 0xFFFFFFFFu, 0, 1, 0, 0);
    // DRAW_SKIP keeps an item queued but leaves it unrendered, so the pixel stays black.
    array_item<DrawItem>(&main_draw_list, 0)->flags |= DRAW_SKIP;
    render_frame();
    EXPECT_EQ(show(at(1, 1)), show({0, 0, 0, 255}));
}

// Blend 1 adds, so 200+50, 10+50 and 0+50 give (250, 60, 50). Blend 2 multiplies, so 128*50/255 is
// about 25. Any translucency drops the blend for plain alpha mixing: 50 + (200-50)*127/255, about
// 124.
TEST_F(Draw, FillPaths)
{
    // Target pixels start at (50, 50, 50); the fill covers (2, 2)..(5, 5).
    struct Case {
        const char *what;
        uint32_t colour;
        float alpha;
        int blend;
        bool grey;
        XsdlPixel inside;
    } cases[] = {
        {"opaque plain fill", 0xC80A00FFu, 1, 0, false, {200, 10, 0, 255}},
        {"opaque additive fill blends", 0xC80A00FFu, 1, 1, false, {250, 60, 50, 255}},
        {"opaque multiply fill blends", 0x808080FFu, 1, 2, false, {25, 25, 25, 255}},
        {"additive opaque black changes nothing", 0x000000FFu, 1, 1, false, {50, 50, 50, 255}},
        {"multiply opaque white changes nothing", 0xFFFFFFFFu, 1, 2, false, {50, 50, 50, 255}},
        {"translucent fill ignores the blend", 0xC8C8C8FFu, 0.5f, 1, false, {124, 124, 124, 255}},
        {"translucent colour ignores the blend", 0xC8C8C87Fu, 1, 1, false, {124, 124, 124, 255}},
        {"grey mode draws red grey", 0xFF0000FFu, 1, 0, true, {76, 76, 76, 255}},
    };
    for (const Case &c : cases) {
        paint(screen, XsdlPixel{50, 50, 50, 255});
        draw_lists_clear();
        grayscale_mode = c.grey;
        draw_queue_fill(zeb_frect{2, 2, 4, 4}, &target, c.colour, 0, c.alpha, 0, c.blend);
        render_frame();
        XsdlPixel p = at(3, 3);
        // SDL_gfx's own translucent blending may round by one.
        EXPECT_NEAR(p.r, c.inside.r, 1) << c.what;
        EXPECT_NEAR(p.g, c.inside.g, 1) << c.what;
        EXPECT_NEAR(p.b, c.inside.b, 1) << c.what;
        // The pixel at (0, 0) lies outside the fill and must stay unchanged.
        EXPECT_EQ(show(at(0, 0)), show({50, 50, 50, 255})) << c.what;
    }
}

TEST_F(Draw, FillRectanglesRoundToPixels)
{
    // floor(v + 0.5): (1.5, 1.4, 2.5, 2.4) becomes (2, 1, 3, 2).
    draw_queue_fill(zeb_frect{1.5f, 1.4f, 2.5f, 2.4f}, &target, 0xFFFFFFFFu, 0, 1, 0, 0);
    render_frame();
    std::string rows;
    for (int y = 0; y < 4; y++) {
        // Marks lit pixels with '#'. The rounded rectangle covers columns 2 to 4 of rows 1 and 2.
        for (int x = 0; x < 6; x++) rows += at(x, y).r ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, "....../..###./..###./....../");
}

// 65536 + 10 would wrap to 10 in 16 bits. Each case counts lit pixels over the whole surface,
// which must stay at zero.
TEST_F(Draw, GeometryOutOfRangeDrawsNothing)
{
    // 16-bit pixel coordinates must not wrap far-away items onto the screen,
    // and a rectangle of negative size is empty.
    SurfaceEntry img = image_of(4, 4, {255, 255, 255, 255});
    struct Case {
        const char *what;
        void (*queue)(SurfaceEntry *img, SurfaceEntry *target);
    } cases[] = {
        {"image far right", [](SurfaceEntry *i, SurfaceEntry *t) { draw_queue_image(i, t, 65536 + 10, 10, 0, 1, 0, 0); }},
        {"image far left", [](SurfaceEntry *i, SurfaceEntry *t) { draw_queue_image(i, t, -65536 + 10, 10, 0, 1, 0, 0); }},
        {"fill far right", [](SurfaceEntry *, SurfaceEntry *t) { draw_queue_fill(zeb_frect{65536 + 10, 10, 4, 4}, t, 0xFFFFFFFFu, 0, 1, 0, 0); }},
        {"blended fill far right", [](SurfaceEntry *, SurfaceEntry *t) { draw_queue_fill(zeb_frect{65536 + 10, 10, 4, 4}, t, 0xFFFFFFFFu, 0, 1, 0, 1); }},
        {"box far down", [](SurfaceEntry *, SurfaceEntry *t) { draw_queue_box(zeb_frect{10, 65536 + 10, 4, 4}, t, 0xFFFFFFFFu, 0, 1, 0); }},
        {"fill of negative width", [](SurfaceEntry *, SurfaceEntry *t) { draw_queue_fill(zeb_frect{100, 10, -4, 4}, t, 0xFFFFFFFFu, 0, 1, 0, 0); }},
        {"character far right", [](SurfaceEntry *, SurfaceEntry *t) { draw_queue_char('H', 65536 + 14, 14, t, 0xFFFFFFFFu, 0, 1); }},
    };
    for (const Case &c : cases) {
        paint(screen, XsdlPixel{0, 0, 0, 255});
        draw_lists_clear();
        c.queue(&img, &target);
        render_frame();
        int lit = 0;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++) lit += at(x, y).r != 0;
        EXPECT_EQ(lit, 0) << c.what;
    }
    SDL_FreeSurface(img.pixels);
}

TEST_F(Draw, RotatedFillIsAPolygon)
{
    // 40 by 10 around (100, 60), turned a quarter: 10 wide, 40 tall.
    draw_queue_fill(zeb_frect{80, 55, 40, 10}, &target, 0xFFFFFFFFu, 0, 1, float(M_PI / 2), 1);
    render_frame();
    EXPECT_EQ(at(100, 45).r, 255);
    EXPECT_EQ(at(100, 75).r, 255);
    EXPECT_EQ(at(85, 60).r, 0);
    EXPECT_EQ(at(115, 60).r, 0);
}

TEST_F(Draw, OutlineBoxAndCharacter)
{
    draw_queue_outline(zeb_frect{10, 10, 10, 10}, &target, 0xFF0000FFu, 0, 1, 0);
    draw_queue_box(zeb_frect{30, 10, 10, 10}, &target, 0x00FF00FFu, 0, 1, 0);
    draw_queue_char('H', 100, 100, &target, 0xFFFFFFFFu, 0, 1);
    render_frame();
    // The outline lights both its corners, including the far one at x + w, but leaves the middle
    // at (15, 15) dark. The character must stay inside its cell, from 96 to 103.
    EXPECT_EQ(at(10, 10).r, 255);
    EXPECT_EQ(at(20, 20).r, 255);
    EXPECT_EQ(at(15, 15).r, 0);
    EXPECT_EQ(at(35, 15).g, 255);
    EXPECT_EQ(at(40, 20).g, 255);  // boxes include their far corner
    int lit = 0, outside = 0;
    for (int y = 90; y < 110; y++)
        for (int x = 90; x < 110; x++) {
            bool on = at(x, y).r != 0;
            lit += on;
            if (on && (x < 96 || x > 103 || y < 96 || y > 103)) outside++;
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(Draw, ImagesBlitWithAlphaAndBlend)
{
    SurfaceEntry white = image_of(4, 4, {255, 255, 255, 255});
    SurfaceEntry half = image_of(4, 4, {200, 100, 0, 128});
    // An image with one alpha for the whole image, as a "-salpha" display.
    SurfaceEntry salpha = image_of(4, 4, {255, 255, 255, 255});
    // SDL_DisplayFormat gives a surface without per-pixel alpha, so blending relies on the entry's
    // surface_alpha.
    SDL_Surface *opaque = SDL_DisplayFormat(salpha.pixels);
    SDL_FreeSurface(salpha.pixels);
    salpha.pixels = opaque;
    salpha.use_surface_alpha = true;

    paint(screen, XsdlPixel{100, 100, 100, 255});
    draw_queue_image(&white, &target, 0, 0, 0, 1, 0, 0);
    draw_queue_image(&half, &target, 10, 0, 0, 1, 0, 1);
    draw_queue_image(&salpha, &target, 20, 0, 0, 0.5f, 0, 0);
    draw_queue_image(nullptr, &target, 30, 0, 0, 1, 0, 0);
    render_frame();
    EXPECT_EQ(show(at(1, 1)), show({255, 255, 255, 255}));
    // The half-transparent image adds its colour scaled by 128/255: 100 + 100, 100 + 50 and 100 +
    // 0.
    EXPECT_EQ(show(at(11, 1)), show({200, 150, 100, 255}));
    // Rendering writes the alpha into the entry: 0.5 becomes 127. A null image draws nothing.
    EXPECT_EQ(salpha.surface_alpha, 127);
    EXPECT_NEAR(at(21, 1).r, 100 + (155 * 127) / 255, 2);

    draw_lists_clear();
    draw_queue_image(&salpha, &target, 20, 0, 0, 0.9995f, 0, 0);
    render_frame();
    // An alpha within tolerance of 1 makes surface_alpha 255, fully opaque.
    EXPECT_EQ(salpha.surface_alpha, 255);
    EXPECT_EQ(at(21, 1).r, 255);
    for (SurfaceEntry *e : {&white, &half, &salpha}) SDL_FreeSurface(e->pixels);
}

TEST_F(Draw, RotatedImageTurnsAboutItsCentre)
{
    // 20 by 4 at (100, 100), centre (110, 102); a quarter turn makes it 4 by
    // 20 about the same centre.
    SurfaceEntry bar = image_of(20, 4, {255, 255, 255, 255});
    draw_queue_image(&bar, &target, 100, 100, 0, 1, float(M_PI / 2), 0);
    render_frame();
    // After the turn, the bar covers x 108 to 112 and y 92 to 112 around (110, 102).
    EXPECT_EQ(at(110, 94).r, 255);
    EXPECT_EQ(at(110, 110).r, 255);
    EXPECT_EQ(at(102, 102).r, 0);
    EXPECT_EQ(at(118, 102).r, 0);
    SDL_FreeSurface(bar.pixels);
}

TEST_F(Draw, BoundsAndDifferences)
{
    SurfaceEntry img = image_of(10, 6, {1, 1, 1, 255});
    SurfaceEntry other = image_of(10, 6, {1, 1, 1, 255});
    SurfaceEntry empty{};
    DrawItem base{};
    base.kind = DRAW_IMAGE;
    base.image = &img;
    base.x = 5;
    base.y = 7;
    base.alpha = 1;

    // An image's bounds are its position and pixel size. An entry without pixels gives all zeros,
    // and a character gives an 8 by 8 cell at its stored corner.
    zeb_frect b = draw_item_bounds(&base);
    EXPECT_EQ((std::vector<float>{b.x, b.y, b.w, b.h}), (std::vector<float>{5, 7, 10, 6}));
    DrawItem no_pixels = base;
    no_pixels.image = &empty;
    b = draw_item_bounds(&no_pixels);
    EXPECT_EQ((std::vector<float>{b.x, b.y, b.w, b.h}), (std::vector<float>{0, 0, 0, 0}));
    DrawItem ch{};
    ch.kind = DRAW_CHAR;
    ch.x = 96;
    ch.y = 96;
    b = draw_item_bounds(&ch);
    EXPECT_EQ((std::vector<float>{b.x, b.y, b.w, b.h}), (std::vector<float>{96, 96, 8, 8}));

    struct Case {
        const char *what;
        void (*change)(DrawItem *, SurfaceEntry *other);
        bool differ;
    } cases[] = {
        {"identical", [](DrawItem *, SurfaceEntry *) {}, false},
        {"moved within tolerance", [](DrawItem *d, SurfaceEntry *) { d->x += 0.0005f; }, false},
        {"moved", [](DrawItem *d, SurfaceEntry *) { d->y += 0.01f; }, true},
        {"other alpha", [](DrawItem *d, SurfaceEntry *) { d->alpha = 0.5f; }, true},
        {"other pixels", [](DrawItem *d, SurfaceEntry *o) { d->image = o; }, true},
        {"turned", [](DrawItem *d, SurfaceEntry *) { d->rotation = 0.1f; }, true},
        {"other kind", [](DrawItem *d, SurfaceEntry *) { d->kind = DRAW_CHAR; }, true},
        {"other depth only", [](DrawItem *d, SurfaceEntry *) { d->z = 9; }, false},
    };
    // Checked both ways round, so the difference test is symmetric. The position tolerance lies
    // between 0.0005 and 0.01, and depth alone never counts as a difference.
    for (const Case &c : cases) {
        DrawItem changed = base;
        c.change(&changed, &other);
        EXPECT_EQ(draw_items_differ(&base, &changed), c.differ) << c.what;
        EXPECT_EQ(draw_items_differ(&changed, &base), c.differ) << c.what;
    }
    // Two images without pixels are the same wherever they are.
    DrawItem moved = no_pixels;
    moved.x = 300;
    EXPECT_FALSE(draw_items_differ(&no_pixels, &moved));

    DrawItem fill{};
    fill.kind = DRAW_FILL;
    fill.rect = zeb_frect{1, 2, 3, 4};
    fill.colour = 0xFFu;
    fill.alpha = 1;
    DrawItem fill2 = fill;
    EXPECT_FALSE(draw_items_differ(&fill, &fill2));
    fill2.rect.h = 4.01f;
    EXPECT_TRUE(draw_items_differ(&fill, &fill2));
    fill2 = fill;
    fill2.colour = 0x1FFu;
    EXPECT_TRUE(draw_items_differ(&fill, &fill2));

    DrawItem ch2 = ch;
    ch.character = 'a';
    ch2.character = 'b';
    EXPECT_TRUE(draw_items_differ(&ch, &ch2));
    SDL_FreeSurface(img.pixels);
    SDL_FreeSurface(other.pixels);
}

// Screen = (point - view origin) * 800 / view width. With a view of (100, 50, 400, 300), the point
// (300, 200) maps to (200*2, 150*2) = (400, 300).
TEST_F(Draw, ViewMapping)
{
    // screen_entry is 800 by 600.
    struct Case {
        zeb_frect view;
        float px, py, sx, sy;
    } cases[] = {
        {{0, 0, 800, 600}, 123, 456, 123, 456},
        {{100, 50, 400, 300}, 300, 200, 400, 300},
        {{0, 0, 1600, 1200}, 800, 600, 400, 300},
        {{-100, 0, 800, 600}, 0, 0, 100, 0},
    };
    for (const Case &c : cases) {
        ViewRect = c.view;
        float sx, sy, px, py;
        view_to_screen(c.px, c.py, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
        screen_to_view(c.sx, c.sy, &px, &py);
        EXPECT_FLOAT_EQ(px, c.px);
        EXPECT_FLOAT_EQ(py, c.py);
    }
    ViewRect = zeb_frect{100, 50, 400, 300};
    zeb_frect r = view_rect_to_screen(zeb_frect{110, 60, 10, 20});
    // The rectangle (110, 60, 10, 20) maps to ((110-100)*2, (60-50)*2, 10*2, 20*2).
    EXPECT_EQ((std::vector<float>{r.x, r.y, r.w, r.h}), (std::vector<float>{20, 20, 20, 40}));
}

// At 1920 by 1080 the picture scales by 1.8 to 1440 by 1080 at x 240, so x 800 maps to 1680. At
// 1280 by 720 the scale is 1.2 with bars of 160: 114.5*1.2 + 160 = 297.4.
TEST_F(Draw, ViewMappingInAScaledPictureWithBars)
{
    // The world keeps its shape in any window: the picture is centred and
    // the mouse maps back to the same world point.
    struct Case {
        int w, h;
        float px, py, sx, sy;
    } cases[] = {
        {1920, 1080, 0, 0, 240, 0},        {1920, 1080, 800, 600, 1680, 1080}, {1920, 1080, 400, 300, 960, 540},
        {1000, 1000, 0, 0, 0, 125},        {1000, 1000, 800, 600, 1000, 875},  {1600, 1200, 75, 123, 150, 246},
        {1280, 720, 114.5f, 123, 297.4f, 147.6f},
    };
    ViewRect = zeb_frect{0, 0, 800, 600};
    for (const Case &c : cases) {
        ensure_video(c.w, c.h);
        float sx, sy, px, py;
        view_to_screen(c.px, c.py, &sx, &sy);
        EXPECT_NEAR(sx, c.sx, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(sy, c.sy, 0.01f) << c.w << "x" << c.h;
        screen_to_view(sx, sy, &px, &py);
        EXPECT_NEAR(px, c.px, 0.001f) << c.w << "x" << c.h;
        EXPECT_NEAR(py, c.py, 0.001f) << c.w << "x" << c.h;
    }
    // Restores the 800 by 600 screen the other tests expect.
    ensure_video();
}

TEST_F(Draw, BackdropCarriesTheSceneOutward)
{
    // A 1000x600 screen: the picture is 800x600 at x 100. Its left edge is
    // red, its right edge blue; the bars take those colours, dimmed.
    SDL_Surface *s = ensure_video(1000, 600);
    SDL_Rect left = {100, 0, 400, 600}, right = {500, 0, 400, 600}, bars = {0, 0, 1000, 600};
    SDL_FillRect(s, &bars, 0);
    SDL_FillRect(s, &left, SDL_MapRGB(s->format, 240, 0, 0));
    SDL_FillRect(s, &right, SDL_MapRGB(s->format, 0, 0, 240));
    // The left bar takes the red of the picture's edge and the right bar its blue, dimmer further
    // out but never black.
    draw_backdrop(s);
    XsdlPixel near_left = pixel_get(s, 99, 300), far_left = pixel_get(s, 0, 300);
    XsdlPixel near_right = pixel_get(s, 900, 300);
    EXPECT_GT(near_left.r, 100);
    EXPECT_LT(near_left.b, 20);
    EXPECT_GT(near_right.b, 100);
    EXPECT_LT(near_right.r, 20);
    EXPECT_LT(far_left.r, near_left.r);  // dimmer away from the picture
    EXPECT_GT(far_left.r + far_left.g + far_left.b, 0);  // never black
    // The picture itself is left alone; a screen it fills has no bars.
    EXPECT_EQ(show(pixel_get(s, 100, 300)), show(XsdlPixel{240, 0, 0, 0}));
    SDL_Surface *full = ensure_video(800, 600);
    SDL_FillRect(full, nullptr, SDL_MapRGB(full->format, 0, 0, 240));
    draw_backdrop(full);
    EXPECT_EQ(show(pixel_get(full, 0, 0)), show(XsdlPixel{0, 0, 240, 0}));
}

// The movie's fill is 4 by 4 and red. When colour_set is true, the colour argument replaces it.
TEST_F(Draw, FillRectMovieTakesTheColourOverride)
{
    Movie *m = movie_new(MOVIE_FILL_RECT);
    m->fill_rect.rect = Vec2{4, 4};
    m->fill_rect.color = 0xFF0000FFu;
    ViewRect = zeb_frect{0, 0, 800, 600};
    struct Case {
        const char *what;
        bool colour_set;
        uint32_t colour;
        bool fill, top_left;
        XsdlPixel at_5_5, at_3_3;
    } cases[] = {
        {"own colour, centred", false, 0, true, false, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"tween colour, centred", true, 0x00FF00FFu, true, false, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"tween colour, top-left", true, 0x0000FFFFu, true, true, {0, 0, 255, 255}, {0, 0, 0, 255}},
        {"outline in the tween colour", true, 0x00FF00FFu, false, false, {0, 0, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case &c : cases) {
        paint(screen, XsdlPixel{0, 0, 0, 255});
        draw_lists_clear();
        m->fill_rect.fill = c.fill;
        m->fill_rect.top_left = c.top_left;
        draw_movie_fill_rect(m, &target, 5, 5, 0, 1, c.colour_set, c.colour);
        ASSERT_EQ(main_draw_list.count, 1u) << c.what;
        EXPECT_EQ(item(&main_draw_list, 0)->kind, c.fill ? DRAW_FILL : DRAW_OUTLINE) << c.what;
        render_frame();
        // A centred fill at (5, 5) covers 3 to 7, so (3, 3) is lit. A top-left fill starts at (5,
        // 5), so its pixel (7, 7) is checked instead and (3, 3) stays dark. An outline lights (3,
        // 3) but not its centre.
        EXPECT_EQ(show(at(c.top_left ? 7 : 5, c.top_left ? 7 : 5)), show(c.at_5_5)) << c.what;
        EXPECT_EQ(show(at(3, 3)), show(c.at_3_3)) << c.what;
    }
    movie_free(m);
}

TEST_F(Draw, DisplayMovieMapsAndCentres)
{
    SurfaceEntry img = image_of(10, 6, {1, 1, 1, 255});
    Movie *m = movie_new(MOVIE_DISPLAY);
    m->display.surface = &img;
    m->body.cur_angle = 0.5f;
    m->display.blend = 2;
    // With a 400 by 300 view on the 800 by 600 screen, each view unit is two pixels: (50, 40) maps
    // to (100, 80).
    ViewRect = zeb_frect{0, 0, 400, 300};  // two screen pixels per unit
    draw_movie_display(m, &target, 50, 40, 7, 0.5f);
    m->display.top_left = 1;
    draw_movie_display(m, &target, 50, 40, 7, 0.5f);
    ASSERT_EQ(main_draw_list.count, 2u);
    const DrawItem *c = item(&main_draw_list, 0), *t = item(&main_draw_list, 1);
    // Centring subtracts half the 10 by 6 image: 100 - 5 = 95 and 80 - 3 = 77.
    EXPECT_FLOAT_EQ(c->x, 95);
    EXPECT_FLOAT_EQ(c->y, 77);
    EXPECT_FLOAT_EQ(t->x, 100);
    EXPECT_FLOAT_EQ(t->y, 80);
    EXPECT_EQ(c->z, 7);
    EXPECT_FLOAT_EQ(c->alpha, 0.5f);
    EXPECT_FLOAT_EQ(c->rotation, 0.5f);
    EXPECT_EQ(draw_item_blend(c), 2);
    // Cleared before movie_free, so the freed movie no longer points at the local img, whose
    // pixels are freed below.
    m->display.surface = nullptr;
    movie_free(m);
    SDL_FreeSurface(img.pixels);
}

TEST_F(Draw, DisplayWithoutImageIsFatal)
{
    struct Case {
        const char *file;
        const char *named;
    } cases[] = {{"img/x.png", "\"img/x.png\""}, {nullptr, "\"null\""}};
    for (const Case &c : cases) {
        // fatal_report turns the fatal end into a caught exception. The report must name the file
        // in quotes, or "null" when no file name is given.
        std::string report = fatal_report([&] { draw_display(nullptr, c.file, false, 0, 0, &target, 0, 0, 0, 1); });
        std::string expected = std::string("image ") + c.named +
                               " was never loaded.\nSee the above stack trace to find the movie name.\n";
        EXPECT_NE(report.find(expected), std::string::npos) << report;
    }
}
