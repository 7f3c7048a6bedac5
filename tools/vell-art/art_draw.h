// art_draw: drawing helpers shared by the art and glyph tools, on top of cairo.
//
// Everything here is deterministic: noise comes from a hash of integer
// coordinates and a seed, never from a clock or the C library's generator, so
// that every run writes the same pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "art_source.h"

struct Canvas {
  cairo_surface_t *surface = nullptr;
  cairo_t *cr = nullptr;
  int w = 0, h = 0;
};

// The art scale: every canvas is drawn with k device pixels per unit (1 for
// the images at their design size, 2 for the set drawn at twice it). Sizes,
// coordinates, line widths, blur radii and noise stay in design units.
void art_set_scale(int k);
int art_scale(void);

// A canvas of w by h design units (w * k by h * k pixels).
Canvas canvas_new(int w, int h);
// A canvas the size of that surface.
Canvas canvas_like(cairo_surface_t *target);
// A PNG drawn at the current scale (by an earlier image of the same run),
// placed in design units; check cairo_surface_status.
cairo_surface_t *art_read_png(const std::string &path);
void canvas_free(Canvas &c);

void set_rgba(cairo_t *cr, Rgba c);
Rgba rgba_mix(Rgba a, Rgba b, double t);
// Scales the colour's brightness (f < 1 darker, f > 1 lighter, clamped).
Rgba rgba_scale(Rgba c, double f);
Rgba rgba_alpha(Rgba c, double a);
// A linear gradient from c0 at (x0, y0) to c1 at (x1, y1) as the source.
void set_linear(cairo_t *cr, double x0, double y0, Rgba c0, double x1, double y1, Rgba c1);

// Value noise in [0, 1] over the plane, smooth between integer lattice points.
double art_noise(double x, double y, uint32_t seed);
// Fractal sum of noise octaves, in [0, 1].
double art_fbm(double x, double y, uint32_t seed, int octaves);
// Hash of integers to [0, 1).
double art_hash01(int x, int y, uint32_t seed);

void path_round_rect(cairo_t *cr, double x, double y, double w, double h, double r);

// Multiplies the colour of every pixel by f(x, y) (alpha unchanged); x and y
// are design units (each unit's k by k pixels share one value).
void surface_modulate(cairo_surface_t *s, const std::function<double(int, int)> &f);
// Box blur of all four channels, three passes (close to a Gaussian); the
// radius is in design units.
void surface_blur(cairo_surface_t *s, int radius);

// Fills a copied path with a soft shadow of colour c, offset by (dx, dy).
void draw_shadow(cairo_t *cr, const cairo_path_t *path, Rgba c, double dx, double dy, int blur);
// Raised bevel inside a filled shape: light along the top-left rim, dark
// along the bottom-right rim, fading over `depth` pixels. Swapping light and
// dark gives a carved look.
void draw_bevel(cairo_t *cr, const cairo_path_t *path, Rgba light, Rgba dark, double depth);
// Soft glow along a shape's outline (blurred stroke of width w).
void draw_glow(cairo_t *cr, const cairo_path_t *path, Rgba c, double w, int blur);

// Writes the surface as PNG to OUTDIR/RELPATH, creating folders.
bool art_write_png(cairo_surface_t *s, const std::string &outdir, const std::string &relpath, std::string &err);
bool art_make_dirs(const std::string &path);
