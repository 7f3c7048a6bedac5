// painters: the drawing routines that vell-art runs for each image line of
// data/art/images.txt. Each painter draws one image from its parameters.
#pragma once

#include <string>
#include <vector>

#include "art_draw.h"
#include "art_font.h"
#include "art_source.h"

struct ArtContext {
  ArtPalette palette;
  ArtFont serif;       // body and button text
  ArtFont serif_bold;  // block letters and digits
  ArtFont display;     // title lettering
  ArtFont sans_bold;   // small badge labels
  std::vector<ArtLine> castle;  // part lines of data/art/castle.txt
  std::string outdir;           // where images already drawn can be read back
};

using Painter = void (*)(Canvas &c, const ArtParams &p, const ArtContext &ctx);

struct PainterEntry {
  const char *name;
  Painter fn;
};

// Looks a painter up by name; nullptr when there is none.
Painter painter_find(const std::string &name);

// Scene painters (paint_scene.cpp).
void paint_sky(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_hills(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_cloud(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_castle(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// Draws the castle at a stage into a rectangle of cr (shared with the backdrop):
// with its flags, without them, or only the flags (on their poles), whose
// cloth ripples with the phase `wave` (radians), for waving frames.
enum class CastleFlags { WITH, WITHOUT, ONLY };
void castle_draw(cairo_t *cr, const ArtContext &ctx, int stage, double x, double y, double size, bool hill,
                 CastleFlags flags = CastleFlags::WITH, double wave = 0);

// Lines of plain text (paint_text.cpp).
void paint_text(Canvas &c, const ArtParams &p, const ArtContext &ctx);

// Interface painters (paint_ui.cpp).
void paint_title_text(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_button(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_scroll(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_icon(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_logo_block(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_wordmark(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// Layers earlier images: layers="PATH X Y [ALPHA];..." (paths under outdir).
void paint_compose(Canvas &c, const ArtParams &p, const ArtContext &ctx);

// Board tile painters (paint_tiles.cpp).
void paint_block(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_select(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_slide(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_iron_bar(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_iron_lock(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_bonus(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_digit(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_shield(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// An iron ring over the outer cells of a square of cells (side=full), or one
// of its four sides (side=top, bottom, left, right) for animating it.
void paint_iron_ring(Canvas &c, const ArtParams &p, const ArtContext &ctx);

// Effect sprites (paint_fx.cpp), drawn frame by frame.
void paint_puff(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_sparkle(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_swirl(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_flash(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_sun(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// Zorbo, the creature of a secret word: pose 0 or 1 (arm low or raised).
void paint_zorbo(Canvas &c, const ArtParams &p, const ArtContext &ctx);

// Game screen painters (paint_game.cpp).
void paint_tray(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_shelf(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_frame(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_badge(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_toggle(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_check(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_crumb(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_hourglass(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// A rounded tag with a label (the letter values of the help page).
void paint_tag(Canvas &c, const ArtParams &p, const ArtContext &ctx);
void paint_cracks(Canvas &c, const ArtParams &p, const ArtContext &ctx);
// For previews only: a sample board of letter blocks.
void paint_board_sample(Canvas &c, const ArtParams &p, const ArtContext &ctx);

// Shared pieces.
// A sandstone block face filling (x, y, w, h) with bevel and grain.
void stone_block(cairo_t *cr, double x, double y, double w, double h, Rgba base, double radius, uint32_t seed);
// Carved (engraved) text centred on (cx, cy).
void carved_text(cairo_t *cr, const ArtFont &font, double size, const std::string &text, double cx, double cy,
                 Rgba ink, Rgba light, double depth);
