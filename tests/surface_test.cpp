// The image registry: variant keys and the cache, loading from the archive
// and the file system, preparation (display format, pre-rotation, pre-scale,
// window scale, grey), the mode-change reload and the display-movie steps.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "zeb_draw.h"
#include "zeb_movie.h"
#include "zeb_surface.h"
#include "test_wad.h"
#include "zeb_wad.h"

using namespace draw_helpers;

namespace {

using Files = WadFiles;

zeb_wad *make_wad(const WadFiles &files)
{
    return test_wad_open(files);
}

void drop_wad(zeb_wad *wad)
{
    test_wad_drop(wad);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Surface : public testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        ensure_video();
        surface_registry_reset();
        grayscale_mode = false;
        surface_defer_loads = false;  // the game's setting, left by other tests
        char tmpl[] = "/tmp/surface_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }

    void TearDown() override
    {
        surface_registry_reset();
        grayscale_mode = false;
        ensure_video();
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // BMP bytes of a w by h image whose pixel (x, y) is given by fn.
    template <typename F>
    std::string image_bytes(int w, int h, F fn)
    {
        SDL_Surface *s = rgb_surface(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixel_put(s, x, y, fn(x, y));
        std::string path = dir + "/tmp.bmp";
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
        std::string bytes = read_file(path);
        std::remove(path.c_str());
        return bytes;
    }

    std::string solid(int w, int h, XsdlPixel p)
    {
        return image_bytes(w, h, [p](int, int) { return p; });
    }

    std::string checker(int w, int h)
    {
        return image_bytes(w, h, [](int x, int y) {
            uint8_t v = (x + y) % 2 ? 255 : 0;
            return XsdlPixel{v, v, v, 255};
        });
    }

    std::string write(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// True when some pixel is neither black nor white (the image was smoothed).
bool has_greys(SDL_Surface *s)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            uint8_t r = pixel_get(s, x, y).r;
            if (r != 0 && r != 255) return true;
        }
    return false;
}

}  // namespace

TEST_F(Surface, VariantKeys)
{
    struct Case {
        const char *file;
        float rotation, sx, sy;
        const char *key;
    } cases[] = {
        {"img/a.png", 0, 1, 1, "img/a.png&0.0000&1.0000&1.0000"},
        {"b", 45.5f, 2, 0.5f, "b&45.5000&2.0000&0.5000"},
        {"c", -90, 1, 1, "c&-90.0000&1.0000&1.0000"},
        {"d", 1e30f, 1, 1, "d&1000000015047466219876688855040.0000&1.0000&1.0000"},
    };
    for (const Case &c : cases) {
        char *key = surface_variant_key(c.file, c.rotation, c.sx, c.sy);
        EXPECT_STREQ(key, c.key);
        zeb_free(key);
    }
}

TEST_F(Surface, RegistrationAndLookup)
{
    SurfaceEntry *a = ADD_SURFACE("img/a.png", 0, 1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->file, "img/a.png");
    EXPECT_EQ(a->surface_alpha, 255);
    EXPECT_FALSE(a->keep_alpha_channel);
    EXPECT_FALSE(a->use_surface_alpha);
    EXPECT_EQ(a->pixels, nullptr);
    SurfaceEntry *big = ADD_SURFACE("img/a.png", 0, 2, 2);
    EXPECT_NE(big, a);
    ASSERT_EQ(surface_count(), 2u);
    EXPECT_EQ(surface_at(0), a);
    EXPECT_EQ(surface_at(1), big);
    EXPECT_EQ(surface_at(2), nullptr);

    struct Find {
        const char *file;
        float rotation, sx, sy;
        SurfaceEntry *expected;
    } finds[] = {
        {"img/a.png", 0, 1, 1, a},
        {"img/a.png", 0.0004f, 1, 1, a},
        {"img/a.png", 0, 1.0009f, 0.9991f, a},
        {"img/a.png", 0.002f, 1, 1, nullptr},
        {"img/a.png", 0, 2, 2, big},
        {"img/A.png", 0, 1, 1, nullptr},
        {"img/a.pn", 0, 1, 1, nullptr},
    };
    for (const Find &f : finds)
        EXPECT_EQ(surface_find(f.file, f.rotation, f.sx, f.sy), f.expected) << f.file << " " << f.rotation;

    struct Dup {
        float rotation, sx, sy;
    } dups[] = {{0, 1, 1}, {0.0005f, 1, 1}, {0, 2.0005f, 2}};
    for (const Dup &d : dups) {
        std::string report = fatal_report([&] { ADD_SURFACE("img/a.png", d.rotation, d.sx, d.sy); });
        EXPECT_NE(report.find("Error: ADD_SURFACE name \"img/a.png\" already added."), std::string::npos)
            << d.rotation << ": " << report;
    }
    EXPECT_EQ(surface_count(), 2u);
}

TEST_F(Surface, NearVariantIsCachedUnderItsOwnKey)
{
    SurfaceEntry *a = ADD_SURFACE("img/a.png", 0, 1, 1);
    ASSERT_EQ(surface_find("img/a.png", 0.0004f, 1, 1), a);
    // Once cached, the key finds the entry without comparing it again.
    a->rotation = 30;
    EXPECT_EQ(surface_find("img/a.png", 0.0004f, 1, 1), a);
    EXPECT_EQ(surface_find("img/a.png", 0.0003f, 1, 1), nullptr);
}

TEST_F(Surface, LoadsFromTheArchiveThenTheFileSystem)
{
    std::string on_disk = write("disk.bmp", solid(2, 3, {0, 0, 255, 255}));
    zeb_wad *wad = make_wad({{"img/red.bmp", solid(3, 2, {255, 0, 0, 255})}, {"img/other", "x"}});
    struct Case {
        const char *what;
        std::string file;
        bool with_archive;
        int w, h;
        XsdlPixel pixel;
    } cases[] = {
        {"from the archive", "img/red.bmp", true, 3, 2, {255, 0, 0, 255}},
        {"not in the archive: from disk", on_disk, true, 2, 3, {0, 0, 255, 255}},
        {"no archive: from disk", on_disk + "", false, 2, 3, {0, 0, 255, 255}},
    };
    float rotation = 0;
    for (const Case &c : cases) {
        // Each case registers its own variant (rotations 0, 360, 720 keep
        // the size of the image).
        SurfaceEntry *e = ADD_SURFACE(c.file.c_str(), rotation, 1, 1);
        rotation += 1000;
        e->rotation = 0;
        EXPECT_EQ(surface_load(e, c.with_archive ? wad : nullptr), 1) << c.what;
        ASSERT_NE(e->pixels, nullptr) << c.what;
        EXPECT_EQ(e->pixels->w, c.w) << c.what;
        EXPECT_EQ(e->pixels->h, c.h) << c.what;
        EXPECT_EQ(e->pixels->format->BitsPerPixel, SDL_GetVideoSurface()->format->BitsPerPixel) << c.what;
        XsdlPixel p = pixel_get(e->pixels, 1, 1);
        p.a = 255;
        EXPECT_EQ(show(p), show(c.pixel)) << c.what;
        zeb_frect size = surface_size(e);
        EXPECT_EQ((std::vector<float>{size.x, size.y, size.w, size.h}),
                  (std::vector<float>{0, 0, float(c.w), float(c.h)}));
        // Loading again keeps the pixels.
        SDL_Surface *before = e->pixels;
        surface_load(e, wad);
        EXPECT_EQ(e->pixels, before) << c.what;
        surface_unload(e);
        EXPECT_EQ(e->pixels, nullptr);
        size = surface_size(e);
        EXPECT_EQ(size.w + size.h, 0.0f);
    }
    EXPECT_EQ(surface_size(nullptr).w, 0.0f);
    drop_wad(wad);
}

TEST_F(Surface, LoadFailuresAreFatal)
{
    std::string garbage_path = write("garbage.png", "not an image at all");
    zeb_wad *wad = make_wad({{"img/bad.png", "\x89PNG but broken"}});
    struct Case {
        std::string file;
        bool with_archive;
        std::string message;
    } cases[] = {
        {"img/none.png", true, "Error: Surface file \"img/none.png\" not found on file system either! Aborting."},
        {"img/none.png", false, "Error: Surface file \"img/none.png\" not found on file system either! Aborting."},
        {"img/bad.png", true, "Error: Failed to read image data for \"img/bad.png\". "},
        {garbage_path, false, "Error: Failed to read image data for \"" + garbage_path + "\". "},
    };
    for (const Case &c : cases) {
        SurfaceEntry *e = surface_find(c.file.c_str(), 0, 1, 1);
        if (!e) e = ADD_SURFACE(c.file.c_str(), 0, 1, 1);
        std::string report = fatal_report([&] { surface_load(e, c.with_archive ? wad : nullptr); });
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        EXPECT_EQ(e->pixels, nullptr);
    }
    drop_wad(wad);
}

TEST_F(Surface, PreparedSizesAndSmoothing)
{
    zeb_wad *wad = make_wad({{"img/check.bmp", checker(10, 20)}});
    struct Case {
        const char *what;
        int screen_w, screen_h;
        float rotation, sx, sy;
        int w, h;
        bool smoothed;
    } cases[] = {
        {"800x600, no transform: converted only", 800, 600, 0, 1, 1, 10, 20, false},
        {"1024x768: resampled by 1.28 with smoothing", 1024, 768, 0, 1, 1, 13, 26, true},
        {"pre-scale", 800, 600, 0, 2, 0.5f, 20, 10, true},
        {"pre-scale and window scale", 1600, 1200, 0, 0.5f, 0.5f, 10, 20, false},
        {"a quarter turn is not smoothed", 800, 600, 90, 1, 1, 20, 12, false},  // rotozoom rounds the box up
        {"45 degrees is smoothed", 800, 600, 45, 1, 1, 22, 22, true},
    };
    for (const Case &c : cases) {
        ensure_video(c.screen_w, c.screen_h);
        SurfaceEntry *e = surface_find("img/check.bmp", c.rotation, c.sx, c.sy);
        if (!e) e = ADD_SURFACE("img/check.bmp", c.rotation, c.sx, c.sy);
        surface_unload(e);
        surface_load(e, wad);
        ASSERT_NE(e->pixels, nullptr) << c.what;
        EXPECT_EQ(e->pixels->w, c.w) << c.what;
        EXPECT_EQ(e->pixels->h, c.h) << c.what;
        EXPECT_EQ(has_greys(e->pixels), c.smoothed) << c.what;
        EXPECT_EQ(e->pixels->format->BitsPerPixel, 32) << c.what;
    }
    drop_wad(wad);
}

TEST_F(Surface, SmoothingRule)
{
    struct Case {
        float sx, sy, rotation;
        bool smoothing;
    } cases[] = {
        {1, 1, 0, false},       {1, 1, 90, false},     {1, 1, -270, false}, {1, 1, 450, false},
        {1, 1, 45, true},       {1, 1, 90.0005f, true}, {1.28f, 1.28f, 0, true},
        {1.0005f, 1, 90, true}, {2, 2, 0, true},       {1, 0.5f, 180, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(surface_smoothing(c.sx, c.sy, c.rotation), c.smoothing) << c.sx << " " << c.sy << " " << c.rotation;
}

TEST_F(Surface, UntransformedImageKeepsItsPixels)
{
    zeb_wad *wad = make_wad({{"img/check.bmp", checker(5, 4)}});
    SurfaceEntry *e = ADD_SURFACE("img/check.bmp", 0, 1, 1);
    surface_load(e, wad);
    std::string got, expected;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) {
            got += pixel_get(e->pixels, x, y).r ? '#' : '.';
            expected += (x + y) % 2 ? '#' : '.';
        }
    EXPECT_EQ(got, expected);
    drop_wad(wad);
}

TEST_F(Surface, AlphaFlagsChooseTheFormat)
{
    zeb_wad *wad = make_wad({{"img/a.bmp", solid(2, 2, {9, 9, 9, 255})}});
    SurfaceEntry *keep = ADD_SURFACE("img/a.bmp", 0, 1, 1);
    keep->keep_alpha_channel = true;
    SurfaceEntry *whole = ADD_SURFACE("img/a.bmp", 360, 1, 1);
    whole->rotation = 0;
    whole->use_surface_alpha = true;
    whole->surface_alpha = 99;
    surface_load(keep, wad);
    surface_load(whole, wad);
    EXPECT_NE(keep->pixels->format->Amask, 0u);
    EXPECT_EQ(whole->pixels->format->Amask, 0u);
    EXPECT_TRUE(whole->pixels->flags & SDL_SRCALPHA);
    EXPECT_EQ(whole->pixels->format->alpha, 99);
    drop_wad(wad);
}

TEST_F(Surface, ModeChangeReloadsWhatWasLoaded)
{
    zeb_wad *wad = make_wad({{"img/a.bmp", solid(10, 10, {1, 2, 3, 255})}, {"img/b.bmp", solid(4, 4, {1, 2, 3, 255})}});
    SurfaceEntry *a = ADD_SURFACE("img/a.bmp", 0, 1, 1);
    SurfaceEntry *b = ADD_SURFACE("img/b.bmp", 0, 1, 1);
    surface_load(a, wad);
    zeb_array was_loaded;
    array_init(&was_loaded);
    surface_unload_all(&was_loaded);
    ASSERT_EQ(was_loaded.count, 1u);
    EXPECT_EQ(array_get(&was_loaded, 0), a);
    EXPECT_EQ(a->pixels, nullptr);
    ensure_video(1600, 1200);
    surface_reload_all(&was_loaded, wad);
    ASSERT_NE(a->pixels, nullptr);
    EXPECT_EQ(a->pixels->w, 20);
    EXPECT_EQ(b->pixels, nullptr);
    array_free_storage(&was_loaded);
    drop_wad(wad);
}

TEST_F(Surface, GreyConversion)
{
    struct Case {
        const char *what;
        int bits;
        Uint32 rm, gm, bm, am;
        XsdlPixel before, after;
    } cases[] = {
        {"32-bit keeps alpha", 32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu, {255, 0, 0, 90}, {76, 76, 76, 90}},
        {"32-bit mix", 32, 0xFF0000u, 0xFF00u, 0xFFu, 0, {10, 200, 30, 0}, {124, 124, 124, 0}},
        {"16-bit 565", 16, 0xF800, 0x07E0, 0x001F, 0, {255, 0, 0, 0}, {72, 72, 72, 0}},
        {"24-bit is left alone", 24, 0xFF0000u, 0xFF00u, 0xFFu, 0, {255, 0, 0, 0}, {127, 127, 127, 127}},
    };
    for (const Case &c : cases) {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, c.bits, c.rm, c.gm, c.bm, c.am);
        paint(s, c.before);
        std::string raw_before(static_cast<char *>(s->pixels), size_t(s->pitch) * 2);
        surface_make_grey(s);
        EXPECT_EQ(show(pixel_get(s, 1, 1)), show(c.after)) << c.what;
        if (c.bits == 24) {
            EXPECT_EQ(raw_before, std::string(static_cast<char *>(s->pixels), size_t(s->pitch) * 2));
        }
        SDL_FreeSurface(s);
    }

    zeb_wad *wad = make_wad({{"img/red.bmp", solid(2, 2, {255, 0, 0, 255})}});
    grayscale_mode = true;
    SurfaceEntry *e = ADD_SURFACE("img/red.bmp", 0, 1, 1);
    e->keep_alpha_channel = true;
    surface_load(e, wad);
    EXPECT_EQ(show(pixel_get(e->pixels, 1, 1)), show({76, 76, 76, 255}));
    drop_wad(wad);
}

TEST_F(Surface, DisplayMoviesFindOrAddTheirImage)
{
    zeb_wad *wad = make_wad({{"img/a.bmp", solid(6, 4, {1, 2, 3, 255})}});
    char file[] = "img/a.bmp";
    Movie *first = movie_new(MOVIE_DISPLAY);
    first->display.file = file;
    first->display.salpha = 1;
    Movie *second = movie_new(MOVIE_DISPLAY);
    second->display.file = file;
    second->display.salpha = 0;
    Movie *scaled = movie_new(MOVIE_DISPLAY);
    scaled->display.file = file;
    scaled->display.pre_scale = Vec2{2, 2};

    EXPECT_EQ(surface_load_display(first, wad), 1);
    SurfaceEntry *e = first->display.surface;
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->use_surface_alpha);
    EXPECT_FALSE(e->keep_alpha_channel);
    ASSERT_NE(e->pixels, nullptr);

    EXPECT_EQ(surface_load_display(second, wad), 1);
    EXPECT_EQ(second->display.surface, e);
    EXPECT_TRUE(e->use_surface_alpha);  // a found entry keeps its flags

    EXPECT_EQ(surface_load_display(scaled, wad), 1);
    ASSERT_NE(scaled->display.surface, e);
    EXPECT_TRUE(scaled->display.surface->keep_alpha_channel);
    EXPECT_EQ(scaled->display.surface->pixels->w, 12);

    surface_unload_display(second);
    EXPECT_EQ(e->pixels, nullptr);
    Movie *nameless = movie_new(MOVIE_DISPLAY);
    EXPECT_EQ(surface_load_display(nameless, wad), 0);
    surface_unload_display(nameless);

    for (Movie *m : {first, second, scaled, nameless}) {
        m->display.file = nullptr;
        movie_free(m);
    }
    drop_wad(wad);
}

TEST_F(Surface, LoadWalksUseTheImageSteps)
{
    zeb_wad *wad = make_wad({{"img/a.bmp", solid(6, 4, {1, 2, 3, 255})}});
    MovieMedia media{};
    media.load_display = surface_load_display;
    media.unload_display = surface_unload_display;
    movie_set_media(&media);
    char file[] = "img/a.bmp";
    Movie *group = movie_new(MOVIE_PARALLEL);
    Movie *display = movie_new(MOVIE_DISPLAY);
    display->display.file = file;
    array_push(&group->parallel.children, display);

    EXPECT_EQ(movie_load_resources(group, wad), 1);
    ASSERT_NE(display->display.surface, nullptr);
    EXPECT_NE(display->display.surface->pixels, nullptr);
    movie_unload_resources(group);
    EXPECT_EQ(display->display.surface->pixels, nullptr);

    movie_set_media(nullptr);
    array_free_storage(&group->parallel.children);
    display->display.file = nullptr;
    movie_free(display);
    movie_free(group);
    drop_wad(wad);
}

TEST_F(Surface, PicturesFitTheScreenCentred)
{
    struct {
        int w, h;
        zeb_frect picture;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}},      {1600, 1200, {0, 0, 1600, 1200}}, {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 720, {160, 0, 960, 720}},   {1000, 1000, {0, 125, 1000, 750}}, {1601, 1200, {0, 0, 1600, 1200}},
        {640, 480, {0, 0, 640, 480}},      {0, 480, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        zeb_frect p = picture_fit(c.w, c.h);
        EXPECT_EQ((std::vector<float>{p.x, p.y, p.w, p.h}),
                  (std::vector<float>{c.picture.x, c.picture.y, c.picture.w, c.picture.h}))
            << c.w << "x" << c.h;
    }
}

TEST_F(Surface, TheNearestArtSetIsLoadedAndResampledTheRestOfTheWay)
{
    // The design-size image is red, the one drawn at twice the size blue.
    zeb_wad *both = make_wad({{"img/a.bmp", solid(10, 10, {255, 0, 0, 255})},
                              {"2x/img/a.bmp", solid(20, 20, {0, 0, 255, 255})}});
    zeb_wad *only_1x = make_wad({{"img/a.bmp", solid(10, 10, {255, 0, 0, 255})}});
    struct Case {
        const char *what;
        zeb_wad *wad;
        int screen_w, screen_h;
        float pre_scale;
        int set, size;
        XsdlPixel pixel;
    } cases[] = {
        {"800x600: the design size", both, 800, 600, 1, 1, 10, {255, 0, 0, 255}},
        {"1024x768 (1.28): design size, resampled", both, 1024, 768, 1, 1, 13, {255, 0, 0, 255}},
        {"1600x1200 (2): the 2x set as drawn", both, 1600, 1200, 1, 2, 20, {0, 0, 255, 255}},
        {"1920x1080 (1.8): the 2x set, resampled down", both, 1920, 1080, 1, 2, 18, {0, 0, 255, 255}},
        {"a pre-scale of 2 counts", both, 800, 600, 2, 2, 20, {0, 0, 255, 255}},
        {"no 2x image: the design size, resampled up", only_1x, 1600, 1200, 1, 1, 20, {255, 0, 0, 255}},
    };
    for (const Case &c : cases) {
        ensure_video(c.screen_w, c.screen_h);
        surface_registry_reset();
        SurfaceEntry *e = ADD_SURFACE("img/a.bmp", 0, c.pre_scale, c.pre_scale);
        ASSERT_EQ(surface_load(e, c.wad), 1) << c.what;
        EXPECT_EQ(e->art_set, c.set) << c.what;
        EXPECT_EQ(e->pixels->w, c.size) << c.what;
        EXPECT_EQ(e->pixels->h, c.size) << c.what;
        XsdlPixel p = pixel_get(e->pixels, c.size / 2, c.size / 2);
        p.a = 255;
        EXPECT_EQ(show(p), show(c.pixel)) << c.what;
    }
    drop_wad(both);
    drop_wad(only_1x);
}

TEST_F(Surface, ResamplingKeepsEdgesSharpAndColoursClean)
{
    // A step from black to white, 10 pixels, doubled: the edge stays within
    // two pixels of where it was and nothing overshoots past the bytes.
    SDL_Surface *step = rgba_surface(10, 1);
    for (int x = 0; x < 10; x++) {
        uint8_t v = x < 5 ? 0 : 255;
        pixel_put(step, x, 0, XsdlPixel{v, v, v, 255});
    }
    SDL_Surface *up = xsdl_resample(step, 20, 1);
    ASSERT_NE(up, nullptr);
    for (int x = 0; x < 20; x++) {
        uint8_t v = pixel_get(up, x, 0).r;
        if (x < 8) {
            EXPECT_LE(v, 8) << x;
        }
        if (x >= 12) {
            EXPECT_GE(v, 247) << x;
        }
    }
    SDL_FreeSurface(up);
    SDL_FreeSurface(step);
    // Opaque white beside fully clear red: the clear pixels' colour never
    // shows (colours are weighted by their alpha).
    SDL_Surface *edge = rgba_surface(4, 1);
    pixel_put(edge, 0, 0, XsdlPixel{255, 255, 255, 255});
    pixel_put(edge, 1, 0, XsdlPixel{255, 255, 255, 255});
    pixel_put(edge, 2, 0, XsdlPixel{255, 0, 0, 0});
    pixel_put(edge, 3, 0, XsdlPixel{255, 0, 0, 0});
    for (int w : {3, 7, 8, 13}) {
        SDL_Surface *out = xsdl_resample(edge, w, 2);
        ASSERT_NE(out, nullptr);
        for (int x = 0; x < w; x++) {
            XsdlPixel p = pixel_get(out, x, 1);
            if (p.a > 0) {
                EXPECT_EQ(show(XsdlPixel{p.r, p.g, p.b, 0}), show(XsdlPixel{255, 255, 255, 0})) << w << " " << x;
            }
        }
        SDL_FreeSurface(out);
    }
    SDL_FreeSurface(edge);
    // A flat colour stays exactly that colour, shrunk or grown.
    SDL_Surface *flat = rgba_surface(20, 20);
    paint(flat, XsdlPixel{10, 200, 90, 255});
    for (int size : {9, 20, 37}) {
        SDL_Surface *out = xsdl_resample(flat, size, size);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(show(pixel_get(out, 0, 0)), show(XsdlPixel{10, 200, 90, 255})) << size;
        EXPECT_EQ(show(pixel_get(out, size - 1, size / 2)), show(XsdlPixel{10, 200, 90, 255})) << size;
        SDL_FreeSurface(out);
    }
    SDL_FreeSurface(flat);
    EXPECT_EQ(xsdl_resample(nullptr, 4, 4), nullptr);
}

TEST_F(Surface, DeferredLoadsWaitForTheirFirstDrawing)
{
    zeb_wad *wad = make_wad({{"img/a.bmp", solid(6, 4, {1, 2, 3, 255})}});
    surface_defer_loads = true;
    char file[] = "img/a.bmp";
    Movie *shown = movie_new(MOVIE_DISPLAY);
    shown->display.file = file;
    EXPECT_EQ(surface_load_display(shown, wad), 1);
    SurfaceEntry *e = shown->display.surface;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pixels, nullptr);
    EXPECT_EQ(e->pending, SURFACE_ON_USE);
    EXPECT_EQ(surface_load_pending(1000), 0u);  // not the loop's to load
    EXPECT_EQ(e->pixels, nullptr);
    draw_lists_clear();
    draw_queue_image_centred(e, &screen_entry, 100, 100, 0, 1, 0, 0);
    ASSERT_NE(e->pixels, nullptr);  // loaded as it was queued
    EXPECT_EQ(e->pending, 0);
    const DrawItem *item = static_cast<const DrawItem *>(main_draw_list.items);
    EXPECT_FLOAT_EQ(item->x, 97.0f);  // centred on its real size
    draw_lists_clear();
    // A file in neither place is still an error at load time.
    char missing[] = "img/missing.bmp";
    Movie *lost = movie_new(MOVIE_DISPLAY);
    lost->display.file = missing;
    std::string report = fatal_report([&] { surface_load_display(lost, wad); });
    EXPECT_NE(report.find("img/missing.bmp"), std::string::npos) << report;
    surface_defer_loads = false;
    for (Movie *m : {shown, lost}) {
        m->display.file = nullptr;
        movie_free(m);
    }
    drop_wad(wad);
}
