// Game screen painters: the stone tray that holds the board, the letter
// shelf, iron frames for the meters, the castle badge, round toggles, check
// marks and the shards of a crumbling block.
#include <cmath>

#include "painters.h"

// The layers go in this order: shadow, textured stone frame, frame bevel, joints, well floor,
// optional cell grid, and well bevel. Later layers cover earlier ones, so the well floor hides the
// middle of the stone.
void paint_tray(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  double border = p.num("border", 12);
  Rgba stone = p.color("color", "plaque-stone*0.85");
  // Outer frame of dressed stone.
  path_round_rect(cr, 1, 1, c.w - 2, c.h - 2, border * 0.8);
  cairo_path_t *outer = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, outer, p.color("shadow", "#000000@0.6"), 2, 4, 4);
  // The stone is filled on a separate canvas so that surface_modulate's noise, sampled every 5 px
  // for a fine grain, touches only the stone pixels. The result is then painted onto c and the
  // canvas freed.
  Canvas body = canvas_new(c.w, c.h);
  cairo_append_path(body.cr, outer);
  set_linear(body.cr, 0, 0, rgba_scale(stone, 1.15), 0, c.h, rgba_scale(stone, 0.8));
  cairo_fill(body.cr);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 31));
  surface_modulate(body.surface, [&](int x, int y) { return 0.86 + 0.26 * art_fbm(x / 5.0, y / 5.0, seed, 3); });
  cairo_set_source_surface(cr, body.surface, 0, 0);
  cairo_paint(cr);
  canvas_free(body);
  draw_bevel(cr, outer, p.color("light", "#fff4d6@0.7"), p.color("dark", "#000000@0.55"), 3);
  // Joints between the frame stones.
  set_rgba(cr, rgba_alpha(rgba_scale(stone, 0.4), 0.8));
  cairo_set_line_width(cr, 1);
  int joints = static_cast<int>(p.num("joints", 5));
  // Each side gets joints - 1 cuts at even fractions, each only as deep as the border. With joints
  // 5, cuts fall at 0.2, 0.4, 0.6 and 0.8 of the width on the top and bottom bands and of the
  // height on the side bands. All cuts are stroked together once.
  for (int k = 1; k < joints; k++) {
    double t = k / static_cast<double>(joints);
    cairo_move_to(cr, c.w * t, 1);
    cairo_line_to(cr, c.w * t, border);
    cairo_move_to(cr, c.w * t, c.h - border);
    cairo_line_to(cr, c.w * t, c.h - 1);
    cairo_move_to(cr, 1, c.h * t);
    cairo_line_to(cr, border, c.h * t);
    cairo_move_to(cr, c.w - border, c.h * t);
    cairo_line_to(cr, c.w - 1, c.h * t);
  }
  cairo_stroke(cr);
  // The recessed well the blocks sit in, lit from the upper left so its
  // upper and left walls lie in shadow.
  double wx = border, wy = border, ww = c.w - 2 * border, wh = c.h - 2 * border;
  // The well is the canvas inset by border on every side, square-cornered.
  cairo_rectangle(cr, wx, wy, ww, wh);
  // The well path is copied before the fill clears it, because the final bevel needs it.
  cairo_path_t *well = cairo_copy_path(cr);
  Rgba floor = p.color("well", "#2b2520");
  set_rgba(cr, floor);
  cairo_fill(cr);
  // Faint grid of the cells.
  double cell = p.num("cell", 0);
  // The default cell of 0 leaves the grid out.
  if (cell > 0) {
    set_rgba(cr, rgba_alpha(rgba_scale(floor, 1.6), 0.5));
    cairo_set_line_width(cr, 1);
    // Lines start one cell in and stop before the far wall, so none lies on the well's edges.
    // round(x) - 0.5 centres each 1 px line on a pixel column so it stays sharp. With border 12
    // and cell 39, the first line is at 50.5.
    for (double x = wx + cell; x < wx + ww - 1; x += cell) {
      cairo_move_to(cr, std::round(x) - 0.5, wy);
      cairo_line_to(cr, std::round(x) - 0.5, wy + wh);
    }
    for (double y = wy + cell; y < wy + wh - 1; y += cell) {
      cairo_move_to(cr, wx, std::round(y) - 0.5);
      cairo_line_to(cr, wx + ww, std::round(y) - 0.5);
    }
    cairo_stroke(cr);
  }
  // Dark and light are passed in the reverse order from the frame's bevel, so the well reads as
  // sunk below the frame rather than raised.
  draw_bevel(cr, well, p.color("well-dark", "#000000@0.7"), p.color("well-light", "#fff4d6@0.25"), 4);
  cairo_path_destroy(well);
  cairo_path_destroy(outer);
}

void paint_shelf(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba wood = p.color("color", "wood");
  double lip = p.num("lip", 8);
  // Back board, then the front lip the letters stand on.
  path_round_rect(cr, 2, 2, c.w - 4, c.h - 4 - lip * 0.5, 5);
  cairo_path_t *back = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, back, p.color("shadow", "#000000@0.55"), 1, 3, 3);
  Canvas body = canvas_new(c.w, c.h);
  cairo_append_path(body.cr, back);
  set_linear(body.cr, 0, 0, rgba_scale(wood, 0.75), 0, c.h, rgba_scale(wood, 0.55));
  cairo_fill(body.cr);
  path_round_rect(body.cr, 0, c.h - lip - 2, c.w, lip, 3);
  set_linear(body.cr, 0, c.h - lip - 2, rgba_scale(wood, 1.25), 0, c.h - 2, rgba_scale(wood, 0.7));
  cairo_fill(body.cr);
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 17));
  // Noise sampled 45 px apart across and 2 px apart down gives long horizontal streaks. The
  // art_noise term shifts the sampled row by an amount that varies slowly along x, so the streaks
  // wave like wood grain.
  surface_modulate(body.surface, [&](int x, int y) {
    return 0.82 + 0.3 * art_fbm(x / 45.0, y / 2.0 + art_noise(x / 30.0, 0, seed) * 2, seed, 3);
  });
  cairo_set_source_surface(cr, body.surface, 0, 0);
  cairo_paint(cr);
  canvas_free(body);
  // Only the back board's outline is bevelled; the lip gets its relief from its own gradient.
  draw_bevel(cr, back, p.color("dark", "#000000@0.5"), p.color("light", "#ffe8c0@0.3"), 3);
  cairo_path_destroy(back);
}

void paint_frame(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  Rgba iron = p.color("color", "iron");
  double t = p.num("thickness", 5);
  // The ring is an outer rounded rectangle with the inner rectangle as a second subpath. Filled
  // with the even-odd rule, the inner area becomes a hole.
  path_round_rect(cr, 1, 1, c.w - 2, c.h - 2, t);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, 1 + t, 1 + t, c.w - 2 - 2 * t, c.h - 2 - 2 * t);
  cairo_path_t *ring = cairo_copy_path(cr);
  // The fill rule is a context setting, so it can be set before the path is cleared. It is put
  // back to winding after the ring fill, so the rivets and later drawing use the usual rule.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr);
  // Dark glass behind the bar that the movie fills.
  cairo_rectangle(cr, 1 + t, 1 + t, c.w - 2 - 2 * t, c.h - 2 - 2 * t);
  set_rgba(cr, p.color("inside", "#000000@0.45"));
  cairo_fill(cr);
  cairo_append_path(cr, ring);
  // A diagonal gradient from 1.5 to 0.6 of `color` lights the iron from the top left corner.
  set_linear(cr, 0, 0, rgba_scale(iron, 1.5), c.w, c.h, rgba_scale(iron, 0.6));
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Rivets at the corners.
  for (int k = 0; k < 4; k++) {
    // k picks the corner: bit 0 chooses right, bit 1 chooses bottom, so 0 is top left, 1 top
    // right, 2 bottom left and 3 bottom right. Each rivet sits in the middle of the frame band,
    // shifted 0.4 px up and left.
    double x = k % 2 ? c.w - 1 - t / 2 : 1 + t / 2, y = k / 2 ? c.h - 1 - t / 2 : 1 + t / 2;
    set_rgba(cr, rgba_scale(iron, 1.8));
    cairo_arc(cr, x - 0.4, y - 0.4, t * 0.28, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_path_destroy(ring);
}

void paint_badge(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba gold = p.color("color", "gold");
  double r = std::min(c.w, c.h) / 2.0 - 3, cx = c.w / 2.0, cy = c.h / 2.0;
  // A gold medal with a scalloped rim and a tower stamped in it.
  cairo_new_path(cr);
  // 65 points alternating between r and 0.94 r make 32 scallops, and point 64 lands on point 0.
  // The first cairo_line_to on an empty path acts as a move_to.
  for (int i = 0; i <= 64; i++) {
    double a = i * 2 * M_PI / 64;
    double rr = r * (i % 2 ? 0.94 : 1.0);
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_path_t *rim = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, rim, p.color("shadow", "#000000@0.6"), 1, 2, 2);
  cairo_pattern_t *pat = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r);
  Rgba hi = p.color("light", "gold-light"), lo = rgba_scale(gold, 0.6);
  cairo_pattern_add_color_stop_rgb(pat, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, lo.r, lo.g, lo.b);
  cairo_append_path(cr, rim);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  // The inner circle at 0.72 r is bevelled dark then lit, so it reads as a sunken field inside the
  // raised rim.
  cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
  cairo_path_t *inner = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_bevel(cr, inner, p.color("dark", "#5a3a08@0.7"), p.color("lit", "#fff6d0@0.7"), 2);
  std::string text = p.str("text", "");
  // An empty `text` leaves the medal's field plain.
  if (!text.empty()) {
    carved_text(cr, ctx.serif_bold, r * 1.0, text, cx, cy, rgba_scale(gold, 0.5), p.color("lip", "#fff6d0@0.6"), 1);
  }
  cairo_path_destroy(inner);
  cairo_path_destroy(rim);
}

void paint_toggle(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  std::string icon = p.str("icon", "sound");
  bool off = p.num("off", 0) != 0;
  // States as for buttons: idle, hover (lit, gold rim), pressed (sunk).
  std::string state = p.str("state", "idle");
  bool hover = state == "hover", pressed = state == "pressed";
  // Any state other than idle, hover or pressed is rejected through p.fail.
  if (!hover && !pressed && state != "idle") p.fail("unknown toggle state " + state);
  // Pressed moves the disc down 1 px and shortens the shadow offset from 2 to 1, so the toggle
  // looks pushed in.
  double r = std::min(c.w, c.h) / 2.0 - 3, cx = c.w / 2.0, cy = c.h / 2.0 - 0.5 + (pressed ? 1 : 0);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_path_t *disc = cairo_copy_path(cr);
  cairo_new_path(cr);
  if (hover) draw_glow(cr, disc, p.color("glow", "gold@0.8"), 3, 2);
  draw_shadow(cr, disc, p.color("shadow", "#000000@0.6"), 0.5, pressed ? 1 : 2, pressed ? 1 : 2);
  Rgba stone = p.color("color", "plaque-stone");
  // The fixed 41 gives every toggle the same stone pattern. Hover brightens the stone by 1.12, and
  // pressed darkens it to 0.85.
  stone_block(cr, cx - r, cy - r, 2 * r, 2 * r, rgba_scale(stone, hover ? 1.12 : pressed ? 0.85 : 1), r, 41);
  Rgba ink = p.color("ink", "ink");
  if (icon == "sound") {
    // A speaker with two sound waves.
    double s = r / 10;
    cairo_move_to(cr, cx - 6 * s, cy - 2.5 * s);
    cairo_line_to(cr, cx - 3 * s, cy - 2.5 * s);
    cairo_line_to(cr, cx + 1 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 1 * s, cy + 6 * s);
    cairo_line_to(cr, cx - 3 * s, cy + 2.5 * s);
    cairo_line_to(cr, cx - 6 * s, cy + 2.5 * s);
    cairo_close_path(cr);
    set_rgba(cr, ink);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.3 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 1; k <= 2; k++) {
      // A new subpath keeps the second arc from being joined to the first by a straight line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx + 1 * s, cy, (2 + 2.5 * k) * s, -M_PI / 4, M_PI / 4);
    }
    cairo_stroke(cr);
  } else {
    // Any icon other than sound shows the `text` key, default "?", carved into the stone.
    carved_text(cr, ctx.serif_bold, r * 1.3, p.str("text", "?"), cx, cy, ink, p.color("lip", "#fff2d0@0.5"), 1);
  }
  // The off slash runs from lower left to upper right across 0.6 r each way, over the icon.
  if (off) {
    cairo_move_to(cr, cx - r * 0.6, cy + r * 0.6);
    cairo_line_to(cr, cx + r * 0.6, cy - r * 0.6);
    set_rgba(cr, p.color("cross", "wax"));
    cairo_set_line_width(cr, r * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  // The rim is stroked last so it sits on top of the icon and the slash. It turns gold and thicker
  // on hover.
  cairo_append_path(cr, disc);
  set_rgba(cr, hover ? p.color("rim-lit", "gold") : p.color("rim", "iron"));
  cairo_set_line_width(cr, hover ? 2 : 1.5);
  cairo_stroke(cr);
  cairo_path_destroy(disc);
}

void paint_check(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  double w = c.w, h = c.h;
  if (p.str("shape", "tick") == "cross") {
    // Two crossed strokes: an action that is not allowed.
    cairo_move_to(cr, w * 0.2, h * 0.2);
    cairo_line_to(cr, w * 0.8, h * 0.8);
    cairo_move_to(cr, w * 0.8, h * 0.2);
    cairo_line_to(cr, w * 0.2, h * 0.8);
  } else {
    // A brush-stroke tick: a short down stroke and a long rising one.
    cairo_move_to(cr, w * 0.18, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.78);
    cairo_curve_to(cr, w * 0.55, h * 0.5, w * 0.68, h * 0.32, w * 0.84, h * 0.16);
  }
  // The mark is stroked three times from one copied path: a shadow shifted 1 right and 2 down, a
  // dark edge 0.22 w wide, then a gold core 0.13 w wide. On a 20 px tile that leaves 0.9 px of
  // edge showing on each side of the core.
  cairo_path_t *mark = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Save and restore keep the shadow's translation from moving the later strokes.
  cairo_save(cr);
  cairo_translate(cr, 1, 2);
  cairo_append_path(cr, mark);
  set_rgba(cr, p.color("shadow", "#000000@0.5"));
  cairo_set_line_width(cr, w * 0.22);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, mark);
  set_rgba(cr, p.color("edge", "ink"));
  cairo_set_line_width(cr, w * 0.22);
  cairo_stroke(cr);
  cairo_append_path(cr, mark);
  set_linear(cr, 0, 0, p.color("top", "gold-light"), 0, h, p.color("bottom", "gold"));
  cairo_set_line_width(cr, w * 0.13);
  cairo_stroke(cr);
  cairo_path_destroy(mark);
}

void paint_crumb(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 1));
  // `seed` fixes both the corner count and every vertex, so each seed always gives the same shard
  // shape.
  int corners = 5 + static_cast<int>(art_hash01(0, 0, seed) * 3);
  double cx = c.w / 2.0, cy = c.h / 2.0, r = std::min(c.w, c.h) / 2.0 - 2;
  cairo_new_path(cr);
  for (int i = 0; i < corners; i++) {
    // Each vertex stays in its own slot of the turn, jittered by up to 0.6 of a slot. Its radius
    // lies between 0.55 r and r, giving an irregular but convex-leaning outline.
    double a = (i + art_hash01(i, 1, seed) * 0.6) * 2 * M_PI / corners;
    double rr = r * (0.55 + 0.45 * art_hash01(i, 2, seed));
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_path_t *shard = cairo_copy_path(cr);
  Rgba stone = p.color("color", "sandstone");
  set_linear(cr, 0, 0, rgba_scale(stone, 1.15), c.w, c.h, rgba_scale(stone, 0.75));
  cairo_fill(cr);
  // The bevel goes over the gradient fill, and a dark 0.8 px outline goes on top to separate the
  // shard from whatever is behind it.
  draw_bevel(cr, shard, rgba_alpha(rgba_scale(stone, 1.6), 0.8), rgba_alpha(rgba_scale(stone, 0.35), 0.8), 1.5);
  cairo_append_path(cr, shard);
  set_rgba(cr, rgba_alpha(rgba_scale(stone, 0.3), 0.8));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_path_destroy(shard);
}

// Each of the 100 cells reads ltr-<letter>.png from img/blocks under ctx.outdir, so those images
// must already be written when this runs. A file that cannot be read stops the painter through
// p.fail, and every cell reads its file afresh.
void paint_board_sample(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  // For previews: a board of letter blocks read back from the images drawn
  // earlier, letters picked by a fixed hash.
  double x0 = p.num("x", 56), y0 = p.num("y", 104), pitch = p.num("pitch", 39);
  // Repeated letters weight the pick: e takes 4 of the 37 characters and z takes 1. With an evenly
  // spread hash, e turns up about four times as often as z.
  const char *common = "eeeeaaaiioonnrrttlssudgbcmphfwyvkjxqz";
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 5));
  for (int col = 0; col < 10; col++) {
    for (int row = 0; row < 10; row++) {
      char letter = common[static_cast<size_t>(art_hash01(col, row, seed) * 37)];
      std::string path = ctx.outdir + "/img/blocks/ltr-" + std::string(1, letter) + ".png";
      cairo_surface_t *img = art_read_png(path);
      if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) p.fail("cannot read " + path);
      // Cells are placed on a square grid of `pitch` from (x, y), by default 39 px apart from (56,
      // 104). Each image is painted at its natural size.
      cairo_set_source_surface(c.cr, img, x0 + col * pitch, y0 + row * pitch);
      cairo_paint(c.cr);
      cairo_surface_destroy(img);
    }
  }
}

void paint_cracks(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  int stage = static_cast<int>(p.num("stage", 1));
  uint32_t seed = static_cast<uint32_t>(p.num("seed", 61));
  double cx = c.w / 2.0, cy = c.h / 2.0;
  // Cracks run out from near the centre; every stage adds branches and
  // carries the old ones further, so the stages play as one growing break.
  cairo_new_path(cr);
  const int arms = 6;
  for (int a = 0; a < arms; a++) {
    // Arms 0 to 2 start at stage 1, arms 3 and 4 at stage 2, and arm 5 at stage 3.
    int first = a < 3 ? 1 : a < 5 ? 2 : 3;  // the stage this arm appears in
    if (stage < first) continue;
    double angle = (a + art_hash01(a, 0, seed) * 0.7) * 2 * M_PI / arms;
    // Each arm starts within 2 px of the centre in x and y, so the arms do not all meet at one
    // point.
    double x = cx + (art_hash01(a, 1, seed) - 0.5) * 4, y = cy + (art_hash01(a, 2, seed) - 0.5) * 4;
    cairo_move_to(cr, x, y);
    // An arm has stage - first + 2 segments, so at stage 2 arms 0 to 2 have 3 and arms 3 and 4
    // have 2. Every turn and length is hashed from the arm and segment index only, so a later
    // stage redraws the earlier segments exactly and adds one more.
    for (int s = 0; s < stage - first + 2; s++) {
      angle += (art_hash01(a, s + 3, seed) - 0.5) * 0.9;
      double len = c.w * (0.09 + 0.06 * art_hash01(a, s + 20, seed));
      x += std::cos(angle) * len;
      y += std::sin(angle) * len;
      cairo_line_to(cr, x, y);
    }
  }
  cairo_path_t *lines = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_save(cr);
  // The pale line, offset 0.7 px down and right under the dark stroke, reads as the lit far wall
  // of a carved groove.
  cairo_translate(cr, 0.7, 0.7);
  cairo_append_path(cr, lines);
  set_rgba(cr, p.color("light", "#fff4dc@0.55"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, lines);
  set_rgba(cr, p.color("color", "carve"));
  // The dark line is 1.1 px wide at stage 1 and widens by 0.3 px per stage.
  cairo_set_line_width(cr, 0.8 + 0.3 * stage);
  cairo_stroke(cr);
  cairo_path_destroy(lines);
}

void paint_hourglass(Canvas &c, const ArtParams &p, const ArtContext &) {
  cairo_t *cr = c.cr;
  double w = c.w, h = c.h, cx = w / 2.0;
  // The caps are at least 2 px tall however small the canvas.
  double cap = std::max(2.0, h * 0.11), m = 1;
  Rgba wood = p.color("wood", "wood"), sand = p.color("sand", "gold"), glass = p.color("glass", "#dfeaf5");
  double top = m + cap, bottom = h - m - cap, mid = (top + bottom) / 2, half = w * 0.36;
  // The glass: two bulbs meeting at a narrow neck.
  auto bulbs = [&](cairo_t *ctx) {
    cairo_new_path(ctx);
    cairo_move_to(ctx, cx - half, top);
    cairo_curve_to(ctx, cx - half, mid - (mid - top) * 0.35, cx - w * 0.06, mid - 2, cx - w * 0.05, mid);
    cairo_curve_to(ctx, cx - w * 0.06, mid + 2, cx - half, mid + (bottom - mid) * 0.35, cx - half, bottom);
    cairo_line_to(ctx, cx + half, bottom);
    cairo_curve_to(ctx, cx + half, mid + (bottom - mid) * 0.35, cx + w * 0.06, mid + 2, cx + w * 0.05, mid);
    cairo_curve_to(ctx, cx + w * 0.06, mid - 2, cx + half, mid - (mid - top) * 0.35, cx + half, top);
    cairo_close_path(ctx);
  };
  bulbs(cr);
  set_rgba(cr, rgba_alpha(glass, 0.45));
  cairo_fill(cr);
  // Sand: a little left above, a mound below and a thin stream between.
  cairo_save(cr);
  bulbs(cr);
  cairo_clip(cr);
  set_linear(cr, 0, top, rgba_scale(sand, 1.2), 0, bottom, rgba_scale(sand, 0.8));
  double left = p.num("fill", 0.35);
  // The upper sand fills a band from the neck upward, `fill` of the upper bulb's height, and the
  // clip trims it to the glass. With top 10 and mid 50, fill 0.35 covers y 36 to 50.
  cairo_rectangle(cr, 0, mid - (mid - top) * left, w, (mid - top) * left);
  cairo_fill(cr);
  // The lower mound rises from the full bulb width at the bottom to a peak 0.75 of the way up to
  // the neck.
  cairo_move_to(cr, cx - half, bottom);
  cairo_curve_to(cr, cx - half * 0.5, bottom - (bottom - mid) * 0.3, cx - 1, bottom - (bottom - mid) * 0.75, cx,
                 bottom - (bottom - mid) * 0.75);
  cairo_curve_to(cr, cx + 1, bottom - (bottom - mid) * 0.75, cx + half * 0.5, bottom - (bottom - mid) * 0.3, cx + half,
                 bottom);
  cairo_close_path(cr);
  cairo_fill(cr);
  // A 1 px stream runs from the neck straight down to the bottom, inside the clip.
  cairo_rectangle(cr, cx - 0.5, mid, 1, bottom - mid);
  cairo_fill(cr);
  cairo_restore(cr);
  bulbs(cr);
  set_rgba(cr, rgba_alpha(rgba_scale(glass, 0.5), 0.9));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // A highlight on the glass, then the wooden caps and two posts.
  cairo_move_to(cr, cx - half * 0.6, top + 2);
  cairo_line_to(cr, cx - half * 0.55, mid - (mid - top) * 0.3);
  set_rgba(cr, p.color("shine", "#ffffff@0.7"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The posts run from 1 px above the top cap's inner edge to 1 px below the bottom cap's. The
  // caps are drawn afterwards and cover the post ends.
  for (int post = 0; post < 2; post++) {
    double px = post ? w - m - w * 0.1 : m + w * 0.02;
    cairo_rectangle(cr, px, top - 1, w * 0.08, bottom - top + 2);
    set_linear(cr, px, 0, rgba_scale(wood, 1.2), px + w * 0.08, 0, rgba_scale(wood, 0.6));
    cairo_fill(cr);
  }
  for (int end = 0; end < 2; end++) {
    double y = end ? bottom : m;
    path_round_rect(cr, m, y, w - 2 * m, cap, cap * 0.3);
    set_linear(cr, 0, y, rgba_scale(wood, 1.3), 0, y + cap, rgba_scale(wood, 0.6));
    cairo_fill_preserve(cr);
    set_rgba(cr, p.color("edge", "wood-ink"));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
}

void paint_tag(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  Rgba col = p.color("color", "gold");
  double m = 1;
  // The corner radius defaults to half the inner height, so the tag gets fully round ends unless
  // `radius` is given.
  path_round_rect(cr, m, m, c.w - 2 * m, c.h - 2 * m, p.num("radius", (c.h - 2 * m) / 2));
  cairo_path_t *shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  draw_shadow(cr, shape, p.color("shadow", "#000000@0.5"), 0.5, 1, 1);
  cairo_append_path(cr, shape);
  set_linear(cr, 0, m, rgba_scale(col, 1.3), 0, c.h - m, rgba_scale(col, 0.75));
  cairo_fill(cr);
  cairo_append_path(cr, shape);
  set_rgba(cr, p.color("edge", "ink"));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  // The label defaults to "15" and its size to 0.72 of the height. It is centred on the tag and
  // filled in `ink` over the outline.
  cairo_path_t *tp = art_text_path_centred(cr, ctx.sans_bold, p.num("size", c.h * 0.72), p.str("label", "15"), c.w / 2.0,
                                           c.h / 2.0);
  cairo_append_path(cr, tp);
  set_rgba(cr, p.color("ink", "ink"));
  cairo_fill(cr);
  cairo_path_destroy(tp);
  cairo_path_destroy(shape);
}
