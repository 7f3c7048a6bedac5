// Board tile painters: lettered sandstone blocks, the selection, slidey and
// bonus overlays, iron bars, score digits and the shields.
#include <cmath>
#include <vector>

#include "painters.h"

void stone_block(cairo_t *cr, double x, double y, double w, double h, Rgba base, double radius, uint32_t seed) {
  path_round_rect(cr, x, y, w, h, radius);
  cairo_path_t *shape = cairo_copy_path(cr);
  Canvas body = canvas_like(cairo_get_target(cr));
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
  // A cold wet sheen that deepens with every stage, light enough over the
  // middle for the letter to read through it...
  path_round_rect(cr, 1, 1, c.w - 2, c.h - 2, 3);
  cairo_path_t *face = cairo_copy_path(cr);
  set_linear(cr, 0, 0, rgba_alpha(rgba_scale(sheen, 1.3), 0.06 + 0.05 * stage), 0, c.h,
             rgba_alpha(sheen, 0.16 + 0.08 * stage));
  cairo_fill(cr);
  draw_glow(cr, face, rgba_alpha(rgba_scale(sheen, 0.8), 0.25 + 0.15 * stage), 2, 1);
  cairo_path_destroy(face);
  // ...cracks running down from the top edge...
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 21));
  cairo_new_path(cr);
  for (int k = 0; k < stage; k++) {
    double x = (k % 2 ? c.w * 0.7 : c.w * 0.22) + (art_hash01(k, 0, seed) - 0.5) * 6, y = 1.5;
    cairo_move_to(cr, x, y);
    for (int s = 0; s < 1 + stage; s++) {
      x += (art_hash01(k, s + 2, seed) - 0.5) * 6;
      y += 2.5 + art_hash01(k, s + 9, seed) * 2;
      cairo_line_to(cr, x, y);
    }
  }
  cairo_path_t *cracks = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, 0.7, 0.7);
  cairo_append_path(cr, cracks);
  set_rgba(cr, rgba_alpha(p.color("crack-light", "#fff4dc"), 0.5));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, cracks);
  set_rgba(cr, rgba_alpha(p.color("crack", "ink"), 0.7));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_path_destroy(cracks);
  // ...and small downward chevrons along the bottom edge, one per stage,
  // warning of the slide (`flow` moves them down, for frames that make them
  // run).
  Rgba arrow = p.color("arrow", "slide-arrow");
  for (int k = 0; k < stage; k++) {
    double cy = c.h - 3 - k * 3.6 + p.num("flow", 0);
    cairo_move_to(cr, c.w / 2.0 - 5, cy - 3);
    cairo_line_to(cr, c.w / 2.0, cy);
    cairo_line_to(cr, c.w / 2.0 + 5, cy - 3);
  }
  set_rgba(cr, rgba_alpha(rgba_scale(arrow, 0.25), 0.85));
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  set_rgba(cr, arrow);
  cairo_set_line_width(cr, 1.4);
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
  // shackle; an open lock has it raised, its short leg out of the body
  double lift = p.num("open", 0) != 0 ? h * 0.12 : 0;
  cairo_set_line_width(cr, w * 0.14);
  set_rgba(cr, rgba_scale(iron, 0.55));
  cairo_arc(cr, w / 2, h * 0.38 - lift, w * 0.26, M_PI, 2 * M_PI);
  cairo_line_to(cr, w * 0.76, h * 0.5 - (lift > 0 ? lift + h * 0.04 : 0));
  cairo_move_to(cr, w * 0.24, h * 0.5);
  cairo_line_to(cr, w * 0.24, h * 0.38 - lift);
  cairo_stroke(cr);
  set_rgba(cr, rgba_scale(iron, 1.5));
  cairo_set_line_width(cr, w * 0.04);
  cairo_arc(cr, w / 2, h * 0.38 - lift, w * 0.26, M_PI * 1.1, M_PI * 1.6);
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

namespace {

// One straight piece of iron with light along its upper or left side.
void iron_piece(cairo_t *cr, double x, double y, double w, double h, Rgba iron) {
  cairo_rectangle(cr, x, y, w, h);
  bool flat = w >= h;
  cairo_pattern_t *pat = flat ? cairo_pattern_create_linear(0, y, 0, y + h) : cairo_pattern_create_linear(x, 0, x + w, 0);
  Rgba a = rgba_scale(iron, 1.6), b = rgba_scale(iron, 1.0), d = rgba_scale(iron, 0.45);
  cairo_pattern_add_color_stop_rgb(pat, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(pat, 0.4, b.r, b.g, b.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, d.r, d.g, d.b);
  cairo_set_source(cr, pat);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(pat);
  set_rgba(cr, rgba_scale(iron, 0.28));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// A brace from (x0, y0) to (x1, y1), t wide, as a filled quad.
void iron_brace(cairo_t *cr, double x0, double y0, double x1, double y1, double t) {
  double dx = x1 - x0, dy = y1 - y0, l = std::sqrt(dx * dx + dy * dy);
  double nx = -dy / l * t / 2, ny = dx / l * t / 2;
  cairo_move_to(cr, x0 + nx, y0 + ny);
  cairo_line_to(cr, x1 + nx, y1 + ny);
  cairo_line_to(cr, x1 - nx, y1 - ny);
  cairo_line_to(cr, x0 - nx, y0 - ny);
  cairo_close_path(cr);
}

// The whole ring of n by n cells (pitch apart) with a margin m, drawn into a
// canvas of n * pitch + 2m: rails along the ring's outer and inner edges,
// rods across it at every joint between cells and a thin one over each
// cell, crossed braces in the corners, rivets where iron meets iron.
void iron_ring_draw(Canvas &c, const ArtParams &p, int n, double pitch, double m) {
  cairo_t *cr = c.cr;
  Rgba iron = p.color("color", "iron");
  double rail = p.num("rail", 6), rod = p.num("rod", 5), thin = p.num("thin", 2.5);
  double o0 = m, o1 = m + n * pitch - 1;           // outer edges
  double i0 = m + pitch - 1, i1 = m + (n - 1) * pitch;  // inner edges (the joints)
  struct Box {
    double x, y, w, h;
  };
  std::vector<Box> rails = {
      {o0, o0, o1 - o0, rail}, {o0, o1 - rail, o1 - o0, rail}, {o0, o0, rail, o1 - o0}, {o1 - rail, o0, rail, o1 - o0},
      {o0, i0 - rail, o1 - o0, rail}, {o0, i1, o1 - o0, rail}, {i0 - rail, o0, rail, o1 - o0}, {i1, o0, rail, o1 - o0},
  };
  std::vector<Box> rods;
  for (int k = 0; k <= n; k++) {
    double j = m + k * pitch - 0.5;  // a joint (or an outer edge)
    if (k > 0 && k < n) {
      rods.push_back({j - rod / 2, o0, rod, i0 - o0});  // top band
      rods.push_back({j - rod / 2, i1, rod, o1 - i1});  // bottom band
      rods.push_back({o0, j - rod / 2, i0 - o0, rod});  // left band
      rods.push_back({i1, j - rod / 2, o1 - i1, rod});  // right band
    }
    if (k > 0 && k < n - 1 && n > 2) {
      double mid = m + k * pitch + pitch / 2 - 0.5;
      rods.push_back({mid - thin / 2, o0, thin, i0 - o0});
      rods.push_back({mid - thin / 2, i1, thin, o1 - i1});
      rods.push_back({o0, mid - thin / 2, i0 - o0, thin});
      rods.push_back({i1, mid - thin / 2, o1 - i1, thin});
    }
  }
  auto all = [&](cairo_t *ctx) {
    for (const Box &b : rods) cairo_rectangle(ctx, b.x, b.y, b.w, b.h);
    for (const Box &b : rails) cairo_rectangle(ctx, b.x, b.y, b.w, b.h);
    for (int cx = 0; cx < 2; cx++)
      for (int cy = 0; cy < 2; cy++) {
        double x0 = cx ? o1 : o0, y0 = cy ? o1 : o0, x1 = cx ? i1 : i0, y1 = cy ? i1 : i0;
        iron_brace(ctx, x0, y0, x1, y1, thin + 0.5);
        iron_brace(ctx, x0, y1, x1, y0, thin + 0.5);
      }
  };
  // The ring's band as a clip: the inner square stays untouched.
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, c.w, c.h);
  cairo_rectangle(cr, i0 + 1, i0 + 1, i1 - i0 - 1, i1 - i0 - 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // A shadow wash over the locked cells, then the iron's own shadow.
  cairo_new_path(cr);
  cairo_rectangle(cr, o0, o0, o1 - o0, o1 - o0);
  set_rgba(cr, p.color("shade", "#1a1410@0.28"));
  cairo_fill(cr);
  all(cr);
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.55"), 1.5, 2, 2);
  cairo_path_destroy(shape);
  // Braces first, then rods, rails on top.
  for (int cx = 0; cx < 2; cx++)
    for (int cy = 0; cy < 2; cy++) {
      double x0 = cx ? o1 : o0, y0 = cy ? o1 : o0, x1 = cx ? i1 : i0, y1 = cy ? i1 : i0;
      iron_brace(cr, x0, y0, x1, y1, thin + 0.5);
      iron_brace(cr, x0, y1, x1, y0, thin + 0.5);
    }
  set_rgba(cr, rgba_scale(iron, 0.75));
  cairo_fill_preserve(cr);
  set_rgba(cr, rgba_scale(iron, 0.3));
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  for (const Box &b : rods) iron_piece(cr, b.x, b.y, b.w, b.h, iron);
  for (const Box &b : rails) iron_piece(cr, b.x, b.y, b.w, b.h, iron);
  // Rivets where the thick rods meet the rails, and at the corners.
  double rr = rail * 0.32;
  for (int k = 0; k <= n; k++) {
    double j = k == 0 ? o0 + rail / 2 : k == n ? o1 - rail / 2 : m + k * pitch - 0.5;
    for (double e : {o0 + rail / 2, i0 - rail / 2, i1 + rail / 2, o1 - rail / 2}) {
      rivet(cr, j, e, rr, iron);
      rivet(cr, e, j, rr, iron);
    }
  }
  cairo_reset_clip(cr);
}

}  // namespace

void paint_iron_ring(Canvas &c, const ArtParams &p, const ArtContext &) {
  int n = static_cast<int>(p.num("cells", 10));
  double pitch = p.num("pitch", 39), m = p.num("margin", 3);
  std::string side = p.str("side", "full");
  if (n < 2) p.fail("an iron ring needs at least 2 cells a side");
  int full = static_cast<int>(n * pitch + 2 * m);
  if (side == "full") {
    if (c.w != full || c.h != full) p.fail("a full ring of " + std::to_string(n) + " cells is " + std::to_string(full) + " square");
    iron_ring_draw(c, p, n, pitch, m);
    return;
  }
  // One side of the ring: the top and bottom sides run the full width, the
  // left and right ones fit between them. Each piece is the region of the
  // full drawing it covers, so the four laid together give the whole ring.
  int band = static_cast<int>(pitch + 2 * m);
  double ox = 0, oy = 0;
  int w = full, h = band;
  if (side == "bottom") {
    oy = full - band;
  } else if (side == "left" || side == "right") {
    w = band;
    h = full - 2 * band;
    oy = band;
    ox = side == "left" ? 0 : full - band;
  } else if (side != "top") {
    p.fail("unknown ring side " + side);
  }
  if (c.w != w || c.h != h) p.fail("the " + side + " side is " + std::to_string(w) + "x" + std::to_string(h));
  Canvas whole = canvas_new(full, full);
  iron_ring_draw(whole, p, n, pitch, m);
  cairo_set_source_surface(c.cr, whole.surface, -ox, -oy);
  cairo_paint(c.cr);
  canvas_free(whole);
}

void paint_bonus(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba gold = p.color("color", "gold");
  // Gold inlay along the block's rim; triple bonuses have two lines of it,
  // so that they differ from the doubles by more than the coin's small digit.
  path_round_rect(cr, 1.5, 1.5, c.w - 3, c.h - 3, 3);
  set_rgba(cr, rgba_scale(gold, 1.1));
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  if (p.num("rims", 1) >= 2) {
    // The second line is the dark gold, which stands out from the block's
    // sandstone in lightness too.
    path_round_rect(cr, 4.5, 4.5, c.w - 9, c.h - 9, 2);
    set_rgba(cr, p.color("inner", "gold-dark"));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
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
    // The two kinds differ in shape as well as colour, for players who do
    // not tell the colours apart: the key's ring is whole, the scrambler's
    // broken into dashes, and each corner shield carries its own emblem.
    double m = p.num("margin", 4);
    path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, 5);
    cairo_path_t *ring = cairo_copy_path(cr);
    cairo_new_path(cr);
    draw_glow(cr, ring, rgba_alpha(col, key ? 0.9 : 0.6), 3, 2);
    cairo_append_path(cr, ring);
    set_rgba(cr, rgba_scale(col, 1.3));
    if (key) {
      cairo_set_line_width(cr, 1.5);
    } else {
      const double dash[] = {4.5, 3.5};
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, 2.2);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_path_destroy(ring);
    double s = c.w * 0.42;
    shield_path(cr, m - 2, m - 2, s * 0.85, s);
    set_rgba(cr, rgba_scale(col, 0.8));
    cairo_fill_preserve(cr);
    set_rgba(cr, p.color("edge", "ink"));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    double ex = m - 2 + s * 0.425, ey = m - 2 + s * 0.45;
    if (key)
      key_shape(cr, ex, ey, s * 0.62);
    else
      scrambler_shape(cr, ex, ey, s * 0.7);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set_rgba(cr, p.color("emblem", "#fffdf4"));
    cairo_fill(cr);
    return;
  }
  double m = c.w * 0.06;
  if (p.str("mode", "icon") == "niche") {
    // The empty place where a shield hangs: a shield-shaped hollow.
    shield_path(cr, m, m, c.w - 2 * m, c.h - 2 * m);
    cairo_path_t *hollow = cairo_copy_path(cr);
    set_rgba(cr, p.color("hollow", "#1c120a@0.55"));
    cairo_fill(cr);
    draw_bevel(cr, hollow, p.color("dark", "#000000@0.6"), p.color("light", "#ffe8c0@0.35"), 2.5);
    cairo_path_destroy(hollow);
    return;
  }
  if (p.str("mode", "icon") != "icon") p.fail("mode is icon, glow or niche");
  // States as for buttons: idle, hover (lit, with a gold glow), pressed.
  std::string state = p.str("state", "idle");
  bool hover = state == "hover", pressed = state == "pressed";
  if (!hover && !pressed && state != "idle") p.fail("unknown shield state " + state);
  if (pressed) cairo_translate(cr, 0, 1);
  shield_path(cr, m, m, c.w - 2 * m, c.h - 2 * m);
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  if (hover) draw_glow(cr, shape, p.color("glow", "gold-light@0.9"), 4, 2);
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.6"), 1, pressed ? 1 : 2, pressed ? 1 : 2);
  Rgba field = p.color("field", key ? "shield-blue" : "shield-red");
  if (hover) field = rgba_scale(field, 1.15);
  if (pressed) field = rgba_scale(field, 0.8);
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
