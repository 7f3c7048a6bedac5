// vell-art: draws every image of the game from the readable sources in
// data/art (palette, image list, castle parts) and data/fonts (typefaces).
//
//   vell-art [--src DATADIR] [--preview DIR] [--desktop DIR] [--scale 1|2] OUTDIR
//
// Each "image PATH W H PAINTER key=value..." line of data/art/images.txt
// becomes OUTDIR/PATH. "preview" lines have the same form but are written only
// with --preview, into DIR: they compose whole screens for judging the look
// and are not part of the archive. "desktop" lines (the icons of the installed
// game) are written only with --desktop, into DIR. With --scale 2 every image
// is drawn at twice its listed size from the same shapes (the archive's set
// for large windows, under 2x/); desktop icons are drawn at their own sizes
// only, so --desktop is ignored then.
#include <cstdio>
#include <cstring>
#include <set>

#include "art_expand.h"
#include "painters.h"

namespace {

constexpr PainterEntry painters[] = {
    {"sky", paint_sky},           {"hills", paint_hills},         {"cloud", paint_cloud},
    {"castle", paint_castle},     {"title-text", paint_title_text}, {"button", paint_button},
    {"scroll", paint_scroll},     {"icon", paint_icon},           {"logo-block", paint_logo_block},
    {"wordmark", paint_wordmark}, {"compose", paint_compose},     {"block", paint_block},
    {"select", paint_select},     {"slide", paint_slide},         {"iron-bar", paint_iron_bar},
    {"iron-lock", paint_iron_lock}, {"bonus", paint_bonus},       {"digit", paint_digit},
    {"shield", paint_shield},     {"tray", paint_tray},           {"shelf", paint_shelf},
    {"frame", paint_frame},       {"badge", paint_badge},         {"toggle", paint_toggle},
    {"check", paint_check},       {"crumb", paint_crumb},         {"board-sample", paint_board_sample},
    {"cracks", paint_cracks},     {"iron-ring", paint_iron_ring}, {"puff", paint_puff},
    {"sparkle", paint_sparkle},   {"swirl", paint_swirl},         {"flash", paint_flash},
    {"text", paint_text},         {"hourglass", paint_hourglass}, {"tag", paint_tag},
    {"sun", paint_sun},           {"zorbo", paint_zorbo},
};

bool read_all(const std::string &path, std::vector<ArtLine> &lines) {
  std::string err;
  if (!art_read_file(path, lines, err)) {
    fprintf(stderr, "vell-art: %s\n", err.c_str());
    return false;
  }
  return true;
}

}  // namespace

Painter painter_find(const std::string &name) {
  for (const PainterEntry &e : painters)
    if (name == e.name) return e.fn;
  return nullptr;
}

int main(int argc, char **argv) {
  ArtArgs args;
  if (!art_parse_args("vell-art", argc, argv, args)) return 2;
  const std::string &src = args.src, &preview = args.preview, &outdir = args.outdir;
  art_set_scale(args.scale);
  if (args.scale != 1) args.desktop.clear();

  ArtContext ctx;
  ctx.outdir = outdir;
  std::vector<ArtLine> palette_lines, image_lines, font_lines, expanded;
  if (!read_all(src + "/art/palette.txt", palette_lines) || !read_all(src + "/art/images.txt", image_lines) ||
      !read_all(src + "/art/castle.txt", ctx.castle) || !read_all(src + "/fonts/fonts.txt", font_lines))
    return 1;
  std::string err;
  if (!art_read_palette(palette_lines, ctx.palette, err) || !art_expand_lines(image_lines, expanded, err) ||
      !art_font_by_role(font_lines, "serif", ctx.serif, err) ||
      !art_font_by_role(font_lines, "serif-bold", ctx.serif_bold, err) ||
      !art_font_by_role(font_lines, "display", ctx.display, err) ||
      !art_font_by_role(font_lines, "sans-bold", ctx.sans_bold, err)) {
    fprintf(stderr, "vell-art: %s\n", err.c_str());
    return 1;
  }

  std::set<std::string> written;
  int count = 0;
  for (const ArtLine &line : expanded) {
    ArtParams p{&line, &ctx.palette};
    const std::string &kind = line.words[0];
    if (kind != "image" && kind != "preview" && kind != "desktop") p.fail("unknown line " + kind);
    if (line.words.size() != 5) p.fail("expected: " + kind + " PATH WIDTH HEIGHT PAINTER key=value...");
    const std::string &dir = kind == "image" ? outdir : kind == "preview" ? preview : args.desktop;
    if (dir.empty()) continue;
    std::string path = line.words[1];
    if (!written.insert(kind + ":" + path).second) p.fail("image " + path + " listed twice");
    int w = static_cast<int>(p.word_num(2)), h = static_cast<int>(p.word_num(3));
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) p.fail("bad image size");
    Painter fn = painter_find(line.words[4]);
    if (!fn) p.fail("unknown painter " + line.words[4]);
    Canvas c = canvas_new(w, h);
    fn(c, p, ctx);
    cairo_status_t st = cairo_status(c.cr);
    if (st != CAIRO_STATUS_SUCCESS) p.fail(std::string("drawing failed: ") + cairo_status_to_string(st));
    if (!art_write_png(c.surface, dir, path, err)) p.fail(err);
    canvas_free(c);
    count++;
  }
  printf("vell-art: %d images\n", count);
  for (ArtFont *f : {&ctx.serif, &ctx.serif_bold, &ctx.display, &ctx.sans_bold}) art_font_close(*f);
  art_font_shutdown();
  return 0;
}
