// zeb_draw: deferred drawing.
//
// During a frame's draw pass everything visible queues DrawItems instead of
// touching pixels. Afterwards the main loop sorts the main list by depth
// (larger z lies further back and is drawn first) and renders the main list,
// then the overlay list (items with z <= -30000, in queue order, unsorted).
//
// Frame order: draw_lists_clear; draw pass (queues); draw_list_sort on
// main_draw_list; dirty rectangles (may set DRAW_SKIP); draw_list_render on
// main_draw_list, then on overlay_draw_list; present.
#pragma once

#include <cstdint>

#include "zeb_surface.h"
#include "zeb_movie.h"
#include "zeb_util.h"

enum DrawKind : int32_t {
    DRAW_IMAGE = 0,
    DRAW_FILL = 1,
    DRAW_OUTLINE = 2,
    DRAW_BOX = 3,
    DRAW_CHAR = 4,
};

// Blend modes: a 5-bit value; BLEND_ADDITIVE 1, BLEND_MULTIPLY 2 and
// BLEND_DODGE 4 come with the movie records. When several bits are set the
// first of 1, 2, 4 decides.
constexpr uint32_t BLEND_NONE = 0;

// Item flags: bit 0 skip (owned by the dirty-rectangle pass), bits 1..5 blend.
constexpr uint32_t DRAW_SKIP = 1;
constexpr uint32_t DRAW_BLEND_SHIFT = 1;
constexpr uint32_t DRAW_BLEND_MASK = 31u << DRAW_BLEND_SHIFT;

// Items of depth at or below this go to the overlay list.
constexpr int16_t DRAW_OVERLAY_Z = -30000;

struct DrawItem {
    int32_t kind;            // DrawKind
    SurfaceEntry *image;     // DRAW_IMAGE only
    SurfaceEntry *target;    // receives the pixels (screen_entry in a frame)
    float x, y;              // image or character cell top-left, screen pixels
    int16_t z;               // depth; larger is further back
    uint8_t character;       // DRAW_CHAR only
    zeb_frect rect;          // kinds DRAW_FILL..DRAW_BOX, screen pixels
    uint32_t colour;         // 0xRRGGBBAA; images carry 255
    float alpha;             // opacity factor 0..1
    float rotation;          // radians, clockwise on screen
    uint32_t flags;          // DRAW_SKIP | blend << DRAW_BLEND_SHIFT
};

inline int draw_item_blend(const DrawItem *item)
{
    return int((item->flags & DRAW_BLEND_MASK) >> DRAW_BLEND_SHIFT);
}

// Record lists of DrawItem (element size sizeof(DrawItem)).
extern zeb_array main_draw_list;
extern zeb_array overlay_draw_list;

// The world rectangle shown on screen; initially (0, 0, 800, 600).
extern zeb_frect ViewRect;

// Empties both lists (storage is kept).
void draw_lists_clear(void);

// Queue operations: one item with the skip bit clear, to the main list when
// z > -30000, else to the overlay list.
void draw_queue_image(SurfaceEntry *image, SurfaceEntry *target, float x, float y, int16_t z,
                      float alpha, float rotation, int blend);
void draw_queue_image_centred(SurfaceEntry *image, SurfaceEntry *target, float x, float y,
                              int16_t z, float alpha, float rotation, int blend);
void draw_queue_fill(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z, float alpha,
                     float rotation, int blend);
void draw_queue_fill_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                             uint32_t colour, int16_t z, float alpha, float rotation, int blend);
void draw_queue_outline(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z,
                        float alpha, int blend);
void draw_queue_outline_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                                uint32_t colour, int16_t z, float alpha, int blend);
void draw_queue_box(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z, float alpha,
                    int blend);
void draw_queue_box_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                            uint32_t colour, int16_t z, float alpha, int blend);
// The 8x8 cell centred on (x, y).
void draw_queue_char(uint8_t character, float x, float y, SurfaceEntry *target, uint32_t colour,
                     int16_t z, float alpha);

// The sort order: negative when a is drawn before b.
int draw_item_compare(const DrawItem *a, const DrawItem *b);
void draw_list_sort(zeb_array *list);
// Draws every item whose skip bit is clear, in list order.
void draw_list_render(const zeb_array *list);
void draw_item_render(const DrawItem *item);

// Screen rectangle an item covers (see the dirty-rectangle pass).
zeb_frect draw_item_bounds(const DrawItem *item);
// True when the two items would not draw the same pixels.
bool draw_items_differ(const DrawItem *a, const DrawItem *b);
// Stricter than !draw_items_differ: true only when the two items certainly
// render the very same pixels (same target, source pixels, blend, opacity and
// whole-pixel position; never for a turned item).
bool draw_items_same_pixels(const DrawItem *a, const DrawItem *b);

// Colour helpers. make_grey: y = (30R + 59G + 11B) / 100, gives (y, y, y, A).
uint32_t make_grey(uint32_t colour);
// Alpha byte becomes truncate(A * alpha) unless alpha is within 0.001 of 1.
uint32_t colour_apply_alpha(uint32_t colour, float alpha);
// The colour as drawn: alpha applied, then grey in grey mode.
uint32_t colour_for_drawing(uint32_t colour, float alpha);

// View mapping between world units and screen pixels of the video surface
// (screen_entry's pixels; 800x600 when there are none). The view fills the
// picture (picture_fit: the largest 4:3 rectangle of the screen, centred),
// not the whole screen, so a world unit is as wide as it is high.
zeb_frect view_picture(void);
void view_to_screen(float px, float py, float *sx, float *sy);
zeb_frect view_rect_to_screen(zeb_frect world);
void screen_to_view(float sx, float sy, float *px, float *py);

// The backdrop: fills the screen outside the picture (the bars beside or
// above and below it) with the colours of the picture's nearest edge, carried
// outward softly, dimmed and drawn towards the picture's mean colour. Nothing
// when the picture fills the screen. Reads and writes pixels directly
// (16- and 32-bit screens), ignoring the clip rectangle.
void draw_backdrop(SDL_Surface *screen);

// Drawing of display and fill-rect movies, given the top transform's
// position (world units), z and alpha. `file` names the image in the fatal
// report when `image` was never loaded ("null" when none).
void draw_display(SurfaceEntry *image, const char *file, bool top_left, int blend, float angle,
                  SurfaceEntry *target, float x, float y, int16_t z, float alpha);
// `colour`: the transform's colour when a tween-color above set one, else the
// movie's own.
void draw_fill_rect(float w, float h, uint32_t colour, bool fill, bool top_left, int blend,
                    float angle, SurfaceEntry *target, float x, float y, int16_t z, float alpha);

// The same for movie records (MOVIE_DISPLAY, MOVIE_FILL_RECT), with the top
// transform's values; `colour_set` and `colour` are the transform's colour
// override (a tween-color above).
void draw_movie_display(const Movie *display, SurfaceEntry *target, float x, float y, int16_t z,
                        float alpha);
void draw_movie_fill_rect(const Movie *fill_rect, SurfaceEntry *target, float x, float y, int16_t z,
                          float alpha, bool colour_set, uint32_t colour);
