// Glyph outlines: the file read back and refused when damaged, the outlines
// of the built archive drawing the glyph tool's own images at 1 and 2, and
// glyph images loaded at other scales drawn from them at the exact size.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include "built_wad.h"
#include "draw_helpers.h"
#include "zeb_glyph_outline.h"
#include "zeb_surface.h"
#include "zeb_wad.h"
#include "zeb_xsdl.h"

using namespace draw_helpers;

namespace {

// Builds a path header element; length counts the header plus the points that follow it, so a
// move-to or line-to has 2, a curve-to 4 and a close-path 1.
cairo_path_data_t head(cairo_path_data_type_t type, int length)
{
    cairo_path_data_t d;
    d.header.type = type;
    d.header.length = length;
    return d;
}

cairo_path_data_t point(double x, double y)
{
    cairo_path_data_t d;
    d.point.x = x;
    d.point.y = y;
    return d;
}

// The set has a 10 by 12 cell and two glyphs. 'A' is one closed contour of nine path elements
// (move, line, curve, close), which puts the curve header at index 4 and point (9, 10) at index 7.
// '!' has an empty path, so the file must also carry a glyph with no outline.
GlyphOutlineSet small_set(void)
{
    GlyphOutlineSet set;
    set.cell_w = 10;
    set.cell_h = 12;
    set.style.kind = GLYPH_GOLD;
    set.style.size = 9;
    set.style.base_y = 8.5;
    set.style.top = {1, 0.9, 0.5, 1};
    set.style.shadow = {0, 0, 0, 0.6};
    GlyphOutline a;
    a.code = 'A';
    a.path = {head(CAIRO_PATH_MOVE_TO, 2), point(1, 10),  head(CAIRO_PATH_LINE_TO, 2),  point(5, 1.25),
              head(CAIRO_PATH_CURVE_TO, 4), point(6, 2), point(8, 6), point(9, 10), head(CAIRO_PATH_CLOSE_PATH, 1)};
    GlyphOutline space;
    space.code = '!';
    set.glyphs = {a, space};
    return set;
}

// Turning the bytes into text lets EXPECT_EQ compare whole buffers and print both when they
// differ.
std::string bytes_text(const std::vector<uint8_t> &b)
{
    return std::string(b.begin(), b.end());
}

TEST(GlyphOutline, TheFileReadsBackAndDamageIsRefused)
{
    GlyphOutlineSet set = small_set();
    std::vector<uint8_t> bytes;
    glyph_outline_encode(set, bytes);
    GlyphOutlineSet back;
    // Decode returns 1 when it accepts the bytes and 0 when it refuses them.
    ASSERT_EQ(glyph_outline_decode(bytes.data(), bytes.size(), back), 1);
    EXPECT_EQ(back.cell_w, 10u);
    EXPECT_EQ(back.cell_h, 12u);
    EXPECT_EQ(back.style.kind, GLYPH_GOLD);
    EXPECT_DOUBLE_EQ(back.style.base_y, 8.5);
    // The colour is checked only to within 1e-6, so the stored channel need not reproduce the
    // double exactly.
    EXPECT_NEAR(back.style.top.g, 0.9, 1e-6);
    ASSERT_EQ(back.glyphs.size(), 2u);
    EXPECT_EQ(back.glyphs[0].code, uint32_t('A'));
    ASSERT_EQ(back.glyphs[0].path.size(), set.glyphs[0].path.size());
    EXPECT_EQ(back.glyphs[0].path[4].header.type, CAIRO_PATH_CURVE_TO);
    EXPECT_DOUBLE_EQ(back.glyphs[0].path[7].point.x, 9);
    EXPECT_TRUE(back.glyphs[1].path.empty());
    std::vector<uint8_t> again;
    glyph_outline_encode(back, again);
    // Re-encoding what was read must give the same bytes, so no field is lost or changed on the
    // way through.
    EXPECT_EQ(bytes_text(again), bytes_text(bytes));

    // Every cut of the file is refused.
    for (size_t n = 0; n < bytes.size(); n++)
        EXPECT_EQ(glyph_outline_decode(bytes.data(), n, back), 0) << "cut at " << n;
    // After the last refused cut, back holds no glyphs: a refusal does not leave the earlier good
    // decode behind.
    EXPECT_TRUE(back.glyphs.empty());

    // Copies the good file and overwrites bytes from offset at; put must lie within the file,
    // because b is indexed, not grown.
    auto with = [&](size_t at, std::vector<uint8_t> put) {
        std::vector<uint8_t> b = bytes;
        for (size_t i = 0; i < put.size(); i++) b[at + i] = put[i];
        return b;
    };
    // Offsets: magic 0, cell 4 and 8, style 12, size 16, baseline 20,
    // colours 24..135, count 136, first glyph's code 140, elements 144,
    // first element's kind 148 and x 149.
    struct {
        const char *what;
        std::vector<uint8_t> b;
    } damaged[] = {
        {"another magic", with(0, {'Z', 'G', 'O', '2'})},
        {"an empty cell", with(4, {0, 0, 0, 0})},
        {"a cell over 512 units", with(8, {1, 2, 0, 0})},
        {"an unknown style", with(12, {3, 0, 0, 0})},
        {"a font size that is not a number", with(16, {0, 0, 0xc0, 0x7f})},
        {"more than 256 glyphs", with(136, {1, 1, 0, 0})},
        {"more elements than the file holds", with(144, {0, 0, 1, 0})},
        {"an unknown element", with(148, {4})},
        {"an infinite coordinate", with(149, {0, 0, 0x80, 0x7f})},
        {"a byte after the last glyph", [&] {
             // One zero byte past the end: the decoder must also refuse trailing data, not only
             // missing data.
             std::vector<uint8_t> b = bytes;
             b.push_back(0);
             return b;
         }()},
    };
    // Each variant differs from the good file in one field only, so a pass shows that that field
    // alone is checked; d.what names the failing case.
    for (const auto &d : damaged) EXPECT_EQ(glyph_outline_decode(d.b.data(), d.b.size(), back), 0) << d.what;
}

// SetUp returns early on a fatal failure of the archive setup before touching video. Both SetUp
// and TearDown reset the surface registry and video, so each test starts from a fresh registry.
class ArchiveGlyphs : public BuiltWadSuite<testing::Test> {
protected:
    void SetUp() override
    {
        BuiltWadSuite::SetUp();
        if (HasFatalFailure()) return;
        ensure_video();
        surface_registry_reset();
        surface_defer_loads = false;
    }
    void TearDown() override
    {
        surface_registry_reset();
        ensure_video();
    }

    // Returns null when the entry is missing or does not decode; passing 1 to IMG_Load_RW closes
    // the stream. Resampling to the same size only converts the pixels, and the caller frees the
    // result.
    static SDL_Surface *image(const std::string &name)
    {
        zeb_wad_entry *e = wad_find(wad, name.c_str());
        if (!e) return nullptr;
        SDL_Surface *s = IMG_Load_RW(wad_stream(e), 1);
        if (!s) return nullptr;
        SDL_Surface *rgba = xsdl_resample(s, s->w, s->h);  // as bytes R, G, B, A
        SDL_FreeSurface(s);
        return rgba;
    }

    // Reads the whole fonts/<folder>.glyphs entry. Neither the read count nor the decode result is
    // checked; callers catch a missing or bad file by its glyph count.
    static GlyphOutlineSet outlines(const std::string &folder)
    {
        GlyphOutlineSet set;
        zeb_wad_entry *e = wad_find(wad, ("fonts/" + folder + ".glyphs").c_str());
        if (!e) return set;
        std::vector<uint8_t> bytes(e->size);
        SDL_RWops *s = wad_stream(e);
        SDL_RWread(s, bytes.data(), 1, int(bytes.size()));
        SDL_RWclose(s);
        glyph_outline_decode(bytes.data(), bytes.size(), set);
        return set;
    }
};

// Largest difference of premultiplied channels between a cairo drawing and
// an image, and the share of the ink's alpha they differ by.
struct Difference {
    // Largest absolute difference of any one channel at any pixel, on a 0..255 scale.
    int largest = 0;
    // Summed alpha difference divided by the image's summed alpha.
    double share = 0;
};

// Walks the image's size, so drawn must be at least as large. Cairo pixels are read as native
// 32-bit words, alpha in the top byte and colour already premultiplied. The image's straight RGBA
// is premultiplied with truncating integer division, e.g. r 200 at a 128 gives 25600 / 255 = 100.
Difference compare(cairo_surface_t *drawn, SDL_Surface *img)
{
    Difference d;
    const unsigned char *data = cairo_image_surface_get_data(drawn);
    int stride = cairo_image_surface_get_stride(drawn);
    double diff = 0, ink = 0;
    for (int y = 0; y < img->h; y++)
        for (int x = 0; x < img->w; x++) {
            uint32_t p = reinterpret_cast<const uint32_t *>(data + y * stride)[x];
            XsdlPixel q = pixel_get(img, x, y);
            int want[4] = {q.r * q.a / 255, q.g * q.a / 255, q.b * q.a / 255, q.a};
            int got[4] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
            for (int c = 0; c < 4; c++) d.largest = std::max(d.largest, std::abs(want[c] - got[c]));
            diff += std::abs(want[3] - got[3]);
            ink += q.a;
        }
    // An image with no ink gets share 1, which fails every share limit below.
    d.share = ink > 0 ? diff / ink : 1;
    return d;
}

TEST_F(ArchiveGlyphs, TheOutlinesDrawTheToolsImagesAtBothSets)
{
    struct {
        const char *folder;
        char ch;
    } cases[] = {{"heading", 'A'}, {"heading", 'g'}, {"button", 'Q'}, {"body", 'w'}, {"light", '?'}, {"table-mark", '7'}};
    for (const auto &c : cases) {
        GlyphOutlineSet set = outlines(c.folder);
        ASSERT_GT(set.glyphs.size(), 90u) << c.folder;
        char hex[3];
        // The image file is named by the character's code in two lowercase hex digits, e.g. 'A'
        // gives 41.png.
        snprintf(hex, sizeof hex, "%02x", c.ch);
        for (int k : {1, 2}) {
            std::string name = std::string(k == 2 ? "2x/" : "") + "img/fonts/" + c.folder + "/" + hex + ".png";
            SDL_Surface *img = image(name);
            ASSERT_NE(img, nullptr) << name;
            // Only the width is tied to the cell; the outline is then rastered at the image's own
            // width and height, so both sizes match pixel for pixel.
            ASSERT_EQ(img->w, int(set.cell_w) * k) << name;
            cairo_surface_t *drawn = glyph_outline_raster(set, uint32_t(c.ch), img->w, img->h);
            ASSERT_NE(drawn, nullptr) << name;
            Difference d = compare(drawn, img);
            // The outlines are those of the design size, in single
            // precision: at 1 a few levels at some edge pixels; the 2x
            // images were outlined by FreeType at twice the font size, which
            // moves edges by a hundredth of a pixel or so.
            EXPECT_LE(d.largest, k == 1 ? 8 : 24) << name;
            EXPECT_LT(d.share, k == 1 ? 0.01 : 0.03) << name;
            cairo_surface_destroy(drawn);
            SDL_FreeSurface(img);
        }
    }
}

// Each case gives a screen size and a pre-scale, the art set the load must choose, and the scale
// at which the glyph image must come out.
TEST_F(ArchiveGlyphs, GlyphImagesAreDrawnAtTheScaleShown)
{
    struct {
        int screen_w, screen_h;
        float pre_scale;
        uint8_t set;
        double scale;
    } cases[] = {
        {800, 600, 1, 1, 1},                     // the design-size image as drawn
        {1600, 1200, 1, 2, 2},                   // the 2x image as drawn
        {1920, 1080, 1, SURFACE_SET_EXACT, 1.8},  // drawn at 1.8
        {1280, 720, 1, SURFACE_SET_EXACT, 1.2},
        {800, 600, 1.5f, SURFACE_SET_EXACT, 1.5},  // a pre-scale counts
    };
    // The heading outlines are read once; their cell size is the reference for every case.
    GlyphOutlineSet set = outlines("heading");
    for (const auto &c : cases) {
        ensure_video(c.screen_w, c.screen_h);
        // Resetting after each change of screen makes the entry load afresh at the new size.
        surface_registry_reset();
        SurfaceEntry *e = ADD_SURFACE("img/fonts/heading/41.png", 0, c.pre_scale, c.pre_scale);
        ASSERT_EQ(surface_load(e, wad), 1);
        std::string what = std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h);
        EXPECT_EQ(e->art_set, c.set) << what;
        // The size is the cell times the scale, rounded with lround. For example, a cell 25 wide
        // at 1.5 gives 37.5, which rounds away from zero to 38.
        EXPECT_EQ(e->pixels->w, int(std::lround(set.cell_w * c.scale))) << what;
        EXPECT_EQ(e->pixels->h, int(std::lround(set.cell_h * c.scale))) << what;
        // Any other image is resampled as before.
        SurfaceEntry *other = ADD_SURFACE("img/castle/flags-0.png", 0, c.pre_scale, c.pre_scale);
        // The flags image is checked only when the archive holds it.
        if (wad_find(wad, other->file)) {
            ASSERT_EQ(surface_load(other, wad), 1);
            EXPECT_NE(other->art_set, SURFACE_SET_EXACT) << what;
        }
    }
}

}  // namespace
