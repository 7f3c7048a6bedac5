// Interface painters: title lettering, menu plaques, the parchment scroll,
// the window icon, the studio logo pieces and composed previews.
#include <cmath>
#include <sstream>

#include "painters.h"

namespace {

// Any name other than "display", "bold" or "sans" falls back to the plain serif, so a misspelt
// font key draws in serif without an error.
const ArtFont &pick_font(const ArtContext &ctx, const std::string &name) {
  if (name == "display") return ctx.display;
  if (name == "bold") return ctx.serif_bold;
  if (name == "sans") return ctx.sans_bold;
  return ctx.serif;
}

// The plaque outline for a button: stone plaques have chamfered corners,
// wooden ones are rounded boards.
void plaque_path(cairo_t *cr, double x, double y, double w, double h, bool wood) {
  // Starts a fresh path so the outline is never joined to leftover segments; callers copy the
  // current path right after this call.
  cairo_new_path(cr);
  if (wood) {
    // Wooden boards round their corners with a radius of 0.22 of the height.
    path_round_rect(cr, x, y, w, h, h * 0.22);
    return;
  }
  // Each stone corner is cut back by k along both edges; for h = 40, k = 11.2, so the top edge
  // runs from x + 11.2 to x + w - 11.2.
  double k = h * 0.28;
  cairo_move_to(cr, x + k, y);
  cairo_line_to(cr, x + w - k, y);
  cairo_line_to(cr, x + w, y + k);
  cairo_line_to(cr, x + w, y + h - k);
  cairo_line_to(cr, x + w - k, y + h);
  cairo_line_to(cr, x + k, y + h);
  cairo_line_to(cr, x, y + h - k);
  cairo_line_to(cr, x, y + k);
  cairo_close_path(cr);
}

}  // namespace

// Builds the centred text path once, fills a lit copy shifted down-right, fills the ink over it at
// the true position, then bevels the inside; the path is freed here.
void carved_text(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double cx, double cy,
                 Rgba ink, Rgba light, double depth) {
  cairo_path_t *path = art_text_path_centred(cr, font, size, text, cx, cy);
  // The lit lower lip of the cut, just outside the letter.
  cairo_save(cr);
  // With depth 1.4 the lit copy moves 0.84 px right and down; only the sliver the ink fill leaves
  // uncovered stays visible as the lip.
  cairo_translate(cr, depth * 0.6, depth * 0.6);
  cairo_append_path(cr, path);
  set_rgba(cr, light);
  cairo_fill(cr);
  cairo_restore(cr);
  // The fill above used up the path and the restore undid the shift, so the path is appended again
  // at its true place.
  cairo_append_path(cr, path);
  set_rgba(cr, ink);
  cairo_fill(cr);
  // Inside the cut: shadow under the upper-left wall, light on the lower-right.
  draw_bevel(cr, path, rgba_alpha(rgba_scale(ink, 0.4), 0.9), rgba_alpha(light, light.a * 0.6), depth);
  cairo_path_destroy(path);
}

void paint_title_text(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  std::string text = p.str("text", "Vell Castle");
  const ArtFont &font = pick_font(ctx, p.str("font", "display"));
  double size = p.num("size", 80);
  // The letters are centred horizontally, with their centre raised by "lift" pixels (4 by default)
  // above the canvas middle.
  cairo_path_t *path = art_text_path_centred(cr, font, size, text, c.w / 2.0, c.h / 2.0 - p.num("lift", 4),
                                             p.num("tracking", 0));
  double outline = p.num("outline", 6);
  // The shadow goes first so the outline, fill and bevel all land on top of it.
  draw_shadow(cr, path, p.color("shadow", "#000000@0.65"), p.num("shadow-dx", 3), p.num("shadow-dy", 5),
              static_cast<int>(p.num("shadow-blur", 4)));
  cairo_append_path(cr, path);
  set_rgba(cr, p.color("edge", "ink"));
  cairo_set_line_width(cr, outline);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The stroke is centred on the glyph edge and the fill below covers its inner half, so only
  // outline / 2 shows outside the letters (3 px with the default 6).
  cairo_stroke(cr);
  // Stroking consumed the path, so it is appended again, both for the fill and for measuring its
  // extents.
  cairo_append_path(cr, path);
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  // The gradient spans the ink box of the whole string, so every letter shares one top-to-bottom
  // colour run rather than a run each.
  cairo_pattern_t *pat = cairo_pattern_create_linear(0, y0, 0, y1);
  Rgba top = p.color("top", "gold-light"), mid = p.color("middle", "gold"), low = p.color("bottom", "gold-dark");
  cairo_pattern_add_color_stop_rgb(pat, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(pat, 0.5, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, low.r, low.g, low.b);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  draw_bevel(cr, path, p.color("bevel-light", "#fff6d8@0.9"), p.color("bevel-dark", "#3a2208@0.8"),
             p.num("bevel", 3));
  // A thin bright line on the upper half suggests polished metal.
  cairo_save(cr);
  cairo_append_path(cr, path);
  // Clipping to the letters keeps the highlight band off the background.
  cairo_clip(cr);
  set_rgba(cr, rgba_alpha(top, 0.35));
  // The band covers the top 38% of the text height; for y0 = 20 and y1 = 100 it runs from 20 to
  // 50.4.
  cairo_rectangle(cr, 0, y0, c.w, (y1 - y0) * 0.38);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_path_destroy(path);
}

void paint_button(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  std::string state = p.str("state", "idle");
  bool wood = p.str("style", "stone") == "wood";
  bool hover = state == "hover", pressed = state == "pressed", released = state == "released";
  bool disabled = state == "disabled";
  // Only "idle", "hover", "pressed", "released" and "disabled" are accepted; anything else goes to
  // p.fail.
  if (!hover && !pressed && !released && !disabled && state != "idle") p.fail("unknown button state " + state);
  double margin = p.num("margin", 6);
  // The plaque sits one pixel above its symmetric margin, and a press moves it 2 px down, so it
  // ends one pixel below.
  double x = margin, y = margin - 1, w = c.w - 2 * margin, h = c.h - 2 * margin;
  if (pressed) y += 2;
  Rgba base = p.color("color", wood ? "wood" : "plaque-stone");
  // The states are exclusive, so at most one of these brightness factors applies.
  if (hover) base = rgba_scale(base, 1.1);
  if (released) base = rgba_scale(base, 1.18);
  if (pressed) base = rgba_scale(base, 0.82);
  if (disabled) {
    // A weighted grey of the base, darkened by 0.8; for base (0.5, 0.4, 0.3) the grey is 0.419 ×
    // 0.8 ≈ 0.335, then mixed with the base at weight 0.7.
    double grey = (base.r * 0.3 + base.g * 0.59 + base.b * 0.11) * 0.8;
    base = rgba_mix(base, Rgba{grey, grey, grey, 1}, 0.7);
  }
  plaque_path(cr, x, y, w, h, wood);
  // The outline is kept as a path object so the glow, shadow, body, bevel and rim can each append
  // it; the live path is cleared so nothing else draws it.
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  // Only lit states glow; "released" gets the stronger colour, radius 6 and strength 4 against 4
  // and 3.
  if (hover || released)
    draw_glow(cr, shape, p.color("glow", released ? "gold-light@0.95" : "gold@0.8"), released ? 6 : 4,
              released ? 4 : 3);
  // A pressed plaque casts a shorter, sharper shadow (offset 1, blur 1), so it reads as nearer the
  // surface.
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.55"), 0, pressed ? 1 : 3, pressed ? 1 : 3);
  // Body with a top-to-bottom light falloff and a material texture.
  Canvas body = canvas_new(c.w, c.h);
  cairo_append_path(body.cr, shape);
  // Light falls off from 1.12 times the base at the plaque top to 0.8 times at its bottom.
  set_linear(body.cr, 0, y, rgba_scale(base, 1.12), 0, y + h, rgba_scale(base, 0.8));
  cairo_fill(body.cr);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 5));
  if (wood) {
    surface_modulate(body.surface, [&](int px, int py) {
      // Dividing x by 40 but y by 2.2 stretches the noise into horizontal streaks, and the inner
      // noise term bends them into wavy grain.
      double grain = art_fbm(px / 40.0, py / 2.2 + art_noise(px / 25.0, 0, seed) * 2, seed, 3);
      return 0.82 + 0.3 * grain;
    });
  } else {
    // Stone uses the same small scale on both axes, giving an even speckle rather than streaks.
    surface_modulate(body.surface, [&](int px, int py) { return 0.88 + 0.22 * art_fbm(px / 4.0, py / 4.0, seed, 3); });
  }
  cairo_set_source_surface(cr, body.surface, 0, 0);
  cairo_paint(cr);
  canvas_free(body);
  // For a pressed plaque the light and dark bevel colours swap, so the face looks sunk instead of
  // raised.
  if (pressed)
    draw_bevel(cr, shape, p.color("bevel-dark", "#000000@0.45"), p.color("bevel-light", "#fff4d6@0.5"), 3);
  else
    draw_bevel(cr, shape, p.color("bevel-light", "#fff4d6@0.75"), p.color("bevel-dark", "#000000@0.5"), 3);
  if (!wood) {
    // A carved groove just inside the edge frames the label.
    double g = p.num("groove", 5);
    // The groove follows the chamfered outline, inset by g on every side.
    plaque_path(cr, x + g, y + g, w - 2 * g, h - 2 * g, false);
    cairo_path_t *groove = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    // A light copy 0.8 px down-right under the dark line at the true place makes the groove read
    // as cut into the stone.
    cairo_translate(cr, 0.8, 0.8);
    cairo_append_path(cr, groove);
    set_rgba(cr, p.color("groove-light", "#fff4d6@0.45"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_append_path(cr, groove);
    set_rgba(cr, p.color("groove-dark", "#000000@0.35"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_path_destroy(groove);
  }
  // Iron or gold rim.
  cairo_append_path(cr, shape);
  // Lit states get a gold rim; otherwise wood uses a dark wood tone and stone uses ink.
  set_rgba(cr, hover || released ? p.color("rim-lit", "gold-dark") : p.color("rim", wood ? "wood*0.4" : "ink"));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  if (wood) {
    // Two pegs hold the board.
    for (int side = 0; side < 2; side++) {
      // Pegs sit 0.32 of the height in from each end, centred vertically; for h = 40 that is 12.8
      // px in, with radius 3.6 and a highlight of radius 1.2.
      double px = side ? x + w - h * 0.32 : x + h * 0.32, py = y + h / 2;
      set_rgba(cr, p.color("peg", "iron"));
      cairo_arc(cr, px, py, h * 0.09, 0, 2 * M_PI);
      cairo_fill(cr);
      set_rgba(cr, rgba_alpha(p.color("peg-light", "#ffffff"), 0.5));
      cairo_arc(cr, px - h * 0.025, py - h * 0.025, h * 0.03, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  std::string label = p.str("label", "");
  const ArtFont &font = pick_font(ctx, p.str("font", "bold"));
  // The label size defaults to half the plaque height.
  double size = p.num("size", h * 0.5);
  Rgba ink = hover || released ? p.color("ink-lit", "gold-light") : p.color("ink", wood ? "wood-ink" : "ink");
  // Disabled labels ignore the ink keys and use an opaque darkening of the greyed base.
  if (disabled) ink = rgba_alpha(rgba_scale(base, 0.55), 1);
  double ty = y + h / 2 + p.num("text-dy", 0);
  // Lit labels are stroked in a dark edge and then filled with a gradient from a quarter to three
  // quarters of the plaque height; other states are engraved instead.
  if (hover || released) {
    // Lit lettering stands out in gold with a dark edge.
    cairo_path_t *tp = art_text_path_centred(cr, font, size, label, c.w / 2.0, ty);
    cairo_append_path(cr, tp);
    set_rgba(cr, p.color("edge", "ink"));
    cairo_set_line_width(cr, p.num("edge-width", 2.5));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_append_path(cr, tp);
    set_linear(cr, 0, y + h * 0.25, ink, 0, y + h * 0.75, p.color("ink-lit-low", "gold"));
    cairo_fill(cr);
    cairo_path_destroy(tp);
  } else {
    carved_text(cr, font, size, label, c.w / 2.0, ty, ink, p.color("lip", "#fff2d0@0.55"), 1.4);
  }
  // The plaque outline is freed only here, after its last use by the rim.
  cairo_path_destroy(shape);
}

void paint_scroll(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  double roll = p.num("roll", 22);
  double margin = p.num("margin", 8);
  // The sheet is inset a further 0.4 of the roll size, so the rolls overhang it; with defaults
  // (roll 22, margin 8) the sheet starts at x = 16.8.
  double sx = margin + roll * 0.4, sw = c.w - 2 * sx;
  // The sheet runs between the centres of the two rolls; with defaults top = 19 and bottom = c.h -
  // 19.
  double top = margin + roll / 2, bottom = c.h - margin - roll / 2;
  Rgba paper = p.color("color", "parchment");
  // The sheet, with slightly wavy side edges.
  cairo_new_path(cr);
  cairo_move_to(cr, sx, top);
  cairo_line_to(cr, sx + sw, top);
  // The right edge is split into eight steps that wobble by up to 2.5 px; the wobble is fixed by
  // the index, so every render is the same.
  for (int i = 1; i <= 8; i++) {
    double yy = top + (bottom - top) * i / 8.0;
    cairo_line_to(cr, sx + sw + std::sin(i * 1.7) * 2.5, yy);
  }
  cairo_line_to(cr, sx, bottom);
  // The left edge is walked back up with a different sine frequency, so the two sides do not
  // mirror each other; closing the path returns to (sx, top).
  for (int i = 7; i >= 1; i--) {
    double yy = top + (bottom - top) * i / 8.0;
    cairo_line_to(cr, sx + std::sin(i * 2.3) * 2.5, yy);
  }
  cairo_close_path(cr);
  // The sheet outline is reused for the shadow, the body fill and the edge stroke.
  cairo_path_t *sheet = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, sheet, p.color("shadow", "#000000@0.5"), 4, 6, 6);
  Canvas body = canvas_new(c.w, c.h);
  cairo_append_path(body.cr, sheet);
  set_rgba(body.cr, paper);
  cairo_fill(body.cr);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 9));
  double cx = c.w / 2.0, cy = c.h / 2.0;
  surface_modulate(body.surface, [&](int x, int y) {
    // The distance is measured relative to the canvas half-size, so dx and dy are -1 at one edge
    // and 1 at the other.
    double dx = (x - cx) / (c.w / 2.0), dy = (y - cy) / (c.h / 2.0);
    // Darkening toward the rim: the distance is capped at 1 and cubed, for up to 28% loss; at dx =
    // 0.5, dy = 0 the factor is about 0.975, and at a corner it is 0.72.
    double edge = 1 - 0.28 * std::pow(std::min(1.0, std::sqrt(dx * dx * 0.8 + dy * dy * 0.6)), 3);
    // Broad, slow noise gives large blotchy stains.
    double stain = 0.9 + 0.14 * art_fbm(x / 60.0, y / 60.0, seed, 4);
    // Sampling x finely and y coarsely stretches this noise into vertical fibres; the shifted seed
    // keeps it independent of the stains.
    double fibre = 0.98 + 0.03 * art_noise(x / 1.5, y / 9.0, seed + 5);
    return edge * stain * fibre;
  });
  cairo_set_source_surface(cr, body.surface, 0, 0);
  cairo_paint(cr);
  canvas_free(body);
  set_rgba(cr, p.color("edge", "parchment*0.55"));
  cairo_set_line_width(cr, 1.2);
  cairo_append_path(cr, sheet);
  cairo_stroke(cr);
  cairo_path_destroy(sheet);
  // Rolled ends: cylinders with wooden knobs.
  Rgba rollc = p.color("roll-color", "parchment*0.92");
  for (int end = 0; end < 2; end++) {
    double ry = end ? bottom : top;
    double rx = margin, rw = c.w - 2 * margin;
    // Each roll is shaded dark at its top, brightest at 0.35 of its height and darker still at its
    // bottom, which reads as a lit cylinder.
    cairo_pattern_t *pat = cairo_pattern_create_linear(0, ry - roll / 2, 0, ry + roll / 2);
    Rgba hi = rgba_scale(rollc, 1.15), lo = rgba_scale(rollc, 0.55);
    cairo_pattern_add_color_stop_rgb(pat, 0, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(pat, 0.35, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(pat, 1, lo.r * 0.8, lo.g * 0.8, lo.b * 0.8);
    // The roll body is inset half a roll at each end so it runs between the knob centres.
    path_round_rect(cr, rx + roll * 0.5, ry - roll / 2, rw - roll, roll, roll * 0.3);
    cairo_set_source(cr, pat);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
    Rgba knob = p.color("knob", "wood");
    for (int side = 0; side < 2; side++) {
      // The knobs are centred on the ends of the roll body and drawn after it, so they cover its
      // rounded ends; each gradient centre sits up-left for a highlight.
      double kx = side ? rx + rw - roll * 0.5 : rx + roll * 0.5;
      cairo_pattern_t *kp = cairo_pattern_create_radial(kx - roll * 0.15, ry - roll * 0.15, 1, kx, ry, roll * 0.5);
      Rgba k1 = rgba_scale(knob, 1.4), k2 = rgba_scale(knob, 0.5);
      cairo_pattern_add_color_stop_rgb(kp, 0, k1.r, k1.g, k1.b);
      cairo_pattern_add_color_stop_rgb(kp, 1, k2.r, k2.g, k2.b);
      cairo_arc(cr, kx, ry, roll * 0.5, 0, 2 * M_PI);
      cairo_set_source(cr, kp);
      cairo_fill(cr);
      cairo_pattern_destroy(kp);
    }
  }
  // The seal is drawn unless "seal" is set to 0.
  if (p.num("seal", 1) != 0) {
    // Red wax seal with a ribbon tail, pressed with a tower mark.
    double r = p.num("seal-r", 24);
    // By default the seal is centred horizontally just above the bottom roll; with defaults its
    // centre is c.h - 42.2.
    double scx = p.num("seal-x", c.w / 2.0), scy = p.num("seal-y", bottom - roll * 0.4 - r * 0.6);
    Rgba wax = p.color("seal-color", "wax");
    // The ribbon tails are drawn before the wax blob, so the blob covers their upper ends; side -1
    // and side 1 mirror each tail.
    set_rgba(cr, rgba_scale(wax, 0.8));
    for (int side = -1; side <= 1; side += 2) {
      cairo_new_path(cr);
      cairo_move_to(cr, scx + side * r * 0.2, scy);
      cairo_line_to(cr, scx + side * r * 0.9, scy + r * 2.0);
      cairo_line_to(cr, scx + side * r * 0.55, scy + r * 1.75);
      cairo_line_to(cr, scx + side * r * 0.35, scy + r * 2.1);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_new_path(cr);
    // The first line_to after a new path acts as a move_to; each radius wobbles by at most 11% to
    // give an uneven blob.
    for (int i = 0; i <= 24; i++) {
      double a = i * 2 * M_PI / 24;
      double rr = r * (1 + 0.07 * std::sin(i * 2.9) + 0.04 * std::cos(i * 5.3));
      cairo_line_to(cr, scx + rr * std::cos(a), scy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_path_t *blob = cairo_copy_path(cr);
    cairo_new_path(cr);
    draw_shadow(cr, blob, p.color("seal-shadow", "#000000@0.5"), 1.5, 2.5, 2);
    cairo_pattern_t *wp = cairo_pattern_create_radial(scx - r * 0.3, scy - r * 0.3, 1, scx, scy, r * 1.1);
    Rgba w1 = rgba_scale(wax, 1.3), w2 = rgba_scale(wax, 0.6);
    cairo_pattern_add_color_stop_rgb(wp, 0, w1.r, w1.g, w1.b);
    cairo_pattern_add_color_stop_rgb(wp, 1, w2.r, w2.g, w2.b);
    cairo_append_path(cr, blob);
    cairo_set_source(cr, wp);
    cairo_fill(cr);
    cairo_pattern_destroy(wp);
    // The pressed ring and a small tower in the middle.
    cairo_new_path(cr);
    cairo_arc(cr, scx, scy, r * 0.68, 0, 2 * M_PI);
    cairo_path_t *ring = cairo_copy_path(cr);
    cairo_new_path(cr);
    // The dark colour goes on the upper-left wall and the light one on the lower-right, as in
    // carved_text, so the ring looks pressed into the wax.
    draw_bevel(cr, ring, rgba_alpha(rgba_scale(wax, 0.45), 0.8), rgba_alpha(rgba_scale(wax, 1.5), 0.7), 2);
    // The tower is measured in units of t = 0.16 r; for r = 24, t = 3.84, so the tower is 15.4 px
    // wide and 16.9 px tall with a taller middle merlon.
    double t = r * 0.16;
    cairo_new_path(cr);
    cairo_move_to(cr, scx - 2 * t, scy + 2.2 * t);
    cairo_line_to(cr, scx - 2 * t, scy - 1.2 * t);
    cairo_line_to(cr, scx - 1.2 * t, scy - 1.2 * t);
    cairo_line_to(cr, scx - 1.2 * t, scy - 0.5 * t);
    cairo_line_to(cr, scx - 0.4 * t, scy - 0.5 * t);
    cairo_line_to(cr, scx - 0.4 * t, scy - 2.2 * t);
    cairo_line_to(cr, scx + 0.4 * t, scy - 2.2 * t);
    cairo_line_to(cr, scx + 0.4 * t, scy - 0.5 * t);
    cairo_line_to(cr, scx + 1.2 * t, scy - 0.5 * t);
    cairo_line_to(cr, scx + 1.2 * t, scy - 1.2 * t);
    cairo_line_to(cr, scx + 2 * t, scy - 1.2 * t);
    cairo_line_to(cr, scx + 2 * t, scy + 2.2 * t);
    cairo_close_path(cr);
    cairo_path_t *mark = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, mark);
    set_rgba(cr, rgba_scale(wax, 0.7));
    cairo_fill(cr);
    draw_bevel(cr, mark, rgba_alpha(rgba_scale(wax, 0.4), 0.8), rgba_alpha(rgba_scale(wax, 1.5), 0.6), 1.2);
    cairo_path_destroy(mark);
    cairo_path_destroy(ring);
    cairo_path_destroy(blob);
  }
}

void paint_icon(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  // The margin scales with size; a 256 px icon gets m = 16 and a rim width of about 10.7, while a
  // 16 px icon gets m = 1 and a rim width of 1.
  double m = c.w / 16.0;
  // The fixed seed 77 gives the same grain at every icon size.
  stone_block(cr, m, m, c.w - 2 * m, c.h - 2 * m, p.color("color", "sandstone"), c.w / 7.0, 77);
  path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, c.w / 7.0);
  set_rgba(cr, p.color("rim", "gold"));
  cairo_set_line_width(cr, std::max(1.0, c.w / 24.0));
  cairo_stroke(cr);
  // The engraving depth is floored at 0.6 so small icons still show a lip.
  carved_text(cr, ctx.serif_bold, c.h * 0.72, p.str("text", "V"), c.w / 2.0, c.h / 2.0, p.color("ink", "ink"),
              p.color("lip", "#fff2d0@0.5"), std::max(0.6, c.w / 40.0));
}

void paint_logo_block(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "toy-red");
  // Worked for s = 100: d = 16 and f = 76; the front face spans (4, 20) to (80, 96) and the top
  // and side faces reach x = 96 and y = 4, leaving a 4 px margin all round.
  double s = std::min(c.w, c.h);
  double d = s * 0.16;                // depth of the visible top and side faces
  double f = s - d - s * 0.08;        // front face size
  double x = s * 0.04, y = s * 0.04 + d;
  // top face
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + d, y - d);
  cairo_line_to(cr, x + f + d, y - d);
  cairo_line_to(cr, x + f, y);
  cairo_close_path(cr);
  set_rgba(cr, rgba_scale(col, 1.35));
  cairo_fill(cr);
  // side face
  cairo_move_to(cr, x + f, y);
  cairo_line_to(cr, x + f + d, y - d);
  cairo_line_to(cr, x + f + d, y + f - d);
  cairo_line_to(cr, x + f, y + f);
  cairo_close_path(cr);
  set_rgba(cr, rgba_scale(col, 0.62));
  cairo_fill(cr);
  // front face with a soft sheen
  path_round_rect(cr, x, y, f, f, s * 0.06);
  // The front outline is copied before the fill consumes it, since the bevel needs it afterwards.
  cairo_path_t *front = cairo_copy_path(cr);
  set_linear(cr, x, y, rgba_scale(col, 1.15), x + f, y + f, rgba_scale(col, 0.85));
  cairo_fill(cr);
  draw_bevel(cr, front, p.color("light", "#ffffff@0.55"), p.color("dark", "#000000@0.35"), s * 0.035);
  std::string letter = p.str("text", "T");
  cairo_path_t *tp = art_text_path_centred(cr, ctx.serif_bold, f * 0.72, letter, x + f / 2, y + f / 2);
  draw_shadow(cr, tp, p.color("text-shadow", "#000000@0.45"), s * 0.015, s * 0.025, 1);
  cairo_append_path(cr, tp);
  set_rgba(cr, p.color("ink", "#fffaf0"));
  cairo_fill(cr);
  cairo_path_destroy(tp);
  cairo_path_destroy(front);
}

void paint_wordmark(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  std::string text = p.str("text", "Tumbly");
  const ArtFont &font = pick_font(ctx, p.str("font", "bold"));
  double size = p.num("size", c.h * 0.7);
  double tracking = p.num("tracking", 2);
  double wobble = p.num("wobble", 0);
  std::vector<std::string> colors;
  std::stringstream list(p.str("colors", "toy-red,toy-orange,toy-green,toy-blue"));
  // An empty "colors" value yields no entries, and every letter then uses the "fill" colour.
  for (std::string item; std::getline(list, item, ',');) colors.push_back(item);
  // Lay the letters out once to find the total width, then draw each with its
  // own colour and a small alternating tilt.
  std::vector<double> advances;
  double total = 0;
  for (char ch : text) {
    TextInk ink = art_text_ink(cr, font, size, std::string(1, ch));
    advances.push_back(ink.advance);
    // The width includes tracking after every letter, and the last gap is removed below; for 6
    // letters and tracking 2 that adds 10 px to the sum of advances.
    total += ink.advance + tracking;
  }
  total -= tracking;
  TextInk all = art_text_ink(cr, font, size, text);
  // The row is centred horizontally, and the ink box of the whole string is centred vertically, so
  // all letters share one baseline.
  double pen = (c.w - total) / 2, base = c.h / 2.0 - (all.y0 + all.y1) / 2;
  for (size_t i = 0; i < text.size(); i++) {
    std::string one(1, text[i]);
    cairo_save(cr);
    double mid = pen + advances[i] / 2;
    // Each letter's path is built under a transform that turns about its midpoint on the baseline;
    // even letters turn by +wobble degrees and shift 0.3 × wobble down, odd letters turn and shift
    // the other way.
    cairo_translate(cr, mid, base);
    cairo_rotate(cr, (i % 2 ? -1 : 1) * wobble * M_PI / 180);
    cairo_translate(cr, -mid, -base + (i % 2 ? -wobble * 0.3 : wobble * 0.3));
    cairo_path_t *tp = art_text_path(cr, font, size, one, pen, base);
    cairo_restore(cr);
    // The default colour reads "fill" from the same line and palette.
    Rgba col = ArtParams{p.line, p.pal}.color("fill", "#ffffff");
    if (!colors.empty()) {
      ArtLine tmp;
      // Colours cycle by letter index; with 6 letters and 4 colours, letters 4 and 5 reuse the
      // first two colours. A one-key temporary line lets each entry be read exactly like any other
      // colour key.
      tmp.keys["c"] = colors[i % colors.size()];
      col = ArtParams{&tmp, p.pal}.color("c", "#ffffff");
    }
    // Shadow, edge, fill and bevel are drawn letter by letter, so a letter's shadow can fall on
    // the letter before it.
    draw_shadow(cr, tp, p.color("shadow", "#000000@0.5"), 2, 4, 3);
    cairo_append_path(cr, tp);
    set_rgba(cr, p.color("edge", "#fffaf0"));
    cairo_set_line_width(cr, p.num("outline", 5));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_append_path(cr, tp);
    set_rgba(cr, col);
    cairo_fill(cr);
    draw_bevel(cr, tp, p.color("light", "#ffffff@0.6"), p.color("dark", "#000000@0.35"), p.num("bevel", 2));
    cairo_path_destroy(tp);
    pen += advances[i] + tracking;
  }
}

void paint_compose(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  if (p.has("background")) {
    set_rgba(c.cr, p.color("background", "#000000"));
    cairo_paint(c.cr);
  }
  // Layers are separated by ';', and each one is "PATH X Y [ALPHA]"; the path is read with >>, so
  // it cannot contain spaces.
  std::stringstream layers(p.str("layers", ""));
  for (std::string layer; std::getline(layers, layer, ';');) {
    std::stringstream parts(layer);
    std::string path;
    double x = 0, y = 0, alpha = 1;
    parts >> path >> x >> y;
    // A failed extraction stores 0, so a missing alpha is reset to full opacity.
    if (!(parts >> alpha)) alpha = 1;
    // Empty segments, such as one after a trailing ';', are skipped.
    if (path.empty()) continue;
    // Layers are read back from outdir, so each must already have been drawn earlier in the same
    // run; later layers paint over earlier ones.
    cairo_surface_t *img = art_read_png(ctx.outdir + "/" + path);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) p.fail("cannot read layer " + path + " (draw it first)");
    cairo_set_source_surface(c.cr, img, x, y);
    cairo_paint_with_alpha(c.cr, alpha);
    cairo_surface_destroy(img);
  }
}
