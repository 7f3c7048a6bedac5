/*
 * Opens the game's typefaces through fontconfig and FreeType and hands them to cairo, then builds
 * text paths and ink boxes with fixed font options. One FreeType library is started by the first
 * art_font_open and kept until art_font_shutdown; each ArtFont owns a cairo face, which in turn
 * owns its FreeType face. The text helpers set the font with art_font_use inside a save/restore,
 * so the caller's font settings on cr come back unchanged.
 */
#include "art_font.h"
#include "art_source.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace {
FT_Library ft_library = nullptr;
// Only this key's address matters to cairo; it tags the FreeType face attached to each cairo face.
const cairo_user_data_key_t ft_face_key = {};

// Called by cairo when the last reference to a cairo face goes, closing the FreeType face attached
// to it.
void done_face(void *face) { FT_Done_Face(static_cast<FT_Face>(face)); }
}  // namespace

bool art_font_open(const std::string &family, const std::string &style, ArtFont &out, std::string &err) {
  if (!ft_library && FT_Init_FreeType(&ft_library) != 0) {
    err = "FreeType failed to start";
    return false;
  }
  if (!FcInit()) {
    err = "fontconfig failed to start";
    return false;
  }
  FcPattern *pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
  FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8 *>(style.c_str()));
  // Fills in the configured and default properties that fontconfig needs before FcFontMatch can
  // rank fonts.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern *match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!match) {
    err = "no font matches " + family;
    return false;
  }
  FcChar8 *file = nullptr, *fam = nullptr, *sty = nullptr;
  int index = 0;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetString(match, FC_FAMILY, 0, &fam);
  FcPatternGetString(match, FC_STYLE, 0, &sty);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // The strings from FcPatternGetString belong to match, so they are copied here before match is
  // destroyed.
  std::string got_family = fam ? reinterpret_cast<char *>(fam) : "";
  std::string got_style = sty ? reinterpret_cast<char *>(sty) : "";
  std::string got_file = file ? reinterpret_cast<char *>(file) : "";
  FcPatternDestroy(match);
  // FcFontMatch returns the nearest font rather than failing, so this exact comparison of family
  // and style is what turns a missing font into an error.
  if (got_family != family || got_style != style) {
    err = "font " + family + " " + style + " is not installed (fontconfig offers " + got_family + " " + got_style +
          "); install the font package named in data/fonts";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(ft_library, got_file.c_str(), index, &face) != 0) {
    err = "cannot read font file " + got_file;
    return false;
  }
  out.face = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The cairo face owns the FreeType face from here on.
  cairo_font_face_set_user_data(out.face, &ft_face_key, face, done_face);
  out.file = got_file;
  out.family = got_family;
  return true;
}

void art_font_close(ArtFont &font) {
  if (font.face) cairo_font_face_destroy(font.face);
  // Resetting to an empty ArtFont makes a second close do nothing.
  font = ArtFont{};
}

void art_font_shutdown() {
  // Drops cairo's cached font data before FreeType itself is shut down.
  cairo_debug_reset_static_data();
  if (ft_library) FT_Done_FreeType(ft_library);
  ft_library = nullptr;
  FcFini();
}

void art_font_use(cairo_t *cr, const ArtFont &font, double size) {
  cairo_set_font_face(cr, font.face);
  cairo_set_font_size(cr, size);
  cairo_font_options_t *opt = cairo_font_options_create();
  // With hinting and metric hinting off, outlines and advances do not snap to the pixel grid, so
  // they come out the same at any scale.
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, opt);
  cairo_font_options_destroy(opt);
}

cairo_path_t *art_text_path(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double x, double y,
                            double tracking) {
  cairo_save(cr);
  art_font_use(cr, font, size);
  cairo_new_path(cr);
  if (tracking == 0) {
    // Whole-string drawing keeps the face's own spacing and kerning.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
  } else {
    // Per-letter drawing: each byte is drawn alone at the pen, which then moves by its advance
    // plus tracking; with advances of 10 and tracking 2, letters start at x, x+12 and x+24.
    // Kerning between letters is lost on this branch.
    double pen = x;
    for (char c : text) {
      char one[2] = {c, 0};
      cairo_move_to(cr, pen, y);
      cairo_text_path(cr, one);
      cairo_text_extents_t ext;
      cairo_text_extents(cr, one, &ext);
      pen += ext.x_advance + tracking;
    }
  }
  // The copy belongs to the caller; clearing the path afterwards leaves cr with no current path.
  cairo_path_t *p = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_restore(cr);
  return p;
}

TextInk art_text_ink(cairo_t *cr, const ArtFont &font, double size, const std::string &text) {
  cairo_save(cr);
  art_font_use(cr, font, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_restore(cr);
  TextInk ink;
  // y0 is negative for ink above the baseline; tracking is not counted here, unlike in the centred
  // path.
  ink.x0 = ext.x_bearing;
  ink.y0 = ext.y_bearing;
  ink.x1 = ext.x_bearing + ext.width;
  ink.y1 = ext.y_bearing + ext.height;
  ink.advance = ext.x_advance;
  return ink;
}

cairo_path_t *art_text_path_centred(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double cx,
                                    double cy, double tracking) {
  // Measure the real path so tracking is included.
  cairo_path_t *probe = art_text_path(cr, font, size, text, 0, 0, tracking);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, probe);
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  cairo_new_path(cr);
  cairo_restore(cr);
  cairo_path_destroy(probe);
  // Moves the probe's box centre onto (cx, cy): ink from x 2 to 40 and y -30 to 0 has centre (21,
  // -15), so the final origin is (cx - 21, cy + 15).
  return art_text_path(cr, font, size, text, cx - (x0 + x1) / 2, cy - (y0 + y1) / 2, tracking);
}

bool art_font_by_role(const std::vector<ArtLine> &lines, const std::string &role, ArtFont &out, std::string &err) {
  for (const ArtLine &l : lines) {
    // The first "font ROLE ..." line with exactly four positional words wins; key=value words are
    // not counted.
    if (l.words.size() == 4 && l.words[0] == "font" && l.words[1] == role)
      return art_font_open(l.words[2], l.words[3], out, err);
  }
  err = "no line \"font " + role + " FAMILY STYLE\" in the font sources";
  return false;
}
