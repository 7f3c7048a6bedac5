// Text painter: lines of plain text in one of the game's faces, for labels,
// scroll letters and the pages of help and credits.
//
//   text="First line|Second line"  lines are separated by '|'
//   font=serif|bold|display|sans   size=PX  color=COLOUR
//   align=left|center|right        where each line stands: left edge at x,
//                                  centred on x, or right edge at x
//                                  (x defaults to 0, the middle, the width)
//   baseline=PX                    baseline of the first line (default: the
//                                  size, so caps touch the top)
//   line=PX                        baseline to baseline (default 1.3 x size)
//   gap=PX                         what an empty line adds (default: line),
//                                  for paragraphs set apart by "||"
//   wrap=PX                        break lines longer than this at spaces
//   outline=COLOUR outline-width=PX, shadow=COLOUR shadow-dx shadow-dy
//
// Lines keep the face's own spacing and kerning; a single character is
// placed by its advance (centred on x with align=center), so glyphs drawn
// one per image line up on their baseline.
#include <sstream>

#include "painters.h"

namespace {

const ArtFont &text_font(const ArtContext &ctx, const std::string &name, const ArtParams &p) {
  if (name == "serif") return ctx.serif;
  if (name == "bold") return ctx.serif_bold;
  if (name == "display") return ctx.display;
  if (name == "sans") return ctx.sans_bold;
  p.fail("unknown font " + name);
}

std::vector<std::string> text_lines(cairo_t *cr, const ArtFont &font, double size, const std::string &text,
                                    double wrap) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line, '|');) {
    if (wrap <= 0) {
      out.push_back(line);
      continue;
    }
    // Greedy breaking at spaces: as many words as fit in `wrap`.
    std::stringstream words(line);
    std::string current;
    for (std::string w; words >> w;) {
      std::string tried = current.empty() ? w : current + " " + w;
      if (!current.empty() && art_text_ink(cr, font, size, tried).advance > wrap) {
        out.push_back(current);
        current = w;
      } else {
        current = tried;
      }
    }
    out.push_back(current);
  }
  return out;
}

}  // namespace

void paint_text(Canvas &c, const ArtParams &p, const ArtContext &ctx) {
  cairo_t *cr = c.cr;
  const ArtFont &font = text_font(ctx, p.str("font", "serif"), p);
  double size = p.num("size", 18);
  std::string align = p.str("align", "left");
  if (align != "left" && align != "center" && align != "right") p.fail("unknown align " + align);
  double x = p.num("x", align == "left" ? 0 : align == "center" ? c.w / 2.0 : c.w);
  double base = p.num("baseline", size), pitch = p.num("line", size * 1.3);
  std::vector<std::string> lines = text_lines(cr, font, size, p.str("text", ""), p.num("wrap", 0));
  bool outline = p.has("outline"), shadow = p.has("shadow");
  double gap = p.num("gap", pitch), y = base;
  for (size_t i = 0; i < lines.size(); y += lines[i].empty() ? gap : pitch, i++) {
    if (lines[i].empty()) continue;
    double adv = art_text_ink(cr, font, size, lines[i]).advance;
    double pen = align == "left" ? x : align == "center" ? x - adv / 2 : x - adv;
    cairo_path_t *path = art_text_path(cr, font, size, lines[i], pen, y);
    if (shadow) {
      cairo_save(cr);
      cairo_translate(cr, p.num("shadow-dx", 1), p.num("shadow-dy", 1));
      cairo_append_path(cr, path);
      set_rgba(cr, p.color("shadow", "#000000@0.5"));
      cairo_fill(cr);
      cairo_restore(cr);
    }
    if (outline) {
      cairo_append_path(cr, path);
      set_rgba(cr, p.color("outline", "#000000"));
      cairo_set_line_width(cr, p.num("outline-width", 2));
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    }
    cairo_append_path(cr, path);
    set_rgba(cr, p.color("color", "ink"));
    cairo_fill(cr);
    cairo_path_destroy(path);
  }
}
