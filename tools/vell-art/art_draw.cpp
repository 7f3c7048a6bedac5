/*
 * Drawing helpers on cairo image surfaces, sharing one integer scale. Canvases get their pixel
 * size multiplied by that scale plus a matching device scale, so callers draw in logical units;
 * loaded PNGs, blur radii and modulate callbacks follow the same scale. Hashed value noise and
 * colour helpers feed the drawing, blur and modulate work on premultiplied ARGB pixels, and shadow
 * and glow blur a same-sized scratch canvas before painting it back. PNGs are written after their
 * folders are made.
 */
#include "art_draw.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

static int scale_factor = 1;

// Values below 1, such as 0 or -3, become 1.
void art_set_scale(int k) { scale_factor = k < 1 ? 1 : k; }

int art_scale(void) { return scale_factor; }

Canvas canvas_new(int w, int h) {
  Canvas c;
  c.w = w;
  c.h = h;
  // A 100x50 canvas at scale 2 gets 200x100 pixels, and the device scale lets drawing still use
  // 0–100 by 0–50.
  c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale_factor, h * scale_factor);
  cairo_surface_set_device_scale(c.surface, scale_factor, scale_factor);
  c.cr = cairo_create(c.surface);
  return c;
}

// Divides the pixel size back by the scale, so a 200x100 target at scale 2 gives a 100x50 canvas.
Canvas canvas_like(cairo_surface_t *target) {
  return canvas_new(cairo_image_surface_get_width(target) / scale_factor,
                    cairo_image_surface_get_height(target) / scale_factor);
}

// The device scale is set only on success; a failed load returns cairo's error surface unchanged.
cairo_surface_t *art_read_png(const std::string &path) {
  cairo_surface_t *img = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS)
    cairo_surface_set_device_scale(img, scale_factor, scale_factor);
  return img;
}

void canvas_free(Canvas &c) {
  if (c.cr) cairo_destroy(c.cr);
  if (c.surface) cairo_surface_destroy(c.surface);
  c = Canvas{};
}

void set_rgba(cairo_t *cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Rgba rgba_mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba rgba_scale(Rgba c, double f) {
  auto cl = [](double v) { return v < 0 ? 0 : v > 1 ? 1 : v; };
  if (f <= 1) return {cl(c.r * f), cl(c.g * f), cl(c.b * f), c.a};
  double t = f - 1;  // lighter: move toward white
  return {cl(c.r + (1 - c.r) * t), cl(c.g + (1 - c.g) * t), cl(c.b + (1 - c.b) * t), c.a};
}

Rgba rgba_alpha(Rgba c, double a) {
  c.a = a;
  return c;
}

void set_linear(cairo_t *cr, double x0, double y0, Rgba c0, double x1, double y1, Rgba c1) {
  cairo_pattern_t *p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, c0.r, c0.g, c0.b, c0.a);
  cairo_pattern_add_color_stop_rgba(p, 1, c1.r, c1.g, c1.b, c1.a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

static uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9e3779b1u ^ static_cast<uint32_t>(x) * 0x85ebca6bu ^ static_cast<uint32_t>(y) * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Divides by 2^32, so the result lies in [0, 1).
double art_hash01(int x, int y, uint32_t seed) { return hash3(x, y, seed) / 4294967296.0; }

// Value noise: hashes at the four surrounding lattice points are blended with the weight 3t²−2t³,
// so x 2.25 uses points 2 and 3 with weight 0.15625; floor keeps negative inputs in the cell
// below.
double art_noise(double x, double y, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = art_hash01(ix, iy, seed), b = art_hash01(ix + 1, iy, seed);
  double c = art_hash01(ix, iy + 1, seed), d = art_hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave halves in weight, scales by 2.03 in frequency and gets its own seed; dividing by the
// summed weights (1.75 for three octaves) keeps the result in [0, 1).
double art_fbm(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += art_noise(x, y, seed + static_cast<uint32_t>(o) * 1013u) * amp;
    norm += amp;
    amp *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / norm;
}

void path_round_rect(cairo_t *cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side, so 10 by 4 with radius 5 uses 2.
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Multiplies each colour channel of every non-transparent premultiplied pixel by f, given
// coordinates divided by the scale; channels are capped at the pixel's alpha, since a
// premultiplied channel cannot exceed it.
void surface_modulate(cairo_surface_t *s, const std::function<double(int, int)> &f) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char *data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; y++) {
    auto *row = reinterpret_cast<uint32_t *>(data + y * stride);
    for (int x = 0; x < w; x++) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (!a) continue;
      double k = f(x / scale_factor, y / scale_factor);
      auto ch = [&](int shift) {
        double v = ((p >> shift) & 255) * k;
        if (v > a) v = a;
        if (v < 0) v = 0;
        return static_cast<uint32_t>(v + 0.5) << shift;
      };
      row[x] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(s);
}

// Three horizontal and vertical box passes of width 2·radius+1, with the radius in device pixels;
// each line is copied first because the sliding sum still reads pixels the pass has already
// overwritten.
void surface_blur(cairo_surface_t *s, int radius) {
  if (radius <= 0) return;
  radius *= scale_factor;
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  unsigned char *data = cairo_image_surface_get_data(s);
  std::vector<uint32_t> line(static_cast<size_t>(std::max(w, h)));
  auto pass = [&](bool horizontal) {
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; l++) {
      auto at = [&](int i) -> uint32_t & {
        int x = horizontal ? i : l, y = horizontal ? l : i;
        return reinterpret_cast<uint32_t *>(data + y * stride)[x];
      };
      for (int i = 0; i < n; i++) line[static_cast<size_t>(i)] = at(i);
      int sum[4] = {0, 0, 0, 0};
      int win = 2 * radius + 1;
      // Samples outside the line are skipped but the divisor stays win, so edges fade toward
      // transparent: with radius 1, the first pixel sums two real pixels over 3.
      auto add = [&](int i, int sign) {
        if (i < 0 || i >= n) return;
        uint32_t p = line[static_cast<size_t>(i)];
        for (int c = 0; c < 4; c++) sum[c] += sign * static_cast<int>((p >> (8 * c)) & 255);
      };
      for (int i = -radius; i <= radius; i++) add(i, 1);
      for (int i = 0; i < n; i++) {
        uint32_t out = 0;
        for (int c = 0; c < 4; c++) out |= static_cast<uint32_t>((sum[c] + win / 2) / win) << (8 * c);
        at(i) = out;
        add(i - radius, -1);
        add(i + radius + 1, 1);
      }
    }
  };
  for (int k = 0; k < 3; k++) {
    pass(true);
    pass(false);
  }
  cairo_surface_mark_dirty(s);
}

// The shape is filled opaque on a scratch canvas, offset and blurred, then painted with c's alpha;
// the identity matrix puts the scratch at the target's origin whatever cr's transform is.
void draw_shadow(cairo_t *cr, const cairo_path_t *path, Rgba c, double dx, double dy, int blur) {
  Canvas tmp = canvas_like(cairo_get_target(cr));
  cairo_translate(tmp.cr, dx, dy);
  cairo_append_path(tmp.cr, path);
  set_rgba(tmp.cr, rgba_alpha(c, 1));
  cairo_fill(tmp.cr);
  surface_blur(tmp.surface, blur);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, tmp.surface, 0, 0);
  cairo_paint_with_alpha(cr, c.a);
  cairo_restore(cr);
  canvas_free(tmp);
}

// Each of at least 2 steps, about two per unit of depth, clips to the shape and fills with
// even-odd the band not covered by the shape moved by (sx, sy)·d, at 1/steps of the alpha. The
// bands overlap, so edges opposite the shift get the strongest colour; depth 3 gives 6 steps.
static void bevel_side(cairo_t *cr, const cairo_path_t *path, Rgba c, double depth, double sx, double sy) {
  const int steps = std::max(2, static_cast<int>(std::ceil(depth * 2)));
  for (int i = 1; i <= steps; i++) {
    double d = depth * i / steps;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_translate(cr, sx * d, sy * d);
    cairo_append_path(cr, path);
    cairo_identity_matrix(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    set_rgba(cr, rgba_alpha(c, c.a / steps));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// Light lands on the top-left edges and dark on the bottom-right.
void draw_bevel(cairo_t *cr, const cairo_path_t *path, Rgba light, Rgba dark, double depth) {
  bevel_side(cr, path, light, depth, 1, 1);
  bevel_side(cr, path, dark, depth, -1, -1);
}

// Like draw_shadow, but the path is stroked at width w with round joins instead of filled, and it
// is not offset.
void draw_glow(cairo_t *cr, const cairo_path_t *path, Rgba c, double w, int blur) {
  Canvas tmp = canvas_like(cairo_get_target(cr));
  cairo_append_path(tmp.cr, path);
  set_rgba(tmp.cr, rgba_alpha(c, 1));
  cairo_set_line_width(tmp.cr, w);
  cairo_set_line_join(tmp.cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(tmp.cr);
  surface_blur(tmp.surface, blur);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, tmp.surface, 0, 0);
  cairo_paint_with_alpha(cr, c.a);
  cairo_restore(cr);
  canvas_free(tmp);
}

// Creates each prefix ending before a '/', then the whole path, so out/a/b makes out, out/a and
// out/a/b; starting at 1 skips the root of an absolute path, and existing folders are accepted.
bool art_make_dirs(const std::string &path) {
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

bool art_write_png(cairo_surface_t *s, const std::string &outdir, const std::string &relpath, std::string &err) {
  std::string full = outdir + "/" + relpath;
  // full always holds a '/', so the folder part is everything before the last one.
  size_t slash = full.rfind('/');
  if (!art_make_dirs(full.substr(0, slash))) {
    err = "cannot create folder for " + full;
    return false;
  }
  cairo_surface_flush(s);
  cairo_status_t st = cairo_surface_write_to_png(s, full.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    err = full + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}
