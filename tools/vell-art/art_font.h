// art_font: the game's typeface, found through fontconfig and rendered by
// cairo over FreeType with hinting off, so that outlines come out the same on
// every machine that has the same font package.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

struct ArtFont {
  cairo_font_face_t *face = nullptr;
  std::string file;    // the font file fontconfig chose
  std::string family;  // its family name
};

// Opens the face matching "FAMILY:style=STYLE". Fails (with a message) when
// fontconfig offers a different family, so a missing package never silently
// turns into a substitute face.
bool art_font_open(const std::string &family, const std::string &style, ArtFont &out, std::string &err);

// Releases a face opened above.
void art_font_close(ArtFont &font);
// Releases FreeType, fontconfig and cairo's static caches at the end of a
// run (after every surface and face is gone), so leak checkers see no leaks.
void art_font_shutdown();

// Sets face, size and the deterministic font options on cr.
void art_font_use(cairo_t *cr, const ArtFont &font, double size);

struct TextInk {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // ink box relative to the pen origin
  double advance = 0;
};

TextInk art_text_ink(cairo_t *cr, const ArtFont &font, double size, const std::string &text);
// Path of the text with its pen origin (baseline start) at (x, y), letters
// spread by `tracking` extra pixels each; the caller destroys the result.
cairo_path_t *art_text_path(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double x, double y,
                            double tracking = 0);
// Path of the text with its ink box centred on (cx, cy).
cairo_path_t *art_text_path_centred(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double cx,
                                    double cy, double tracking = 0);

struct ArtLine;
// Opens the face of the line "font ROLE FAMILY STYLE" among `lines`.
bool art_font_by_role(const std::vector<ArtLine> &lines, const std::string &role, ArtFont &out, std::string &err);
