// Colour is never the only signal: the variants a player must tell apart on
// the board (the key and scrambler glows, the three slidey stages, the six
// bonus badges) are read from the built data.wad and compared as players
// with each of the three common colour blindnesses see them.
//
// Simulation: the Machado, Oliveira and Fernandes (2009) matrices at full
// severity for protanopia, deuteranopia and tritanopia, applied in linear
// RGB to each image laid over a block's sandstone. Measure: the shape
// difference of two images is the number of pixels that are an edge in one
// image's edge map but not in the other's, an edge being a pixel where the
// simulated lightness L* changes by more than EDGE_LSTAR to a neighbour.
// Lightness alone is what survives every colour blindness, and edges are
// where shapes and symbols show. A recolouring with the same shapes scores
// near 0 (checked below: the key glow with its hues turned round stays under
// RECOLOUR_MAX), and every pair of variants must reach SHAPE_MIN (about the
// outline of a letter on a block) under every simulation.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "built_wad.h"
#include "zeb_wad.h"

namespace {

constexpr double EDGE_LSTAR = 8.0;
constexpr size_t SHAPE_MIN = 30;
constexpr size_t RECOLOUR_MAX = 12;

using Matrix = std::array<double, 9>;
struct Vision {
    const char *name;
    Matrix m;
};
constexpr Vision visions[] = {
    {"protanopia", {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116, 1.051998}},
    {"deuteranopia", {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940, 0.968881}},
    {"tritanopia", {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367, 0.303900}},
    {"normal", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
};

struct Rgb {
    double r, g, b;  // linear, 0..1
};

double to_linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;  // over the block's sandstone, linear
};

// The image of the archive laid over sandstone (#dcb57c); hue_turn swaps the
// red and blue channels first (the recolouring control).
Image load(zeb_wad *wad, const std::string &name, bool hue_turn = false)
{
    Image out;
    zeb_wad_entry *e = wad_find(wad, name.c_str());
    if (!e) return out;
    SDL_Surface *s = IMG_Load_RW(wad_stream(e), 1);
    if (!s) return out;
    SDL_PixelFormat rgba = {};
    rgba.BitsPerPixel = 32;
    rgba.BytesPerPixel = 4;
    rgba.Rmask = 0x000000ff;
    rgba.Gmask = 0x0000ff00;
    rgba.Bmask = 0x00ff0000;
    rgba.Amask = 0xff000000;
    rgba.Gshift = 8;
    rgba.Bshift = 16;
    rgba.Ashift = 24;
    SDL_Surface *c = SDL_ConvertSurface(s, &rgba, SDL_SWSURFACE);
    SDL_FreeSurface(s);
    if (!c) return out;
    out.w = c->w;
    out.h = c->h;
    const Rgb ground = {to_linear(0xdc / 255.0), to_linear(0xb5 / 255.0), to_linear(0x7c / 255.0)};
    for (int y = 0; y < c->h; y++)
        for (int x = 0; x < c->w; x++) {
            const uint8_t *p = static_cast<const uint8_t *>(c->pixels) + y * c->pitch + x * 4;
            double a = p[3] / 255.0;
            uint8_t r = hue_turn ? p[2] : p[0], b = hue_turn ? p[0] : p[2];
            out.px.push_back({to_linear(r / 255.0) * a + ground.r * (1 - a), to_linear(p[1] / 255.0) * a + ground.g * (1 - a),
                              to_linear(b / 255.0) * a + ground.b * (1 - a)});
        }
    SDL_FreeSurface(c);
    return out;
}

// L* of each pixel as the vision sees it.
std::vector<double> lightness(const Image &im, const Matrix &m)
{
    std::vector<double> out;
    out.reserve(im.px.size());
    for (const Rgb &p : im.px) {
        double r = std::clamp(m[0] * p.r + m[1] * p.g + m[2] * p.b, 0.0, 1.0);
        double g = std::clamp(m[3] * p.r + m[4] * p.g + m[5] * p.b, 0.0, 1.0);
        double b = std::clamp(m[6] * p.r + m[7] * p.g + m[8] * p.b, 0.0, 1.0);
        double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        out.push_back(y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y);
    }
    return out;
}

std::vector<bool> edges(const Image &im, const Matrix &m)
{
    std::vector<double> l = lightness(im, m);
    std::vector<bool> out(l.size(), false);
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            double v = l[size_t(y * im.w + x)];
            bool edge = (x + 1 < im.w && std::fabs(l[size_t(y * im.w + x + 1)] - v) > EDGE_LSTAR) ||
                        (y + 1 < im.h && std::fabs(l[size_t((y + 1) * im.w + x)] - v) > EDGE_LSTAR);
            out[size_t(y * im.w + x)] = edge;
        }
    return out;
}

// The pixels that are an edge in one image under the vision but not in the
// other.
size_t shape_difference(const Image &a, const Image &b, const Matrix &m)
{
    std::vector<bool> ea = edges(a, m), eb = edges(b, m);
    size_t only = 0;
    for (size_t i = 0; i < ea.size(); i++) only += ea[i] != eb[i];
    return only;
}

struct Family {
    const char *what;
    std::vector<std::string> images;
};

const Family families[] = {
    {"shield glows", {"img/shields/key-glow.png", "img/shields/scrambler-glow.png"}},
    {"slidey stages", {"img/blocks/slide-1.png", "img/blocks/slide-2.png", "img/blocks/slide-3.png"}},
    {"bonus kinds",
     {"img/bonus/50.png", "img/bonus/100.png", "img/bonus/2x-letter.png", "img/bonus/3x-letter.png",
      "img/bonus/2x.png", "img/bonus/3x.png"}},
};

class ColourSignals : public BuiltWadSuite<testing::TestWithParam<Family>> {};

}  // namespace

TEST_P(ColourSignals, VariantsDifferInShapeUnderEverySimulation)
{
    const Family &f = GetParam();
    std::vector<Image> images;
    for (const std::string &name : f.images) {
        images.push_back(load(wad, name));
        ASSERT_GT(images.back().w, 0) << name;
    }
    for (const Vision &v : visions)
        for (size_t i = 0; i < images.size(); i++)
            for (size_t j = i + 1; j < images.size(); j++) {
                ASSERT_EQ(images[i].w, images[j].w);
                ASSERT_EQ(images[i].h, images[j].h);
                size_t d = shape_difference(images[i], images[j], v.m);
                EXPECT_GE(d, SHAPE_MIN) << f.what << ": " << f.images[i] << " and " << f.images[j] << " under "
                                        << v.name;
                RecordProperty(std::string(v.name) + ":" + f.images[i] + ":" + f.images[j], std::to_string(d));
            }
}

INSTANTIATE_TEST_SUITE_P(Board, ColourSignals, testing::ValuesIn(families),
                         [](const testing::TestParamInfo<Family> &i) {
                             std::string n;
                             for (const char *c = i.param.what; *c; c++)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

// The measure sees shape, not colour: the key glow with its hues turned
// round (red and blue swapped: a gold ring becomes a blue one) hardly
// differs from itself, under any vision.
TEST_F(ColourSignals, ARecolouringAloneIsNotADifference)
{
    Image key = load(wad, "img/shields/key-glow.png"), turned = load(wad, "img/shields/key-glow.png", true);
    ASSERT_GT(key.w, 0);
    for (const Vision &v : visions)
        EXPECT_LE(shape_difference(key, turned, v.m), RECOLOUR_MAX) << v.name;
}
