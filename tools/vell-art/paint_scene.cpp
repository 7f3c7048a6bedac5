// Scene painters: the sky, hills, clouds and the castle that rises stage by
// stage, and the full backdrop composed from them.
#include <cmath>

#include "painters.h"

namespace {

// Height of a hill line at x: a sum of gentle waves plus a rounded peak.
double hill_y(double x, const ArtParams &p, double w) {
  double base = p.num("horizon", 420);
  double amp = p.num("amp", 30);
  double seed = p.num("seed", 1);
  double y = base;
  // Three sine waves of falling amplitude (1, 0.45 and 0.15 of `amp`) and rising frequency. `seed`
  // shifts their phases, so different seeds give different ridges from the same settings. Heights
  // are subtracted because screen y grows downward.
  y -= amp * std::sin(x / w * M_PI * 2 * p.num("waves", 1.3) + seed);
  y -= amp * 0.45 * std::sin(x / w * M_PI * 2 * 3.1 + seed * 2.7);
  y -= amp * 0.15 * std::sin(x / w * M_PI * 2 * 7.3 + seed * 5.1);
  if (p.has("peak-x")) {
    double px = p.num("peak-x", 0), pw = p.num("peak-w", 200), ph = p.num("peak-h", 100);
    double flat = p.num("peak-flat", 0) / 2;  // a level top for a castle to stand on
    // Within the flat half-width, t is 0 and the full peak-h applies; beyond it the peak falls off
    // as a bell curve of distance over peak-w. With peak-flat 100 and peak-w 200, at 250 px from
    // peak-x t is 1 and the lift is exp(-2.2), about 0.11 of peak-h.
    double t = std::max(0.0, std::fabs(x - px) - flat) / pw;
    y -= ph * std::exp(-t * t * 2.2);
  }
  return y;
}

void hill_path(cairo_t *cr, const ArtParams &p, double w, double h) {
  cairo_new_path(cr);
  // The ridge is sampled every 2 px and the shape is closed down the canvas bottom edge, so the
  // fill covers everything below the crest.
  cairo_move_to(cr, 0, h);
  for (int x = 0; x <= static_cast<int>(w); x += 2) cairo_line_to(cr, x, hill_y(x, p, w));
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
}

// A wall of sandstone courses: stones of varied width and tone, mortar lines,
// a lit top edge per stone and an overall light from the left.
void stone_wall(cairo_t *cr, double x, double y, double w, double h, Rgba base, double course, uint32_t seed,
                bool round) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  Rgba mortar = rgba_scale(base, 0.55);
  set_rgba(cr, mortar);
  cairo_paint(cr);
  // rows rounds up, so a partial top course is laid too; it extends above y and the clip trims it.
  int rows = static_cast<int>(std::ceil(h / course));
  // Mortar gaps are at least 0.6 px, so they stay visible on small walls.
  double gap = std::max(0.6, course * 0.07);
  for (int r = 0; r < rows; r++) {
    double y1 = y + h - (r + 1) * course;  // courses are laid from the ground up
    // Each course starts up to 1.2 course left of x, so vertical joints do not line up from one
    // course to the next. Stones keep being added until one passes the right edge, which the clip
    // also trims.
    double sx = x - art_hash01(r, 7, seed) * course * 1.2;
    int k = 0;
    while (sx < x + w) {
      // Stone widths run from 1.3 to 2.5 courses and tones from 0.88 to 1.1 of base, each hashed
      // from the course and stone index.
      double sw = course * (1.3 + art_hash01(r, k, seed + 1) * 1.2);
      double tone = 0.88 + art_hash01(r, k, seed + 2) * 0.22;
      Rgba c = rgba_scale(base, tone);
      set_rgba(cr, c);
      cairo_rectangle(cr, sx + gap / 2, y1 + gap / 2, sw - gap, course - gap);
      cairo_fill(cr);
      // lit top and left edges, shaded bottom edge
      set_rgba(cr, rgba_alpha(rgba_scale(c, 1.35), 0.8));
      cairo_rectangle(cr, sx + gap / 2, y1 + gap / 2, sw - gap, std::max(0.8, course * 0.1));
      cairo_fill(cr);
      set_rgba(cr, rgba_alpha(rgba_scale(c, 0.7), 0.7));
      cairo_rectangle(cr, sx + gap / 2, y1 + course - gap / 2 - std::max(0.8, course * 0.1), sw - gap,
                      std::max(0.8, course * 0.1));
      cairo_fill(cr);
      sx += sw;
      k++;
    }
  }
  // Light from the left; towers are shaded as cylinders.
  cairo_pattern_t *pat = cairo_pattern_create_linear(x, 0, x + w, 0);
  // Round parts get a dark-lit-dark band across their width so they read as cylinders; flat walls
  // get a single gentle left-to-right darkening.
  if (round) {
    cairo_pattern_add_color_stop_rgba(pat, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(pat, 0.3, 1, 0.95, 0.8, 0.12);
    cairo_pattern_add_color_stop_rgba(pat, 0.75, 0, 0, 0, 0.2);
    cairo_pattern_add_color_stop_rgba(pat, 1, 0, 0, 0, 0.5);
  } else {
    cairo_pattern_add_color_stop_rgba(pat, 0, 1, 0.95, 0.8, 0.08);
    cairo_pattern_add_color_stop_rgba(pat, 1, 0, 0, 0, 0.22);
  }
  cairo_set_source(cr, pat);
  cairo_paint(cr);
  cairo_pattern_destroy(pat);
  cairo_restore(cr);
  // The outline is drawn after restore so the clip does not cut it; half of its width falls
  // outside the wall.
  set_rgba(cr, rgba_alpha(rgba_scale(base, 0.35), 0.9));
  cairo_set_line_width(cr, std::max(1.0, course * 0.08));
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

void merlons(cairo_t *cr, double x, double y, double w, double h, Rgba base, double course, uint32_t seed) {
  // Merlons are about 1.6 h wide, and the count is made odd so both ends get one. With w 160 and h
  // 20, n is 5, mw is 32, and merlons stand at 0, 64 and 128 with gaps between them.
  int n = std::max(2, static_cast<int>(std::round(w / (h * 1.6))));
  if (n % 2 == 0) n++;  // merlons at both ends
  double mw = w / n;
  for (int i = 0; i < n; i += 2) stone_wall(cr, x + i * mw, y, mw, h, base, course, seed + static_cast<uint32_t>(i), false);
}

// The outline is a flat bottom at y + h, straight sides up to y + r, and a semicircle of radius
// w/2 whose top is at y.
void arch_path(cairo_t *cr, double x, double y, double w, double h) {
  double r = w / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y + r);
  cairo_arc(cr, x + r, y + r, r, M_PI, 2 * M_PI);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
}

}  // namespace

void paint_sky(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  cairo_pattern_t *pat = cairo_pattern_create_linear(0, 0, 0, c.h);
  Rgba top = p.color("top", "sky-top"), mid = p.color("middle", "sky-middle"), low = p.color("bottom", "sky-bottom");
  cairo_pattern_add_color_stop_rgb(pat, 0, top.r, top.g, top.b);
  // The middle stop sits at `middle-at` of the height, 0.55 by default.
  cairo_pattern_add_color_stop_rgb(pat, p.num("middle-at", 0.55), mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, low.r, low.g, low.b);
  cairo_set_source(cr, pat);
  cairo_paint(cr);
  cairo_pattern_destroy(pat);
  // Warm glow low in the sky behind the castle.
  Rgba glow = p.color("glow", "sky-glow");
  double gx = p.num("glow-x", c.w * 0.7), gy = p.num("glow-y", c.h * 0.75), gr = p.num("glow-r", c.w * 0.6);
  pat = cairo_pattern_create_radial(gx, gy, 0, gx, gy, gr);
  // The glow's strength at its centre is the alpha of the `glow` colour itself, fading to nothing
  // at glow-r.
  cairo_pattern_add_color_stop_rgba(pat, 0, glow.r, glow.g, glow.b, glow.a);
  cairo_pattern_add_color_stop_rgba(pat, 1, glow.r, glow.g, glow.b, 0);
  cairo_set_source(cr, pat);
  cairo_paint(cr);
  cairo_pattern_destroy(pat);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 3));
  // Large, low-contrast noise, scaled from 0.97 to 1.03 of the noise, keeps the gradient from
  // looking flat.
  surface_modulate(c.surface, [&](int x, int y) { return 0.97 + 0.06 * art_fbm(x / 90.0, y / 40.0, seed, 4); });
}

void paint_hills(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba top = p.color("top", "hill-far"), bottom = p.color("bottom", "hill-far*0.7");
  double horizon = p.num("horizon", 420);
  hill_path(cr, p, c.w, c.h);
  // The hill shape is copied before the fill clears it, so it can clip the rim stroke.
  cairo_path_t *shape = cairo_copy_path(cr);
  set_linear(cr, 0, horizon - p.num("amp", 30) * 2, top, 0, c.h, bottom);
  cairo_fill(cr);
  // The noise seed is the hill seed times 97, so neighbouring hill seeds get unrelated grain and
  // tufts.
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 1) * 97);
  double grain = p.num("grain", 0.25);
  surface_modulate(c.surface, [&](int x, int y) {
    return 1 - grain / 2 + grain * art_fbm(x / 30.0, y / 12.0, seed, 4);
  });
  // Sunlit rim along the crest.
  Rgba rim = p.color("rim", "hill-rim");
  cairo_save(cr);
  cairo_append_path(cr, shape);
  // The crest line is stroked along the same samples but clipped to the hill. Only its lower half
  // shows, as a lit band about rim-width/2 deep just under the crest.
  cairo_clip(cr);
  cairo_new_path(cr);
  for (int x = 0; x <= c.w; x += 2) cairo_line_to(cr, x, hill_y(x, p, c.w));
  set_rgba(cr, rim);
  cairo_set_line_width(cr, p.num("rim-width", 5));
  cairo_stroke(cr);
  cairo_restore(cr);
  // Dark tufts of shrubs along the slopes.
  int tufts = static_cast<int>(p.num("tufts", 0));
  Rgba tuft = p.color("tuft", "hill-shade");
  for (int i = 0; i < tufts; i++) {
    double tx = art_hash01(i, 1, seed) * c.w;
    // A tuft sits at least 6 px below the crest at its x, plus up to 0.6 of the remaining depth,
    // so tufts fall on the slope and never float in the sky.
    double ty = hill_y(tx, p, c.w) + 6 + art_hash01(i, 2, seed) * (c.h - hill_y(tx, p, c.w)) * 0.6;
    double r = 2.5 + art_hash01(i, 3, seed) * 3.5;
    // A shrub: dark mass, then a lit crown up and to the left.
    set_rgba(cr, rgba_alpha(tuft, 0.7));
    cairo_arc(cr, tx, ty, r, 0, 2 * M_PI);
    cairo_arc(cr, tx + r, ty + 1, r * 0.8, 0, 2 * M_PI);
    cairo_fill(cr);
    set_rgba(cr, rgba_alpha(rgba_scale(top, 1.15), 0.6));
    cairo_arc(cr, tx - r * 0.3, ty - r * 0.35, r * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_path_destroy(shape);
}

void paint_cloud(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 1));
  int puffs = static_cast<int>(p.num("puffs", 7));
  double pad = c.h * 0.12;
  double base = c.h - pad - c.h * 0.18;
  cairo_new_path(cr);
  // A flat bottom with round puffs along the top, tallest near the middle.
  for (int i = 0; i < puffs; i++) {
    // Puffs are spaced evenly across the inner width. The sine bulge makes the middle ones bigger
    // and raises them by up to 0.35 of their radius.
    double t = (i + 0.5) / puffs;
    double cx = pad + (c.w - 2 * pad) * t;
    double bulge = std::sin(t * M_PI);
    double r = (c.h * 0.2 + c.h * 0.22 * bulge) * (0.8 + 0.4 * art_hash01(i, 0, seed));
    // The radius is capped so no puff reaches within half a pad of either side edge. The first of
    // 7 puffs on a 200x100 canvas sits at x about 25.7 and is capped to about 19.7 px.
    r = std::min(r, std::min(cx - pad * 0.5, c.w - pad * 0.5 - cx));
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, base - r * 0.35 * bulge, r, 0, 2 * M_PI);
  }
  cairo_new_sub_path(cr);
  path_round_rect(cr, pad, base - c.h * 0.12, c.w - 2 * pad, c.h * 0.3, c.h * 0.15);
  cairo_path_t *shape = cairo_copy_path(cr);
  Rgba light = p.color("light", "cloud-light"), shade = p.color("shade", "cloud-shade");
  set_linear(cr, 0, pad, light, 0, c.h - pad, shade);
  // With the winding rule the overlapping puffs and the base bar fill as one solid shape, not with
  // holes where they cross.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_path_destroy(shape);
  // Blurring softens the edge first; the noise then adds gentle shading over the blurred cloud.
  surface_blur(c.surface, static_cast<int>(p.num("soft", 2)));
  surface_modulate(c.surface, [&](int x, int y) { return 0.95 + 0.08 * art_fbm(x / 14.0, y / 10.0, seed, 3); });
}

// Walks ctx.castle in order and draws each `part` line whose first stage is at or below stage, so
// later lines paint over earlier ones. Word 1 is that stage, word 2 the kind, and words 3 to 6 are
// x, y, w and h in units where 1000 spans `size` pixels, offset by ox and oy.
void castle_draw(cairo_t *cr, const ArtContext &ctx, int stage, double ox, double oy, double size, bool hill,
                 CastleFlags flags, double wave) {
  const double k = size / 1000.0;  // castle units to pixels
  uint32_t index = 0;
  for (const ArtLine &line : ctx.castle) {
    // index counts every line, part or not, so each part's stone seed (index * 31) depends on its
    // line's position in the list.
    index++;
    if (line.words[0] != "part") continue;
    ArtParams p{&line, &ctx.palette};
    int from = static_cast<int>(p.word_num(1));
    if (from > stage) continue;
    std::string kind = p.word(2);
    if (kind == "hill" && !hill) continue;
    // With WITH nothing is skipped here. WITHOUT skips only flag parts, and ONLY skips every part
    // that is not a flag, so flags can be drawn on a layer of their own.
    if ((kind == "flag") != (flags == CastleFlags::ONLY) && flags != CastleFlags::WITH) continue;
    double x = ox + p.word_num(3) * k, y = oy + p.word_num(4) * k;
    double w = p.word_num(5) * k, h = p.word_num(6) * k;
    // A part still being built shows only its lower courses.
    double built = p.num("built", 1);
    // A part with complete-at rises in even steps from its first stage. With first stage 2,
    // complete-at 5 and stage 3, built is 2/4, so the top half is dropped and the base stays in
    // place.
    if (p.has("complete-at") && stage < static_cast<int>(p.num("complete-at", 0))) {
      int done_at = static_cast<int>(p.num("complete-at", 0));
      built = built * (stage - from + 1) / (done_at - from + 1);
      y += h * (1 - built);
      h *= built;
    }
    double course = p.num("course", 34) * k;
    Rgba stone = p.color("color", "sandstone");
    if (kind == "hill") {
      cairo_new_path(cr);
      cairo_move_to(cr, x, y + h);
      cairo_curve_to(cr, x + w * 0.2, y + h * 0.1, x + w * 0.35, y, x + w * 0.5, y);
      cairo_curve_to(cr, x + w * 0.65, y, x + w * 0.8, y + h * 0.1, x + w, y + h);
      cairo_close_path(cr);
      cairo_path_t *shape = cairo_copy_path(cr);
      Rgba g = p.color("color", "hill-near");
      set_linear(cr, 0, y, rgba_scale(g, 1.15), 0, y + h, rgba_scale(g, 0.7));
      cairo_fill(cr);
      // The bevel width of 40 k is 4 px when `size` is 100.
      draw_bevel(cr, shape, rgba_alpha(p.color("rim", "hill-rim"), 0.9), rgba_alpha(g, 0), 4 * k * 10);
      cairo_path_destroy(shape);
    } else if (kind == "wall" || kind == "tower" || kind == "base") {
      stone_wall(cr, x, y, w, h, stone, course, index * 31u, kind == "tower");
    } else if (kind == "merlons") {
      merlons(cr, x, y, w, h, stone, course, index * 31u);
    } else if (kind == "roof") {
      Rgba tile = p.color("color", "roof");
      cairo_new_path(cr);
      cairo_move_to(cr, x, y + h);
      cairo_line_to(cr, x + w / 2, y);
      cairo_line_to(cr, x + w, y + h);
      cairo_close_path(cr);
      cairo_path_t *shape = cairo_copy_path(cr);
      set_linear(cr, x, 0, rgba_scale(tile, 1.25), x + w, 0, rgba_scale(tile, 0.6));
      cairo_fill(cr);
      cairo_save(cr);
      cairo_append_path(cr, shape);
      cairo_clip(cr);
      set_rgba(cr, rgba_alpha(rgba_scale(tile, 0.45), 0.6));
      cairo_set_line_width(cr, std::max(0.7, 4 * k));
      // Tile lines are laid from the eave upward, at least 3 px apart, and clipped to the roof
      // triangle.
      for (double ty = y + h; ty > y; ty -= std::max(3.0, 36 * k)) {
        cairo_move_to(cr, x, ty);
        cairo_line_to(cr, x + w, ty);
      }
      cairo_stroke(cr);
      cairo_restore(cr);
      set_rgba(cr, rgba_scale(tile, 0.35));
      cairo_set_line_width(cr, std::max(1.0, 5 * k));
      cairo_append_path(cr, shape);
      cairo_stroke(cr);
      cairo_path_destroy(shape);
    } else if (kind == "window" || kind == "gate") {
      arch_path(cr, x, y, w, h);
      cairo_path_t *shape = cairo_copy_path(cr);
      if (kind == "gate") {
        Rgba wood = p.color("color", "wood");
        set_linear(cr, x, 0, rgba_scale(wood, 1.1), x + w, 0, rgba_scale(wood, 0.7));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_append_path(cr, shape);
        cairo_clip(cr);
        set_rgba(cr, rgba_alpha(rgba_scale(wood, 0.4), 0.8));
        cairo_set_line_width(cr, std::max(0.8, 5 * k));
        // Plank lines fall at a quarter, half and three quarters of the gate's width; the iron
        // bands are clipped to the arch.
        for (double px = x + w / 4; px < x + w - 1; px += w / 4) {
          cairo_move_to(cr, px, y);
          cairo_line_to(cr, px, y + h);
        }
        cairo_stroke(cr);
        set_rgba(cr, p.color("iron", "iron"));
        for (int band = 1; band <= 2; band++) {
          cairo_rectangle(cr, x, y + h * (0.25 + 0.4 * band) - 4 * k, w, 8 * k);
        }
        cairo_fill(cr);
        cairo_restore(cr);
      } else {
        Rgba glass = p.color("color", "window");
        set_linear(cr, 0, y, rgba_scale(glass, 1.3), 0, y + h, glass);
        cairo_fill(cr);
      }
      draw_bevel(cr, shape, rgba_alpha(rgba_scale(stone, 0.3), 0.9), rgba_alpha(rgba_scale(stone, 1.3), 0.5),
                 std::max(1.0, 7 * k));
      set_rgba(cr, rgba_scale(stone, 0.45));
      cairo_set_line_width(cr, std::max(1.0, 6 * k));
      cairo_append_path(cr, shape);
      cairo_stroke(cr);
      cairo_path_destroy(shape);
    } else if (kind == "flag") {
      Rgba cloth = p.color("color", "flag");
      set_rgba(cr, p.color("pole", "iron"));
      cairo_set_line_width(cr, std::max(1.0, 5 * k));
      cairo_move_to(cr, x, y + h);
      cairo_line_to(cr, x, y);
      cairo_stroke(cr);
      // The cloth ripples with the phase `wave` (radians): its crests move
      // out along it and its tip rises and falls.
      double r1 = std::sin(wave) * h * 0.07, r2 = (std::sin(wave - 1.6) - std::sin(-1.6)) * h * 0.07;
      double tip = (std::sin(wave - 2.4) - std::sin(-2.4)) * h * 0.05;
      cairo_new_path(cr);
      cairo_move_to(cr, x, y + 2 * k);
      cairo_curve_to(cr, x + w * 0.4, y - h * 0.06 + r1, x + w * 0.6, y + h * 0.12 + r2, x + w, y + h * 0.16 + tip);
      cairo_curve_to(cr, x + w * 0.6, y + h * 0.26 + r2, x + w * 0.4, y + h * 0.2 + r1, x, y + h * 0.36);
      cairo_close_path(cr);
      set_linear(cr, x, 0, cloth, x + w, 0, rgba_scale(cloth, 0.7));
      cairo_fill(cr);
      set_rgba(cr, p.color("knob", "gold"));
      cairo_arc(cr, x, y, std::max(1.2, 8 * k), 0, 2 * M_PI);
      cairo_fill(cr);
    } else if (kind == "trim") {
      Rgba gold = p.color("color", "gold");
      set_linear(cr, 0, y, rgba_scale(gold, 1.3), 0, y + h, rgba_scale(gold, 0.7));
      cairo_rectangle(cr, x, y, w, h);
      cairo_fill(cr);
    } else {
      p.fail("unknown castle part " + kind);
    }
  }
}

void paint_castle(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  int stage = static_cast<int>(p.num("stage", 10));
  double size = std::min(c.w, c.h);
  std::string flags = p.str("flags", "with");
  // Any value other than with, without or only is rejected by the check that follows, so the
  // fallback to ONLY is never drawn.
  CastleFlags mode = flags == "with" ? CastleFlags::WITH : flags == "without" ? CastleFlags::WITHOUT : CastleFlags::ONLY;
  if (flags != "with" && flags != "without" && flags != "only") p.fail("flags is with, without or only");
  // The castle is centred across the canvas and rests on its bottom edge. `wave` is given in
  // degrees and converted to radians.
  castle_draw(c.cr, ctx, stage, (c.w - size) / 2, c.h - size, size, p.num("hill", 1) != 0, mode,
              p.num("wave", 0) * M_PI / 180);
  // The fixed seed gives every castle image the same fine grain, so castle images of different
  // stages line up when shown in turn.
  const uint32_t seed = 11;
  surface_modulate(c.surface, [&](int x, int y) { return 0.9 + 0.2 * art_fbm(x / 3.0, y / 3.0, seed, 2); });
}
