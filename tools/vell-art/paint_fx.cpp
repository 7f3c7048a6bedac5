// Effect sprites: dust puffs, sparkles, the scrambler's swirl and soft
// flashes. The movie player cannot fade an image that has its own
// transparency, so every effect comes as a short series of frames drawn here
// with growing size and falling opacity (keys `spread`, `size`, `alpha`).
#include <cmath>

#include "painters.h"

// Every lump and grain position comes from art_hash01 of the index, a slot number and `seed`. Only
// the size and alpha keys change the look between frames that share a seed. On a 64x64 canvas with
// spread 1, big is 32, lump centres lie 8 to 17.6 px out and lump radii run from 13.4 to 21.4 px.
void paint_puff(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "sandstone*0.85");
  double alpha = p.num("alpha", 1);
  double spread = p.num("spread", 1);
  int lumps = static_cast<int>(p.num("lumps", 7));
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 11));
  double cx = c.w / 2.0, cy = c.h / 2.0 + p.num("dy", 0);
  double big = std::min(c.w, c.h) / 2.0 * spread;
  // Lumps of dust around the centre, each a soft disc lit from above.
  for (int i = 0; i < lumps; i++) {
    // Each lump stays in its own sector, because the jitter adds at most 0.8 of a slot. With 7
    // lumps, lump 2 sits between 2 and 2.8 sevenths of a turn, so the lumps never bunch on one
    // side.
    double a = (i + art_hash01(i, 0, seed) * 0.8) * 2 * M_PI / lumps;
    double d = big * (0.25 + 0.3 * art_hash01(i, 1, seed));
    double r = big * (0.42 + 0.25 * art_hash01(i, 2, seed));
    // `stretch` widens the ring of lump centres and `flat` squashes it, by default into an ellipse
    // 0.75 as tall as it is wide. The lump radius r stays round.
    double x = cx + d * std::cos(a) * p.num("stretch", 1), y = cy + d * std::sin(a) * p.num("flat", 0.75);
    Rgba hi = rgba_scale(col, 1.25), lo = rgba_scale(col, 0.8);
    double k = alpha * p.num("density", 0.55);
    // The gradient's small inner circle sits up and left of the lump centre, so the bright stop
    // lands there and lights the lump from above. The last stop has alpha 0, so neighbouring lumps
    // blend into one cloud.
    cairo_pattern_t *pat = cairo_pattern_create_radial(x - r * 0.25, y - r * 0.3, r * 0.05, x, y, r);
    cairo_pattern_add_color_stop_rgba(pat, 0, hi.r, hi.g, hi.b, k);
    cairo_pattern_add_color_stop_rgba(pat, 0.55, lo.r, lo.g, lo.b, k * 0.7);
    cairo_pattern_add_color_stop_rgba(pat, 1, lo.r, lo.g, lo.b, 0);
    cairo_set_source(cr, pat);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
  }
  // A little grit in the cloud.
  int grains = static_cast<int>(p.num("grains", 10));
  // The grit is darker than the dust and takes 0.8 of the frame's alpha, so it fades out together
  // with the cloud.
  Rgba grit = rgba_alpha(rgba_scale(col, 0.55), alpha * 0.8);
  for (int i = 0; i < grains; i++) {
    // Taking the square root of the hash spreads the grains evenly over the disc's area instead of
    // crowding the middle. The disc radius is 0.85 big.
    double a = art_hash01(i, 5, seed) * 2 * M_PI, d = big * 0.85 * std::sqrt(art_hash01(i, 6, seed));
    set_rgba(cr, grit);
    // The vertical squash here is fixed at 0.8 and does not follow `flat`. Grain radii run from
    // 0.6 to 1.6 px.
    cairo_arc(cr, cx + d * std::cos(a) * p.num("stretch", 1), cy + d * std::sin(a) * 0.8,
              0.6 + art_hash01(i, 7, seed), 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Three layers drawn in order: a halo, the spikes, and a bright core. All are scaled from len,
// which is half the shorter side times `size`, so a series of frames can grow the sparkle through
// `size` alone.
void paint_sparkle(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "gold-light"), core = p.color("core", "#ffffff");
  double alpha = p.num("alpha", 1);
  double cx = c.w / 2.0, cy = c.h / 2.0;
  double len = std::min(c.w, c.h) / 2.0 * p.num("size", 0.95);
  int rays = static_cast<int>(p.num("rays", 4));
  double turn = p.num("rotate", 0) * M_PI / 180;
  // Halo.
  double halo = len * p.num("halo", 0.55);
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, halo);
  cairo_pattern_add_color_stop_rgba(pat, 0, col.r, col.g, col.b, 0.75 * alpha);
  cairo_pattern_add_color_stop_rgba(pat, 1, col.r, col.g, col.b, 0);
  cairo_set_source(cr, pat);
  cairo_arc(cr, cx, cy, halo, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  // Tapered rays, long and short in turn.
  for (int i = 0; i < rays * 2; i++) {
    // Spikes are spaced π/rays apart. With rays 4 there are 8 spikes: long ones at `rotate` plus
    // 0, 90, 180 and 270 degrees, and short ones halfway between.
    double a = turn + i * M_PI / rays;
    double l = i % 2 ? len * p.num("short", 0.45) : len;
    double w = len * (i % 2 ? 0.06 : 0.1);
    double ux = std::cos(a), uy = std::sin(a);
    // Each spike is a triangle. Its base crosses the centre at right angles to the spike, with
    // half-width w, and its tip is at distance l along the spike.
    cairo_move_to(cr, cx - uy * w, cy + ux * w);
    cairo_line_to(cr, cx + ux * l, cy + uy * l);
    cairo_line_to(cr, cx + uy * w, cy - ux * w);
    cairo_close_path(cr);
  }
  // All spikes are in one path filled once, so where they overlap near the centre the alpha is
  // laid down once rather than once per spike.
  set_rgba(cr, rgba_alpha(col, alpha));
  cairo_fill(cr);
  // The core's radius is 0.22 len. It fades from `core` at full frame alpha to transparent, over
  // the middle of the spikes.
  pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, len * 0.22);
  cairo_pattern_add_color_stop_rgba(pat, 0, core.r, core.g, core.b, alpha);
  cairo_pattern_add_color_stop_rgba(pat, 1, core.r, core.g, core.b, 0);
  cairo_set_source(cr, pat);
  cairo_arc(cr, cx, cy, len * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

// The haze is laid first, then the arms over it.
void paint_swirl(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "scrambler"), light = p.color("light", "#f4f0ff");
  double alpha = p.num("alpha", 1);
  double cx = c.w / 2.0, cy = c.h / 2.0;
  double r = std::min(c.w, c.h) / 2.0 * p.num("size", 0.95);
  double turn = p.num("angle", 0) * M_PI / 180;
  // A violet haze...
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(pat, 0, light.r, light.g, light.b, 0.55 * alpha);
  cairo_pattern_add_color_stop_rgba(pat, 0.45, col.r, col.g, col.b, 0.45 * alpha);
  cairo_pattern_add_color_stop_rgba(pat, 1, col.r, col.g, col.b, 0);
  cairo_set_source(cr, pat);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  // ...with three spiral arms winding into the middle.
  int arms = static_cast<int>(p.num("arms", 3));
  // Round caps join the separately stroked segments of an arm without visible gaps.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each arm is 24 short strokes rather than one curve, so colour, opacity and width can change
  // along its length.
  for (int a = 0; a < arms; a++) {
    const int steps = 24;
    for (int s = 0; s < steps; s++) {
      double t0 = s / double(steps), t1 = (s + 1) / double(steps);
      auto at = [&](double t, double &x, double &y) {
        // Along an arm the angle winds 2.6 radians from the inner end to the outer end. The arms
        // are spaced 2π/arms apart, and the radius grows from 0.12 r at t 0 to 0.92 r at t 1.
        double ang = turn + a * 2 * M_PI / arms + t * 2.6;
        double rr = r * (0.12 + 0.8 * t);
        x = cx + rr * std::cos(ang);
        y = cy + rr * std::sin(ang);
      };
      double x0, y0, x1, y1;
      at(t0, x0, y0);
      at(t1, x1, y1);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      // fade is 1 on the innermost segment and 1/24 on the last. Opacity therefore drops from
      // alpha to about 0.38 alpha, and line width from 0.15 r to about 0.054 r.
      double fade = 1 - t0;
      set_rgba(cr, rgba_alpha(rgba_mix(light, col, t0), alpha * (0.35 + 0.65 * fade)));
      cairo_set_line_width(cr, r * (0.05 + 0.1 * fade));
      cairo_stroke(cr);
    }
  }
}

void paint_flash(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "gold-light");
  double alpha = p.num("alpha", 1);
  double m = p.num("margin", 3);
  // A soft square of light: brightest along the rim, like light spilling
  // round the edges of a block.
  path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, p.num("radius", 5));
  // The outline is copied so the glow can be drawn around it first. The gradient fill is then laid
  // over the glow's inside part.
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_glow(cr, shape, rgba_alpha(col, alpha), p.num("width", 4), static_cast<int>(p.num("blur", 2)));
  cairo_append_path(cr, shape);
  // The gradient runs from `inner` at the centre to `outer` at 0.6 of the longer side, so the rim
  // is brighter than the middle. On a 40x40 tile that radius is 24 px.
  cairo_pattern_t *pat =
      cairo_pattern_create_radial(c.w / 2.0, c.h / 2.0, 0, c.w / 2.0, c.h / 2.0, std::max(c.w, c.h) * 0.6);
  cairo_pattern_add_color_stop_rgba(pat, 0, col.r, col.g, col.b, alpha * p.num("inner", 0.25));
  cairo_pattern_add_color_stop_rgba(pat, 1, col.r, col.g, col.b, alpha * p.num("outer", 0.6));
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  cairo_path_destroy(shape);
}

// The glow gradient's inner circle has radius 0.8 disc. Everything inside it gets the first stop's
// 0.55 alpha, and the fade runs only from there out to r. The disc drawn next covers that flat
// centre.
void paint_sun(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  double cx = c.w / 2.0, cy = c.h / 2.0, r = std::min(c.w, c.h) / 2.0;
  double disc = r * p.num("disc", 0.45);
  Rgba glow = p.color("glow", "#ffb060"), edge = p.color("color", "#ff8a3a"), core = p.color("core", "#fff2c4");
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx, cy, disc * 0.8, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(pat, 0, glow.r, glow.g, glow.b, 0.55);
  cairo_pattern_add_color_stop_rgba(pat, 1, glow.r, glow.g, glow.b, 0);
  cairo_set_source(cr, pat);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  // The offset start circle puts the pale core up and to the left of the disc centre. It shades to
  // `color` at the disc's edge.
  pat = cairo_pattern_create_radial(cx - disc * 0.2, cy - disc * 0.25, disc * 0.1, cx, cy, disc);
  cairo_pattern_add_color_stop_rgb(pat, 0, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, edge.r, edge.g, edge.b);
  cairo_set_source(cr, pat);
  cairo_arc(cr, cx, cy, disc, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

// Everything scales with the canvas width: the body radius is 0.36 w, and the body's bottom sits 2
// px above the canvas bottom. The antenna and arms are stroked before the body is filled, so the
// body covers their inner ends.
void paint_zorbo(Canvas &c, const ArtParams &p, const ArtContext &) {
  // Zorbo: a round green fellow with big eyes and an antenna, waving.
  cairo_t *cr = c.cr;
  Rgba skin = p.color("color", "#62c04a"), ink = p.color("ink", "#1d2a14");
  double w = c.w, h = c.h, cx = w / 2.0, body_r = w * 0.36, cy = h - body_r - 2;
  int pose = static_cast<int>(p.num("pose", 0));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // antenna
  cairo_move_to(cr, cx + body_r * 0.1, cy - body_r * 0.9);
  cairo_curve_to(cr, cx + body_r * 0.2, cy - body_r * 1.25, cx + body_r * 0.45, cy - body_r * 1.3, cx + body_r * 0.5,
                 cy - body_r * 1.45);
  set_rgba(cr, rgba_scale(skin, 0.6));
  cairo_set_line_width(cr, w * 0.03);
  cairo_stroke(cr);
  set_rgba(cr, p.color("bobble", "#ffd23a"));
  cairo_arc(cr, cx + body_r * 0.5, cy - body_r * 1.45, w * 0.045, 0, 2 * M_PI);
  cairo_fill(cr);
  // arms: the left one rests, the right one waves (pose 0 low, 1 high)
  set_rgba(cr, rgba_scale(skin, 0.85));
  cairo_set_line_width(cr, w * 0.07);
  cairo_move_to(cr, cx - body_r * 0.85, cy + body_r * 0.2);
  cairo_line_to(cr, cx - body_r * 1.15, cy + body_r * 0.6);
  // The waving arm ends 0.5 body_r out at angle ang, with its rise stretched by 1.6. Pose 0 puts
  // the hand about 0.44 body_r right and 0.38 up; pose 1 puts it about 0.23 right and 0.71 up. Any
  // nonzero pose acts as 1.
  double ang = pose ? -1.1 : -0.5;
  cairo_move_to(cr, cx + body_r * 0.85, cy - body_r * 0.05);
  cairo_line_to(cr, cx + body_r * (0.85 + 0.5 * std::cos(ang)), cy - body_r * 0.05 + body_r * 0.5 * std::sin(ang) * 1.6);
  cairo_stroke(cr);
  // body
  cairo_arc(cr, cx, cy, body_r, 0, 2 * M_PI);
  // The circle is copied because the shadow, the gradient fill and the ink outline each need it,
  // and cairo_fill and cairo_stroke clear the current path.
  cairo_path_t *body = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, body, p.color("shadow", "#000000@0.45"), 1, 2, 2);
  // The small start circle, up and left of the centre, puts the 1.35 highlight there. The body
  // darkens to 0.7 at its edge.
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx - body_r * 0.35, cy - body_r * 0.4, body_r * 0.1, cx, cy, body_r);
  Rgba hi = rgba_scale(skin, 1.35), lo = rgba_scale(skin, 0.7);
  cairo_pattern_add_color_stop_rgb(pat, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, lo.r, lo.g, lo.b);
  cairo_append_path(cr, body);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  cairo_append_path(cr, body);
  set_rgba(cr, ink);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // eyes, looking up and to the right
  for (int e = 0; e < 2; e++) {
    double ex = cx + (e ? 0.38 : -0.38) * body_r, ey = cy - body_r * 0.22, er = body_r * 0.3;
    set_rgba(cr, p.color("eye", "#ffffff"));
    cairo_arc(cr, ex, ey, er, 0, 2 * M_PI);
    // cairo_fill_preserve keeps the eye circle so it can be outlined in ink.
    cairo_fill_preserve(cr);
    set_rgba(cr, ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The pupil is shifted right and up inside the eye, and the glint sits further up and right on
    // the pupil, so both eyes look up and to the right.
    cairo_arc(cr, ex + er * 0.25, ey - er * 0.15, er * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
    set_rgba(cr, p.color("glint", "#ffffff"));
    cairo_arc(cr, ex + er * 0.35, ey - er * 0.3, er * 0.14, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // a wide smile
  cairo_arc(cr, cx, cy + body_r * 0.2, body_r * 0.42, 0.2 * M_PI, 0.8 * M_PI);
  set_rgba(cr, ink);
  cairo_set_line_width(cr, w * 0.03);
  cairo_stroke(cr);
  cairo_path_destroy(body);
}
