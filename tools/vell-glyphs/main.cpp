// vell-glyphs: renders the glyph images of the game's typeface and writes the
// glyph-set movie files that map each character to its image.
//
//   vell-glyphs [--src DATADIR] [--preview DIR] [--scale 1|2] OUTDIR
//
// Reads DATADIR/fonts/fonts.txt and DATADIR/art/palette.txt. For every
// "glyphset" line it writes OUTDIR/img/fonts/FOLDER/XX.png for each printable
// character XX (two hex digits) and OUTDIR/mvs/fonts/FOLDER.vud. With
// --scale 2 it writes only the images, drawn at twice the size.
//
// With --preview, DIR/glyphs-NAME.png shows a sample text laid out the way
// the engine lays out display-text movies, for judging the look.
//
// Text is laid out with one fixed advance per character, each glyph drawn
// centred on its cell, so all images of a set share one size with the pen
// centred horizontally and the baseline at the same height.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "art_draw.h"
#include "art_font.h"
#include "art_source.h"

namespace {

constexpr int FIRST_CHAR = 33, LAST_CHAR = 126;

struct GlyphSet {
  std::string name, folder, role, style;
  double size = 16, advance = 0, line = 0;
  ArtFont font;
};

// Extra room around the ink for the outline, shadow and bevel of a style.
double effect_margin(const std::string &style) { return style == "gold" ? 5 : style == "light" ? 3 : 1; }

void draw_glyph(cairo_t *cr, const GlyphSet &set, const ArtParams &p, const std::string &ch, double pen_x,
                double base_y) {
  cairo_path_t *path = art_text_path(cr, set.font, set.size, ch, pen_x, base_y);
  if (set.style == "gold") {
    draw_shadow(cr, path, p.color("shadow", "#000000@0.6"), 1, 2, 1);
    cairo_append_path(cr, path);
    set_rgba(cr, p.color("edge", "ink"));
    cairo_set_line_width(cr, std::max(2.0, set.size / 11));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    set_linear(cr, 0, base_y - set.size * 0.7, p.color("top", "gold-light"), 0, base_y, p.color("bottom", "gold"));
    cairo_fill(cr);
    draw_bevel(cr, path, p.color("light", "#fff6d8@0.8"), p.color("dark", "#3a2208@0.6"), 1.2);
  } else if (set.style == "light") {
    draw_shadow(cr, path, p.color("shadow", "#000000@0.8"), 1, 1.5, 1);
    cairo_append_path(cr, path);
    set_rgba(cr, p.color("fill", "#fff6e2"));
    cairo_fill(cr);
  } else {
    cairo_append_path(cr, path);
    set_rgba(cr, p.color("fill", "ink"));
    cairo_fill(cr);
  }
  cairo_path_destroy(path);
}

bool write_set(GlyphSet &set, const ArtParams &p, const std::string &outdir, std::string &err) {
  Canvas probe = canvas_new(1, 1);
  // Advance: the mean advance of the small letters plus a little air, so
  // running text keeps its colour; capitals and wide letters reach into
  // their neighbours' cells a little.
  if (set.advance <= 0) {
    double sum = 0;
    for (char c = 'a'; c <= 'z'; c++) sum += art_text_ink(probe.cr, set.font, set.size, std::string(1, c)).advance;
    set.advance = std::round(sum / 26 + set.size * 0.04);
  }
  if (set.line <= 0) set.line = std::round(set.size * 1.3);
  // Cell image size: wide enough for every glyph centred on its own advance.
  art_font_use(probe.cr, set.font, set.size);
  cairo_font_extents_t fe;
  cairo_font_extents(probe.cr, &fe);
  double half = set.advance / 2;
  for (int code = FIRST_CHAR; code <= LAST_CHAR; code++) {
    TextInk ink = art_text_ink(probe.cr, set.font, set.size, std::string(1, static_cast<char>(code)));
    half = std::max(half, std::max(ink.advance / 2 - ink.x0, ink.x1 - ink.advance / 2));
  }
  canvas_free(probe);
  double margin = effect_margin(set.style);
  int w = static_cast<int>(std::ceil(2 * (half + margin)));
  int h = static_cast<int>(std::ceil(std::max(set.line, fe.ascent + fe.descent) + 2 * margin));
  if (w % 2) w++;
  if (h % 2) h++;
  // Baseline placed so that the ascent-descent box is centred vertically.
  double base_y = h / 2.0 + (fe.ascent - fe.descent) / 2;

  // The layout is in design units: the set drawn at twice the size shares
  // the movie of the set at the design size and writes only images.
  std::string movie_rel = "mvs/fonts/" + set.folder + ".vud";
  std::string text = "/** " + set.name + ": " + set.font.family + " at " + std::to_string(static_cast<int>(set.size)) +
                     " px, " + set.style + " style. Drawn by vell-glyphs; edit data/fonts/fonts.txt, not this file. */\n";
  text += "glyph-set " + set.name + " {\n";
  text += "    -glyph-width " + std::to_string(static_cast<int>(set.advance)) + "\n";
  text += "    -line-height " + std::to_string(static_cast<int>(set.line)) + "\n";
  for (int code = FIRST_CHAR; code <= LAST_CHAR; code++) {
    std::string ch(1, static_cast<char>(code));
    char hex[3];
    snprintf(hex, sizeof hex, "%02x", code);
    std::string rel = "img/fonts/" + set.folder + "/" + hex + ".png";
    Canvas c = canvas_new(w, h);
    double adv = art_text_ink(c.cr, set.font, set.size, ch).advance;
    draw_glyph(c.cr, set, p, ch, w / 2.0 - adv / 2, base_y);
    bool ok = art_write_png(c.surface, outdir, rel, err);
    canvas_free(c);
    if (!ok) return false;
    text += "    -ascii-0x" + std::string(hex) + " display { -f " + rel + " }\n";
  }
  text += "}\n";
  if (art_scale() != 1) return true;
  std::string full = outdir + "/" + movie_rel;
  if (!art_make_dirs(full.substr(0, full.rfind('/')))) {
    err = "cannot create folder for " + full;
    return false;
  }
  std::ofstream out(full, std::ios::binary);
  out << text;
  if (!out) {
    err = full + ": cannot write";
    return false;
  }
  printf("vell-glyphs: %s: %d glyphs of %dx%d, advance %d, line %d\n", set.name.c_str(), LAST_CHAR - FIRST_CHAR + 1,
         w, h, static_cast<int>(set.advance), static_cast<int>(set.line));
  return true;
}

// Lays a sample out with the fixed advance, each glyph image centred on its
// cell, over a parchment or dark strip.
bool write_preview(const GlyphSet &set, const std::string &outdir, const std::string &dir, std::string &err) {
  const char *lines[] = {"Vell Castle: High Scores & Options", "The quick brown fox jumps over the lazy dog.",
                         "0123456789 +-*/ (qu) [100] {x2} #1 \"word\" ~?!"};
  int cols = 46, rows = 3;
  int w = static_cast<int>(cols * set.advance + 20), h = static_cast<int>(rows * set.line + 20);
  Canvas c = canvas_new(w, h);
  set_rgba(c.cr, set.style == "ink" ? Rgba{0.93, 0.86, 0.69, 1} : Rgba{0.18, 0.24, 0.34, 1});
  cairo_paint(c.cr);
  for (int r = 0; r < rows; r++) {
    for (int i = 0; lines[r][i]; i++) {
      int code = static_cast<unsigned char>(lines[r][i]);
      if (code < FIRST_CHAR || code > LAST_CHAR) continue;
      char rel[64];
      snprintf(rel, sizeof rel, "img/fonts/%s/%02x.png", set.folder.c_str(), code);
      cairo_surface_t *img = art_read_png(outdir + "/" + rel);
      double cx = 10 + (i + 0.5) * set.advance, cy = 10 + (r + 0.5) * set.line;
      cairo_set_source_surface(c.cr, img, std::round(cx - cairo_image_surface_get_width(img) / art_scale() / 2.0),
                               std::round(cy - cairo_image_surface_get_height(img) / art_scale() / 2.0));
      cairo_paint(c.cr);
      cairo_surface_destroy(img);
    }
  }
  bool ok = art_write_png(c.surface, dir, "glyphs-" + set.folder + ".png", err);
  canvas_free(c);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  ArtArgs args;
  if (!art_parse_args("vell-glyphs", argc, argv, args)) return 2;
  const std::string &src = args.src, &preview = args.preview, &outdir = args.outdir;
  art_set_scale(args.scale);
  std::vector<ArtLine> fonts, palette_lines;
  ArtPalette palette;
  std::string err;
  if (!art_read_file(src + "/fonts/fonts.txt", fonts, err) || !art_read_file(src + "/art/palette.txt", palette_lines, err) ||
      !art_read_palette(palette_lines, palette, err)) {
    fprintf(stderr, "vell-glyphs: %s\n", err.c_str());
    return 1;
  }
  int sets = 0;
  for (const ArtLine &line : fonts) {
    if (line.words[0] != "glyphset") continue;
    ArtParams p{&line, &palette};
    if (line.words.size() != 5) p.fail("expected: glyphset NAME FOLDER ROLE SIZE key=value...");
    GlyphSet set;
    set.name = line.words[1];
    set.folder = line.words[2];
    set.role = line.words[3];
    set.size = p.word_num(4);
    set.style = p.str("style", "ink");
    set.advance = p.num("advance", 0);
    set.line = p.num("line", 0);
    if (set.style != "gold" && set.style != "ink" && set.style != "light") p.fail("unknown style " + set.style);
    if (set.size < 4 || set.size > 200) p.fail("font size out of range");
    if (!art_font_by_role(fonts, set.role, set.font, err) || !write_set(set, p, outdir, err) ||
        (!preview.empty() && !write_preview(set, outdir, preview, err))) {
      fprintf(stderr, "vell-glyphs: %s\n", err.c_str());
      return 1;
    }
    art_font_close(set.font);
    sets++;
  }
  if (!sets) {
    fprintf(stderr, "vell-glyphs: no glyphset lines in %s/fonts/fonts.txt\n", src.c_str());
    return 1;
  }
  art_font_shutdown();
  return 0;
}
