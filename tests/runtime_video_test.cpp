// Video modes, "-geom" and the dirty-rectangle grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <unistd.h>
#include <vector>

#include "zeb_draw.h"
#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_surface.h"
#include "zeb_video.h"

namespace {

// geom_parse reads W and H and an optional depth; a trailing x with no depth leaves the depth at
// 0. The numbers follow C notation, so a leading 0 reads as octal: 010x010 asks for 8 by 8. Where
// a side is 0, video_set_mode picks it, and the rows fix what it opens: 1024x0 opens 1024x768,
// 640x0 opens 640x600, 00x500 opens 800x500 and 0x0 opens 800x600.
TEST(RuntimeVideo, GeomTextAndModeSize)
{
    struct {
        const char *geom;
        int width, height, depth;       // requested after parsing
        int mode_width, mode_height;    // what video_set_mode opens
    } cases[] = {
        {"800x600", 800, 600, 0, 800, 600},
        {"1024x0", 1024, 0, 0, 1024, 768},
        {"640x0", 640, 0, 0, 640, 600},
        {"0x768", 1896, 768, 0, 1896, 768},  // C notation: 0x768 is hexadecimal
        {"0x0", 0, 0, 0, 800, 600},
        {"00x500", 0, 500, 0, 800, 500},
        {"800x600x32", 800, 600, 32, 800, 600},
        {"640x480x", 640, 480, 0, 640, 480},
        {"010x010", 8, 8, 0, 8, 8},
    };
    for (const auto &c : cases) {
        harness_session h;
        geom_parse(c.geom);
        EXPECT_EQ(zeb_requested_mode.width, c.width) << c.geom;
        EXPECT_EQ(zeb_requested_mode.height, c.height) << c.geom;
        EXPECT_EQ(zeb_requested_mode.depth, c.depth) << c.geom;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        // A window, so the depth follows the desktop rather than the full-screen rule tested
        // below.
        zeb_full_screen = 0;
        video_mode out = {};
        video_set_mode(zeb_requested_mode, &out);
        EXPECT_EQ(out.width, c.mode_width) << c.geom;
        EXPECT_EQ(out.height, c.mode_height) << c.geom;
        // The world keeps its shape: the scale is the fitted picture's.
        zeb_frect picture = picture_fit(c.mode_width, c.mode_height);
        EXPECT_FLOAT_EQ(video_scale.x, picture.w * 0.00125f) << c.geom;
        EXPECT_NEAR(video_scale.y, video_scale.x, 1.0f / 600.0f) << c.geom;
        // After each mode set, screen_entry holds the surface that SDL returns as the video
        // surface.
        EXPECT_EQ(screen_entry.pixels, SDL_GetVideoSurface());
    }
}

// Each string lacks a part or has a stray one: no width, no x, nothing at all, no height, a letter
// in the width, a doubled x. geom_parse must end the program abnormally, which harness_catch_exit
// intercepts, after writing the usage line first on stderr.
TEST(RuntimeVideo, MalformedGeomIsFatal)
{
    for (const char *geom : {"x600", "800", "", "800x", "a00x600", "800xx600"}) {
        harness_session h;
        testing::internal::CaptureStderr();
        harness_exit_status s = harness_catch_exit([&] { geom_parse(geom); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(s.ended && s.abnormal) << geom;
        EXPECT_EQ(err.rfind("Error: bad format for -geom. use WxHxBpp, or WxH. Example: 800x600x16", 0), 0u)
            << geom;
    }
}

// In a window the mode takes the desktop depth, or 16 when the desktop reports 0. Full screen
// opens at 16 even though 32 is asked for.
TEST(RuntimeVideo, DepthIsTheDesktopsInAWindowAndSixteenInFullScreen)
{
    harness_session h;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    int desktop = video_desktop_depth();
    video_mode out = {};
    zeb_full_screen = 0;
    video_set_mode({800, 600, 32, 0}, &out);
    EXPECT_EQ(out.depth, desktop ? desktop : 16);
    EXPECT_EQ(video_desktop_depth(), desktop);  // read once
    zeb_full_screen = 1;
    video_set_mode({800, 600, 32, 0}, &out);
    EXPECT_EQ(out.depth, 16);
}

// Opening the media sets a mode, and setting a mode puts the activation guard 10000 after the
// frame time: 2500 gives 12500.
TEST(RuntimeVideo, ModeSettingStartsTheActivationGuard)
{
    harness_session h;
    frame_clock.time = 2500;
    ASSERT_EQ(harness_open_media(), 1);
    EXPECT_EQ(ignore_activation_until, 12500u);
}

TEST(RuntimeVideo, ChangeToTheCurrentModeDoesNothing)
{
    harness_session h;
    ASSERT_EQ(harness_open_media(), 1);
    SDL_Surface *before = SDL_GetVideoSurface();
    frame_clock.time = 5000;
    // The guard from opening stands at 10000. A mode set at time 5000 would have moved it to
    // 15000, so the unchanged guard and surface show that nothing was done.
    video_change(800, 600, 0, 0);
    EXPECT_EQ(ignore_activation_until, 10000u);  // no new mode
    EXPECT_EQ(SDL_GetVideoSurface(), before);
    // A different size does set a new mode, with a new surface.
    video_change(640, 480, 0, 0);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 640);
    EXPECT_EQ(drects.cells[1].rect.x, 80.0f);  // grid rebuilt for 640 wide
}

TEST(RuntimeVideo, ChangeReloadsLoadedImagesForTheNewMode)
{
    harness_session h;
    ASSERT_EQ(harness_open_media(), 1);
    // mkstemp creates a uniquely named file by filling in the X's; the descriptor is closed
    // because SDL_SaveBMP writes by path.
    char path[] = "/tmp/zeb-video-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // A 50x20 picture in 32-bit RGB with no alpha mask, written as BMP for the surface loader.
    SDL_Surface *bmp = SDL_CreateRGBSurface(SDL_SWSURFACE, 50, 20, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_EQ(SDL_SaveBMP(bmp, path), 0);
    SDL_FreeSurface(bmp);
    // Two entries for one file: only loaded is actually loaded, and idle has no pixels before the
    // change.
    SurfaceEntry *loaded = ADD_SURFACE(path, 0, 1, 1);
    SurfaceEntry *idle = ADD_SURFACE(path, 0, 2, 2);
    surface_load(loaded, nullptr);
    ASSERT_NE(loaded->pixels, nullptr);
    EXPECT_EQ(loaded->pixels->w, 50);
    video_change(1024, 768, 0, 0);
    // Prepared again when first used (or while the loop waits).
    EXPECT_EQ(loaded->pending, SURFACE_ON_IDLE);
    EXPECT_EQ(idle->pending, 0);
    // surface_ready builds the queued entry at once, scaled for the new mode and converted to the
    // screen's pixel depth; the idle entry is neither built nor ready.
    ASSERT_EQ(surface_ready(loaded), 1);
    EXPECT_EQ(loaded->pixels->w, 64);  // 50 x 1.28
    EXPECT_EQ(loaded->pixels->format->BitsPerPixel, SDL_GetVideoSurface()->format->BitsPerPixel);
    EXPECT_EQ(idle->pixels, nullptr);
    EXPECT_EQ(surface_ready(idle), 0);
    EXPECT_FLOAT_EQ(video_scale.x, 1.28f);
    // The loop's spare time prepares what was not drawn.
    video_change(800, 600, 0, 0);
    EXPECT_EQ(loaded->pixels, nullptr);
    EXPECT_EQ(surface_load_pending(1000), 0u);
    ASSERT_NE(loaded->pixels, nullptr);
    EXPECT_EQ(loaded->pixels->w, 50);
    // The registry is reset before the file is removed, so no entry is left naming it.
    surface_registry_reset();
    std::remove(path);
}

// A missing icon file gives one line on stderr naming the path and the system error, and
// set_window_icon still returns 0, so start-up continues.
TEST(RuntimeVideo, MissingIconIsReportedAndStartUpGoesOn)
{
    harness_session h;
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_window_icon("img/icon.png", 102), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Could not load winblows icon file 'img/icon.png': error 2: No such file or directory\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_window_icon(nullptr, 102), 0);  // no icon named: nothing to say
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---------------------------------------------------------------------------
// Dirty rectangles (800x600, 8x8 grid: cells of 100x75)

DrawItem fill(float x, float y, float w, float h, uint32_t colour = 0xff0000ff)
{
    // An opaque filled rectangle. Every other field is zeroed, so its flags start without
    // DRAW_SKIP.
    DrawItem d = {};
    d.kind = DRAW_FILL;
    d.rect = {x, y, w, h};
    d.colour = colour;
    d.alpha = 1.0f;
    return d;
}

using frame = std::vector<DrawItem>;

// Runs one frame of the dirty-rectangle grid: the items are copied into a list, then
// drect_begin_frame, drect_collect and drect_finish run in that order, and the rectangles finish
// produced are returned. The grid in drects keeps the previous frame, so a second call is compared
// against the first. Every item passed here lies inside a cell, so none may come back marked
// DRAW_SKIP.
std::vector<SDL_Rect> run_frame(const frame &items)
{
    zeb_array list = {0, 0, 16, nullptr};
    for (const DrawItem &d : items) array_push_copy(&list, &d, sizeof d);
    zeb_array out = {0, 0, 16, nullptr};
    drect_begin_frame();
    drect_collect(&list);
    drect_finish(&out);
    std::vector<SDL_Rect> rects;
    for (uint32_t i = 0; i < out.count; i++) rects.push_back(*array_item<SDL_Rect>(&out, i));
    for (uint32_t i = 0; i < list.count; i++)
        EXPECT_EQ(array_item<DrawItem>(&list, i)->flags & DRAW_SKIP, 0u) << "item " << i;
    array_free_storage(&list);
    array_free_storage(&out);
    return rects;
}

// Expected rectangles in whole pixels, compared field by field with the SDL_Rect results.
struct rect {
    int x, y, w, h;
};

// Each changed cell becomes part of a horizontal run, and runs of the same span in neighbouring
// rows merge. Moving from x 10 to 110 changes cells 0 and 1, giving one 200x75 run. An item
// spanning x 50 to 150 and y 10 to 110 gives two runs over columns 0 and 1, merged into 200x150. A
// two-cell run over a one-cell run stays as two rectangles. An item exactly filling cell (1, 1)
// marks no neighbour, and a removed item marks its old cell.
TEST(RuntimeDrects, ChangedCellsGiveRunsAndMergedRectangles)
{
    struct {
        const char *name;
        frame first, second;
        std::vector<rect> want;  // from the second frame
    } cases[] = {
        {"identical frames", {fill(10, 10, 20, 20)}, {fill(10, 10, 20, 20)}, {}},
        {"item moves to the right neighbour", {fill(10, 10, 20, 20)}, {fill(110, 10, 20, 20)},
         {{0, 0, 200, 75}}},
        {"two stacked cells", {fill(10, 10, 20, 20), fill(10, 85, 20, 20)},
         {fill(10, 10, 20, 20, 0x00ff00ff), fill(10, 85, 20, 20, 0x00ff00ff)}, {{0, 0, 100, 150}}},
        {"two apart in one row", {}, {fill(10, 10, 20, 20), fill(310, 10, 20, 20)},
         {{0, 0, 100, 75}, {300, 0, 100, 75}}},
        {"touching edges only", {}, {fill(100, 75, 100, 75)}, {{100, 75, 100, 75}}},
        {"a run over a different run is not merged", {}, {fill(10, 10, 150, 20), fill(10, 85, 20, 20)},
         {{0, 0, 200, 75}, {0, 75, 100, 75}}},
        {"runs of the same span merge", {}, {fill(50, 10, 100, 100)}, {{0, 0, 200, 150}}},
        {"item removed", {fill(710, 535, 20, 20)}, {}, {{700, 525, 100, 75}}},
    };
    for (const auto &c : cases) {
        harness_session h;
        drect_init(8, 8, 800, 600);
        run_frame(c.first);
        std::vector<SDL_Rect> got = run_frame(c.second);
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].x, c.want[i].x) << c.name;
            EXPECT_EQ(got[i].y, c.want[i].y) << c.name;
            EXPECT_EQ(got[i].w, c.want[i].w) << c.name;
            EXPECT_EQ(got[i].h, c.want[i].h) << c.name;
        }
    }
}

// Inside the changed cells, repaint rectangles cover the old and new pixel bounds widened by 2
// pixels and cut at cell edges. Moving 10..30 to 11..31 gives x 8..33 and y 8..32, that is 8, 8,
// 25, 24. Spanning 90..112 across the edge at 100 gives 88..100 and 100..114. A move within the
// same pixels dirties the cell with nothing to repaint. Crossing a rounding edge within the
// tolerance repaints without a dirty cell.
TEST(RuntimeDrects, RepaintRectanglesCoverThePixelsThatChange)
{
    struct {
        const char *name;
        frame first, second;
        size_t want_dirty;
        std::vector<rect> want;  // repaint rectangles of the second frame
    } cases[] = {
        {"identical frames", {fill(10, 10, 20, 20)}, {fill(10, 10, 20, 20)}, 0, {}},
        {"moved within the same pixels", {fill(10.1f, 10, 20, 20)}, {fill(10.3f, 10, 20, 20)}, 1, {}},
        {"moved a pixel: old and new bounds with a margin", {fill(10, 10, 20, 20)}, {fill(11, 10, 20, 20)}, 1,
         {{8, 8, 25, 24}}},
        {"across a rounding edge within the dirty test's tolerance", {fill(10.4998f, 10, 20, 20)},
         {fill(10.5003f, 10, 20, 20)}, 0, {{8, 8, 25, 24}}},
        {"over two cells: cut at the cell edge", {fill(90, 10, 20, 20)}, {fill(92, 10, 20, 20)}, 1,
         {{88, 8, 12, 24}, {100, 8, 14, 24}}},
        {"item removed: the whole cell", {fill(710, 535, 20, 20)}, {}, 1, {{700, 525, 100, 75}}},
        {"other colour", {fill(10, 10, 20, 20)}, {fill(10, 10, 20, 20, 0x00ff00ff)}, 1, {{8, 8, 24, 24}}},
    };
    for (const auto &c : cases) {
        harness_session h;
        drect_init(8, 8, 800, 600);
        run_frame(c.first);
        // want_dirty counts the rectangles that drect_finish returned for the second frame.
        EXPECT_EQ(run_frame(c.second).size(), c.want_dirty) << c.name;
        zeb_array out = {0, 0, 16, nullptr};
        drect_repaint_rects(&out);
        ASSERT_EQ(out.count, c.want.size()) << c.name;
        for (uint32_t i = 0; i < out.count; i++) {
            const SDL_Rect *got = array_item<SDL_Rect>(&out, i);
            EXPECT_EQ(got->x, c.want[i].x) << c.name;
            EXPECT_EQ(got->y, c.want[i].y) << c.name;
            EXPECT_EQ(got->w, c.want[i].w) << c.name;
            EXPECT_EQ(got->h, c.want[i].h) << c.name;
        }
        array_free_storage(&out);
    }
}

// run_frame is not used here because it fails on any skipped item. The item at x 798.5 lies past
// the last cell, keeps DRAW_SKIP and adds no rectangle; the item inside gives the single
// rectangle.
TEST(RuntimeDrects, ItemsOutsideEveryCellStaySkipped)
{
    harness_session h;
    drect_init(3, 3, 800, 600);  // cells of 266x200; columns 798-799 belong to none
    zeb_array list = {0, 0, 16, nullptr};
    DrawItem outside = fill(798.5f, 10, 1, 1), inside = fill(10, 10, 1, 1);
    array_push_copy(&list, &outside, sizeof outside);
    array_push_copy(&list, &inside, sizeof inside);
    zeb_array out = {0, 0, 16, nullptr};
    drect_begin_frame();
    drect_collect(&list);
    drect_finish(&out);
    EXPECT_EQ(array_item<DrawItem>(&list, 0)->flags & DRAW_SKIP, DRAW_SKIP);
    EXPECT_EQ(array_item<DrawItem>(&list, 1)->flags & DRAW_SKIP, 0u);
    EXPECT_EQ(out.count, 1u);
    array_free_storage(&list);
    array_free_storage(&out);
}

// Besides the fallbacks in the rows, the grid of one column per pixel shows the rectangle shape:
// an item from x 10 to 11.5 touches columns 10 and 11 and gives a rectangle 2 wide and as tall as
// its 200-pixel row.
TEST(RuntimeDrects, DegenerateGridsStillWork)
{
    struct {
        int columns, rows;
        int want_columns, want_rows;
        SDL_Rect want;  // the rectangle of an item at (10, 10)
    } cases[] = {
        {0, -2, 1, 1, {0, 0, 800, 600}},          // "-U 0 -2": one cell
        {100000, 3, 800, 3, {10, 0, 2, 200}},     // at most one column per pixel
    };
    for (const auto &c : cases) {
        harness_session h;
        drect_init(c.columns, c.rows, 800, 600);
        EXPECT_EQ(drects.columns, c.want_columns);
        EXPECT_EQ(drects.rows, c.want_rows);
        std::vector<SDL_Rect> got = run_frame({fill(10, 10, 1.5f, 5)});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].x, c.want.x);
        EXPECT_EQ(got[0].y, c.want.y);
        EXPECT_EQ(got[0].w, c.want.w);
        EXPECT_EQ(got[0].h, c.want.h);
    }
}

}  // namespace

namespace {

// With DISPLAY unset, only the environment decides. ZEB_SCALE wins over GDK_SCALE, which wins over
// QT_SCALE_FACTOR. An unreadable ZEB_SCALE passes to the next variable. The result is 1 when
// nothing is set, or when ZEB_SCALE is 0.5 and nothing else is set.
TEST(RuntimeVideo, DesktopScaleFromTheEnvironment)
{
    struct {
        const char *zeb, *gdk, *qt;
        float scale;
    } cases[] = {
        {"2", nullptr, nullptr, 2.0f},        {nullptr, "2", nullptr, 2.0f},  {nullptr, nullptr, "1.5", 1.5f},
        {"1.25", "2", nullptr, 1.25f},        {"0.5", nullptr, nullptr, 1.0f}, {"abc", "3", nullptr, 3.0f},
        {nullptr, nullptr, nullptr, 1.0f},
    };
    const char *display = std::getenv("DISPLAY");
    std::string kept = display ? display : "";
    unsetenv("DISPLAY");  // no X resources to read
    for (const auto &c : cases) {
        // All three variables are set or unset for every row, so a value from an earlier row never
        // leaks into the next.
        for (auto [name, value] : {std::pair{"ZEB_SCALE", c.zeb}, {"GDK_SCALE", c.gdk}, {"QT_SCALE_FACTOR", c.qt}}) {
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        EXPECT_FLOAT_EQ(video_read_desktop_scale(), c.scale)
            << (c.zeb ? c.zeb : "-") << " " << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-");
    }
    // The variables are cleared and DISPLAY is restored if it was set, so later tests see the
    // environment as it was.
    for (const char *name : {"ZEB_SCALE", "GDK_SCALE", "QT_SCALE_FACTOR"}) unsetenv(name);
    if (display) setenv("DISPLAY", kept.c_str(), 1);
}

TEST(RuntimeVideo, FirstModeWithoutAKnownDesktop)
{
    // SDL's dummy driver knows no desktop size: the first mode is what was
    // asked for, in a window or full screen.
    harness_session h;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    video_reset_desktop_depth();
    for (int full : {0, 1}) {
        zeb_full_screen = full;
        zeb_requested_mode = {1024, 768, 0, 0};
        video_mode m = video_first_mode();
        EXPECT_EQ(m.width, 1024) << full;
        EXPECT_EQ(m.height, 768) << full;
    }
    zeb_full_screen = 0;
    zeb_remembered_window = {1280, 720, 0, 0};
    video_mode m = video_first_mode();
    EXPECT_EQ(m.width, 1280);  // a remembered window size wins over the request
    EXPECT_EQ(m.height, 720);
    zeb_geom_given = 1;  // ... unless "-geom" gave it
    m = video_first_mode();
    EXPECT_EQ(m.width, 1024);
    // The remembered size is cleared again so that later tests start without one.
    zeb_remembered_window = {0, 0, 0, 0};
}

}  // namespace
