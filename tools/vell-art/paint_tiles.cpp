// Board tile painters: lettered sandstone blocks, the selection, slidey and
// bonus overlays, iron bars, score digits and the shields.
#include <cmath>

#include "painters.h"

void stone_block(cairo_t *cr, double x, double y, double w, double h, Rgba base, double radius, uint32_t seed) {
  path_round_rect(cr, x, y, w, h, radius);
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_surface_t *target = cairo_get_target(cr);
  Canvas body = canvas_new(cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
  cairo_append_path(body.cr, shape);
  set_linear(body.cr, x, y, rgba_scale(base, 1.12), x + w, y + h, rgba_scale(base, 0.86));
  cairo_fill(body.cr);
  // Sandstone grain: fine speckle over soft horizontal strata.
  surface_modulate(body.surface, [&](int px, int py) {
    double strata = art_fbm(px / 18.0, py / 3.5, seed, 3);
    double speck = art_hash01(px, py, seed + 3);
    return 0.9 + 0.14 * strata + (speck > 0.93 ? -0.1 : speck < 0.04 ? 0.08 : 0);
  });
  cairo_new_path(cr);
  cairo_set_source_surface(cr, body.surface, 0, 0);
  cairo_paint(cr);
  canvas_free(body);
  double depth = std::max(1.5, w * 0.08);
  draw_bevel(cr, shape, rgba_alpha(rgba_scale(base, 1.6), 0.85), rgba_alpha(rgba_scale(base, 0.35), 0.85), depth);
  cairo_append_path(cr, shape);
  set_rgba(cr, rgba_alpha(rgba_scale(base, 0.3), 0.9));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_path_destroy(shape);
}

void paint_block(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba base = p.color("color", "sandstone");
  std::string text = p.str("text", "");
  uint32_t seed = static_cast<uint32_t>(p.num("seed", text.empty() ? 1 : text[0]));
  stone_block(cr, 0.5, 0.5, c.w - 1, c.h - 1, base, p.num("radius", 3), seed);
  if (text.empty()) return;
  double size = p.num("size", c.h * 0.72);
  if (text.size() > 1) size *= p.num("pair-scale", 0.78);
  carved_text(cr, ctx.serif_bold, size, text, c.w / 2.0, c.h / 2.0 + p.num("text-dy", 0), p.color("ink", "carve"),
              p.color("lip", "#fff4dc@0.6"), p.num("depth", 1.2));
}

void paint_select(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  bool valid = p.num("valid", 0) != 0;
  Rgba gold = p.color("color", valid ? "gold-light" : "gold");
  double m = p.num("margin", 2);
  path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, 4);
  cairo_path_t *shape = cairo_copy_path(cr);
  // A warm wash over the block, brightest at the rim.
  cairo_pattern_t *pat = cairo_pattern_create_radial(c.w / 2.0, c.h / 2.0, c.w * 0.15, c.w / 2.0, c.h / 2.0, c.w * 0.7);
  cairo_pattern_add_color_stop_rgba(pat, 0, gold.r, gold.g, gold.b, valid ? 0.12 : 0.05);
  cairo_pattern_add_color_stop_rgba(pat, 1, gold.r, gold.g, gold.b, valid ? 0.42 : 0.3);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  draw_glow(cr, shape, rgba_alpha(gold, valid ? 0.9 : 0.6), 2, 1);
  cairo_append_path(cr, shape);
  set_rgba(cr, valid ? p.color("edge", "#fffbe6") : rgba_scale(gold, 0.9));
  cairo_set_line_width(cr, valid ? 2.2 : 1.8);
  cairo_stroke(cr);
  cairo_path_destroy(shape);
}

void paint_slide(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  int stage = static_cast<int>(p.num("stage", 1));
  Rgba sheen = p.color("color", "slide");
  // A cold wet sheen that deepens with every stage...
  path_round_rect(cr, 1, 1, c.w - 2, c.h - 2, 3);
  set_linear(cr, 0, 0, rgba_alpha(rgba_scale(sheen, 1.3), 0.12 + 0.1 * stage), 0, c.h,
             rgba_alpha(sheen, 0.25 + 0.12 * stage));
  cairo_fill(cr);
  // ...cracks that spread...
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 21));
  cairo_new_path(cr);
  for (int k = 0; k < stage; k++) {
    double x = 8 + art_hash01(k, 0, seed) * (c.w - 16), y = 3 + art_hash01(k, 1, seed) * 4;
    cairo_move_to(cr, x, y);
    for (int s = 0; s < 2 + stage; s++) {
      x += (art_hash01(k, s + 2, seed) - 0.5) * 7;
      y += 3 + art_hash01(k, s + 9, seed) * 2.5;
      cairo_line_to(cr, x, y);
    }
  }
  cairo_path_t *cracks = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, 0.7, 0.7);
  cairo_append_path(cr, cracks);
  set_rgba(cr, rgba_alpha(p.color("crack-light", "#fff4dc"), 0.5));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, cracks);
  set_rgba(cr, rgba_alpha(p.color("crack", "ink"), 0.75));
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  cairo_path_destroy(cracks);
  // ...and downward chevrons, one per stage, warning of the slide.
  Rgba arrow = p.color("arrow", "slide-arrow");
  for (int k = 0; k < stage; k++) {
    double cy = c.h - 7 - k * 6;
    cairo_move_to(cr, c.w / 2.0 - 6, cy - 4);
    cairo_line_to(cr, c.w / 2.0, cy);
    cairo_line_to(cr, c.w / 2.0 + 6, cy - 4);
  }
  set_rgba(cr, rgba_alpha(rgba_scale(arrow, 0.3), 0.8));
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  set_rgba(cr, arrow);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
}

namespace {

void rivet(cairo_t *cr, double x, double y, double r, Rgba iron) {
  cairo_pattern_t *pat = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
  Rgba hi = rgba_scale(iron, 1.8), lo = rgba_scale(iron, 0.45);
  cairo_pattern_add_color_stop_rgb(pat, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, lo.r, lo.g, lo.b);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

void metal_fill(cairo_t *cr, double y0, double y1, Rgba iron) {
  cairo_pattern_t *pat = cairo_pattern_create_linear(0, y0, 0, y1);
  Rgba a = rgba_scale(iron, 1.55), b = rgba_scale(iron, 0.95), d = rgba_scale(iron, 0.5);
  cairo_pattern_add_color_stop_rgb(pat, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(pat, 0.35, b.r, b.g, b.b);
  cairo_pattern_add_color_stop_rgb(pat, 0.55, d.r, d.g, d.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, b.r * 0.8, b.g * 0.8, b.b * 0.8);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
}

}  // namespace

namespace {

// A grille over a whole row: rails along the top and bottom joined by rods,
// so the locked letters stay visible behind the iron.
void iron_grille(Canvas &c, const ArtParams &p, Rgba iron) {
  cairo_t *cr = c.cr;
  double rail = c.h * 0.2, pitch = p.num("rod-pitch", 19.5), rod = p.num("rod", 4);
  cairo_new_path(cr);
  for (double x = pitch / 2; x < c.w; x += pitch) cairo_rectangle(cr, x - rod / 2, rail / 2, rod, c.h - rail);
  cairo_path_t *rods = cairo_copy_path(cr);
  cairo_new_path(cr);
  path_round_rect(cr, 1, 1, c.w - 2, rail, rail / 3);
  path_round_rect(cr, 1, c.h - 1 - rail, c.w - 2, rail, rail / 3);
  cairo_path_t *rails = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, rods, p.color("shadow", "#000000@0.6"), 1.5, 1.5, 1);
  draw_shadow(cr, rails, p.color("shadow", "#000000@0.6"), 0, 2, 2);
  for (double x = pitch / 2; x < c.w; x += pitch) {
    cairo_rectangle(cr, x - rod / 2, rail / 2, rod, c.h - rail);
    set_linear(cr, x - rod / 2, 0, rgba_scale(iron, 1.6), x + rod / 2, 0, rgba_scale(iron, 0.5));
    cairo_fill(cr);
  }
  for (int k = 0; k < 2; k++) {
    double y = k ? c.h - 1 - rail : 1;
    path_round_rect(cr, 1, y, c.w - 2, rail, rail / 3);
    metal_fill(cr, y, y + rail, iron);
    cairo_fill(cr);
    for (double x = pitch / 2; x < c.w; x += pitch) rivet(cr, x, y + rail / 2, rail * 0.3, iron);
  }
  cairo_append_path(cr, rails);
  set_rgba(cr, rgba_scale(iron, 0.3));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_path_destroy(rails);
  cairo_path_destroy(rods);
}

}  // namespace

void paint_iron_bar(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba iron = p.color("color", "iron");
  if (p.num("grille", 0) != 0) {
    iron_grille(c, p, iron);
    return;
  }
  double m = 2;
  path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, 3);
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.6"), 0, 2, 2);
  cairo_append_path(cr, shape);
  metal_fill(cr, m, c.h - m, iron);
  cairo_fill(cr);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 4));
  surface_modulate(c.surface, [&](int x, int y) { return 0.88 + 0.24 * art_fbm(x / 12.0, y / 2.0, seed, 3); });
  cairo_append_path(cr, shape);
  set_rgba(cr, rgba_scale(iron, 0.3));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  double pitch = p.num("rivet-pitch", 39);
  for (double x = pitch / 2; x < c.w; x += pitch) rivet(cr, x, c.h / 2.0, c.h * 0.16, iron);
  cairo_path_destroy(shape);
}

void paint_iron_lock(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba iron = p.color("color", "iron");
  double w = c.w, h = c.h;
  // shackle
  cairo_set_line_width(cr, w * 0.14);
  set_rgba(cr, rgba_scale(iron, 0.55));
  cairo_arc(cr, w / 2, h * 0.38, w * 0.26, M_PI, 2 * M_PI);
  cairo_line_to(cr, w * 0.76, h * 0.5);
  cairo_move_to(cr, w * 0.24, h * 0.5);
  cairo_line_to(cr, w * 0.24, h * 0.38);
  cairo_stroke(cr);
  set_rgba(cr, rgba_scale(iron, 1.5));
  cairo_set_line_width(cr, w * 0.04);
  cairo_arc(cr, w / 2, h * 0.38, w * 0.26, M_PI * 1.1, M_PI * 1.6);
  cairo_stroke(cr);
  // body
  path_round_rect(cr, w * 0.08, h * 0.44, w * 0.84, h * 0.52, w * 0.1);
  cairo_path_t *body = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, body, p.color("shadow", "#000000@0.6"), 1, 2, 2);
  cairo_append_path(cr, body);
  metal_fill(cr, h * 0.44, h * 0.96, p.color("body", "gold-dark"));
  cairo_fill(cr);
  draw_bevel(cr, body, p.color("light", "#ffffff@0.5"), p.color("dark", "#000000@0.5"), 1.5);
  // keyhole
  set_rgba(cr, p.color("hole", "ink"));
  cairo_arc(cr, w / 2, h * 0.64, w * 0.08, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, w / 2 - w * 0.05, h * 0.66);
  cairo_line_to(cr, w / 2 + w * 0.05, h * 0.66);
  cairo_line_to(cr, w / 2 + w * 0.03, h * 0.84);
  cairo_line_to(cr, w / 2 - w * 0.03, h * 0.84);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_path_destroy(body);
}

void paint_bonus(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba gold = p.color("color", "gold");
  // Gold inlay along the block's rim.
  path_round_rect(cr, 1.5, 1.5, c.w - 3, c.h - 3, 3);
  set_rgba(cr, rgba_scale(gold, 1.1));
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  // A gold coin in the lower right corner carrying the bonus.
  double r = p.num("coin-r", c.w * 0.25);
  double cx = c.w - r - 0.5, cy = c.h - r - 0.5;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_path_t *coin = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, coin, p.color("shadow", "#000000@0.6"), 0.5, 1, 1);
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r);
  Rgba hi = p.color("light", "gold-light"), lo = rgba_scale(gold, 0.7);
  cairo_pattern_add_color_stop_rgb(pat, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, lo.r, lo.g, lo.b);
  cairo_append_path(cr, coin);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  cairo_append_path(cr, coin);
  set_rgba(cr, p.color("edge", "gold-dark"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  std::string label = p.str("label", "x2");
  double size = p.num("size", r * (label.size() > 2 ? 0.95 : 1.15));
  cairo_path_t *tp = art_text_path_centred(cr, ctx.sans_bold, size, label, cx, cy);
  cairo_append_path(cr, tp);
  set_rgba(cr, p.color("ink", "ink"));
  cairo_fill(cr);
  cairo_path_destroy(tp);
  cairo_path_destroy(coin);
}

void paint_digit(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  std::string text = p.str("text", "0");
  cairo_path_t *tp = art_text_path_centred(cr, ctx.serif_bold, p.num("size", c.h * 0.9), text, c.w / 2.0, c.h / 2.0);
  draw_shadow(cr, tp, p.color("shadow", "#000000@0.6"), 1, 1.5, 1);
  cairo_append_path(cr, tp);
  set_rgba(cr, p.color("edge", "ink"));
  cairo_set_line_width(cr, p.num("outline", 2.5));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_append_path(cr, tp);
  set_linear(cr, 0, c.h * 0.15, p.color("top", "gold-light"), 0, c.h * 0.85, p.color("bottom", "gold"));
  cairo_fill(cr);
  draw_bevel(cr, tp, p.color("light", "#ffffff@0.5"), p.color("dark", "#000000@0.3"), 1);
  cairo_path_destroy(tp);
}

namespace {

void key_shape(cairo_t *cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_arc(cr, cx - s * 0.25, cy, s * 0.2, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx - s * 0.25, cy, s * 0.09, 2 * M_PI, 0);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, cx - s * 0.07, cy - s * 0.05, s * 0.5, s * 0.1);
  cairo_rectangle(cr, cx + s * 0.28, cy, s * 0.08, s * 0.18);
  cairo_rectangle(cr, cx + s * 0.15, cy, s * 0.07, s * 0.13);
}

void scrambler_shape(cairo_t *cr, double cx, double cy, double s) {
  // Two curved arrows chasing each other round a circle.
  cairo_new_path(cr);
  for (int k = 0; k < 2; k++) {
    double a0 = k * M_PI + 0.3, a1 = a0 + M_PI * 0.75;
    double r = s * 0.3, t = s * 0.08;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r + t, a0, a1);
    double ax = cx + r * std::cos(a1), ay = cy + r * std::sin(a1);
    double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel
    cairo_line_to(cr, ax + std::cos(a1) * t * 2.2, ay + std::sin(a1) * t * 2.2);
    cairo_line_to(cr, ax + tx * t * 3, ay + ty * t * 3);
    cairo_line_to(cr, ax - std::cos(a1) * t * 2.2, ay - std::sin(a1) * t * 2.2);
    cairo_arc_negative(cr, cx, cy, r - t, a1, a0);
    cairo_close_path(cr);
  }
}

void shield_path(cairo_t *cr, double x, double y, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + h * 0.12);
  cairo_curve_to(cr, x + w * 0.3, y + h * 0.1, x + w * 0.4, y + h * 0.05, x + w / 2, y);
  cairo_curve_to(cr, x + w * 0.6, y + h * 0.05, x + w * 0.7, y + h * 0.1, x + w, y + h * 0.12);
  cairo_curve_to(cr, x + w, y + h * 0.6, x + w * 0.8, y + h * 0.85, x + w / 2, y + h);
  cairo_curve_to(cr, x + w * 0.2, y + h * 0.85, x, y + h * 0.6, x, y + h * 0.12);
  cairo_close_path(cr);
}

}  // namespace

void paint_shield(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  bool key = p.str("kind", "key") == "key";
  bool glow = p.str("mode", "icon") == "glow";
  Rgba col = p.color("color", key ? "gold" : "scrambler");
  if (glow) {
    // A ring of light around a block, with the emblem small in the corner.
    double m = p.num("margin", 4);
    path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, 5);
    cairo_path_t *ring = cairo_copy_path(cr);
    cairo_new_path(cr);
    draw_glow(cr, ring, rgba_alpha(col, 0.9), 3, 2);
    cairo_append_path(cr, ring);
    set_rgba(cr, rgba_scale(col, 1.3));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_path_destroy(ring);
    double s = c.w * 0.34;
    shield_path(cr, m - 1, m - 1, s * 0.85, s);
    set_rgba(cr, rgba_scale(col, 0.8));
    cairo_fill_preserve(cr);
    set_rgba(cr, p.color("edge", "ink"));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    return;
  }
  double m = c.w * 0.06;
  shield_path(cr, m, m, c.w - 2 * m, c.h - 2 * m);
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.6"), 1, 2, 2);
  Rgba field = p.color("field", key ? "shield-blue" : "shield-red");
  cairo_append_path(cr, shape);
  set_linear(cr, 0, m, rgba_scale(field, 1.25), 0, c.h - m, rgba_scale(field, 0.7));
  cairo_fill(cr);
  draw_bevel(cr, shape, p.color("light", "#ffffff@0.45"), p.color("dark", "#000000@0.45"), 2);
  cairo_append_path(cr, shape);
  set_rgba(cr, p.color("rim", "gold"));
  cairo_set_line_width(cr, c.w * 0.06);
  cairo_stroke(cr);
  if (key)
    key_shape(cr, c.w / 2.0, c.h * 0.47, c.w * 0.72);
  else
    scrambler_shape(cr, c.w / 2.0, c.h * 0.46, c.w * 0.8);
  cairo_path_t *emblem = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, emblem, p.color("emblem-shadow", "#000000@0.6"), 0.8, 1.2, 1);
  cairo_append_path(cr, emblem);
  set_linear(cr, 0, c.h * 0.3, p.color("emblem", key ? "gold-light" : "#f4f0ff"), 0, c.h * 0.65,
             p.color("emblem-low", key ? "gold" : "scrambler"));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_path_destroy(emblem);
  cairo_path_destroy(shape);
}
