// Draw items, the two draw lists, their sort and their rendering.
#include "zeb_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>
#include <SDL/SDL_gfxPrimitives.h>
#include <SDL/SDL_rotozoom.h>

#include "zeb_movie.h"
#include "zeb_xsdl.h"

zeb_array main_draw_list = {0, 0, 256, nullptr};
zeb_array overlay_draw_list = {0, 0, 64, nullptr};
// The initial view equals the 800x600 picture that view_picture returns when there is no video
// surface, so without a screen the world-to-screen mapping is the identity.
zeb_frect ViewRect = {0.0f, 0.0f, 800.0f, 600.0f};

void draw_lists_clear(void)
{
    array_clear(&main_draw_list);
    array_clear(&overlay_draw_list);
}

// ---------------------------------------------------------------------------
// Queueing

static DrawItem item_new(int32_t kind, SurfaceEntry *target, int16_t z, float alpha, int blend)
{
    DrawItem item;
    // Zeroing the whole item first leaves every field a kind does not set (image, character, rect,
    // rotation) at zero, and leaves the DRAW_SKIP bit clear.
    std::memset(&item, 0, sizeof item);
    item.kind = kind;
    item.target = target;
    item.z = z;
    item.alpha = alpha;
    // Only 5 bits of blend survive: blend 33 shifts to 66, masking with 62 leaves 2, and
    // draw_item_blend reads it back as 1.
    item.flags = (uint32_t(blend) << DRAW_BLEND_SHIFT) & DRAW_BLEND_MASK;
    return item;
}

static void item_queue(const DrawItem &item)
{
    // The overlay limit is inclusive: an item at exactly z = -30000 goes to the overlay list, and
    // z = -29999 goes to the main list.
    zeb_array *list = item.z > DRAW_OVERLAY_Z ? &main_draw_list : &overlay_draw_list;
    array_push_copy(list, &item, sizeof item);
}

void draw_queue_image(SurfaceEntry *image, SurfaceEntry *target, float x, float y, int16_t z,
                      float alpha, float rotation, int blend)
{
    DrawItem item = item_new(DRAW_IMAGE, target, z, alpha, blend);
    surface_ready(image);
    item.image = image;
    item.x = x;
    item.y = y;
    // Images carry an opaque colour, so the colour and alpha checks elsewhere see an alpha byte of
    // 255 for them.
    item.colour = 255;
    item.rotation = rotation;
    item_queue(item);
}

void draw_queue_image_centred(SurfaceEntry *image, SurfaceEntry *target, float x, float y,
                              int16_t z, float alpha, float rotation, int blend)
{
    surface_ready(image);
    zeb_frect size = surface_size(image);
    // The centre is turned into a top-left corner with the image's own pixel size: a 64x32 image
    // centred on (100, 100) is queued at (68, 84).
    draw_queue_image(image, target, x - size.w / 2, y - size.h / 2, z, alpha, rotation, blend);
}

static void queue_rect(int32_t kind, zeb_frect rect, SurfaceEntry *target, uint32_t colour,
                       int16_t z, float alpha, float rotation, int blend)
{
    DrawItem item = item_new(kind, target, z, alpha, blend);
    item.rect = rect;
    item.colour = colour;
    item.rotation = rotation;
    item_queue(item);
}

static zeb_frect centred(float w, float h, float cx, float cy)
{
    return zeb_frect{cx - w / 2, cy - h / 2, w, h};
}

void draw_queue_fill(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z, float alpha,
                     float rotation, int blend)
{
    queue_rect(DRAW_FILL, rect, target, colour, z, alpha, rotation, blend);
}

void draw_queue_fill_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                             uint32_t colour, int16_t z, float alpha, float rotation, int blend)
{
    queue_rect(DRAW_FILL, centred(w, h, cx, cy), target, colour, z, alpha, rotation, blend);
}

void draw_queue_outline(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z,
                        float alpha, int blend)
{
    queue_rect(DRAW_OUTLINE, rect, target, colour, z, alpha, 0.0f, blend);
}

void draw_queue_outline_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                                uint32_t colour, int16_t z, float alpha, int blend)
{
    queue_rect(DRAW_OUTLINE, centred(w, h, cx, cy), target, colour, z, alpha, 0.0f, blend);
}

void draw_queue_box(zeb_frect rect, SurfaceEntry *target, uint32_t colour, int16_t z, float alpha,
                    int blend)
{
    queue_rect(DRAW_BOX, rect, target, colour, z, alpha, 0.0f, blend);
}

void draw_queue_box_centred(float w, float h, float cx, float cy, SurfaceEntry *target,
                            uint32_t colour, int16_t z, float alpha, int blend)
{
    queue_rect(DRAW_BOX, centred(w, h, cx, cy), target, colour, z, alpha, 0.0f, blend);
}

void draw_queue_char(uint8_t character, float x, float y, SurfaceEntry *target, uint32_t colour,
                     int16_t z, float alpha)
{
    DrawItem item = item_new(DRAW_CHAR, target, z, alpha, 0);
    item.character = character;
    // The 8x8 character cell is centred on (x, y) by moving its corner 4 pixels up and left.
    item.x = x - 4;
    item.y = y - 4;
    item.colour = colour;
    item_queue(item);
}

// ---------------------------------------------------------------------------
// Sorting

static inline bool item_has_rect(const DrawItem *item)
{
    return item->kind == DRAW_FILL || item->kind == DRAW_OUTLINE || item->kind == DRAW_BOX;
}

int draw_item_compare(const DrawItem *a, const DrawItem *b)
{
    // A larger z sorts first (a.z 10 against b.z 5 gives -5). The int16 difference always fits in
    // an int, so it cannot overflow.
    if (a->z != b->z) return int(b->z) - int(a->z);
    // Equal depth, different kinds: a fixed order by kind.
    if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
    // Rectangle kinds sort by their rect corner and the other kinds by x, y. Within equal z and
    // kind, the larger y comes first, then the larger x.
    float ax = item_has_rect(a) ? a->rect.x : a->x, ay = item_has_rect(a) ? a->rect.y : a->y;
    float bx = item_has_rect(b) ? b->rect.x : b->x, by = item_has_rect(b) ? b->rect.y : b->y;
    if (ay != by) return ay > by ? -1 : 1;
    if (ax != bx) return ax > bx ? -1 : 1;
    return 0;
}

static int compare_items(const void *a, const void *b)
{
    return draw_item_compare(static_cast<const DrawItem *>(a), static_cast<const DrawItem *>(b));
}

void draw_list_sort(zeb_array *list)
{
    // qsort is not stable, so items that compare equal on z, kind and position may come out in
    // either order.
    if (list->count > 1) std::qsort(list->items, list->count, sizeof(DrawItem), compare_items);
}

// ---------------------------------------------------------------------------
// Colours

uint32_t make_grey(uint32_t colour)
{
    uint32_t r = colour >> 24, g = (colour >> 16) & 0xFF, b = (colour >> 8) & 0xFF;
    // Integer luma weights: pure red 0xFF000080 gives y = 7650 / 100 = 76, so the result is
    // 0x4C4C4C80.
    uint32_t y = (30 * r + 59 * g + 11 * b) / 100;
    return (y << 24) | (y << 16) | (y << 8) | (colour & 0xFF);
}

uint32_t colour_apply_alpha(uint32_t colour, float alpha)
{
    // Near-opaque factors skip the multiply so the colour's own alpha byte stays exact. Otherwise
    // A 255 with alpha 0.5 gives 127.5, which truncates to 127.
    if (float_same(alpha, 1.0f)) return colour;
    float a = float(colour & 0xFF) * alpha;
    // Opacities outside 0..1 (from data) are held to the byte's range.
    uint32_t byte = !(a > 0.0f) ? 0u : a >= 255.0f ? 255u : uint32_t(a);
    return (colour & 0xFFFFFF00u) | byte;
}

uint32_t colour_for_drawing(uint32_t colour, float alpha)
{
    uint32_t c = colour_apply_alpha(colour, alpha);
    return grayscale_mode ? make_grey(c) : c;
}

// ---------------------------------------------------------------------------
// Rendering

// Pixel coordinates are 16-bit. Values beyond that range are held at its
// ends (they lie off screen either way) instead of wrapping onto the screen.
static inline Sint16 pixel_clamp(float v)
{
    if (!(v > -32768.0f)) return -32768;  // also NaN
    if (v > 32767.0f) return 32767;
    return Sint16(v);
}

// Halves round upward: 2.5 becomes 3, and -2.5 becomes -2.
static inline Sint16 pixel_round(float v)
{
    return pixel_clamp(std::floor(v + 0.5f));
}

static inline Sint16 pixel_trunc(float v)
{
    // Truncation goes toward zero: -2.7 becomes -2. Characters and turned-fill corners use this,
    // not rounding.
    return pixel_clamp(std::trunc(v));
}

// A rectangle rounded component by component; far corner in int so that it
// cannot wrap.
struct PixelRect {
    int x, y, w, h;
};

static inline PixelRect pixel_rect(const zeb_frect &r)
{
    return PixelRect{pixel_round(r.x), pixel_round(r.y), pixel_round(r.w), pixel_round(r.h)};
}

static inline Sint16 far_edge(int origin, int size)
{
    // The sum is taken in int before clamping, so x 32760 with w 20 gives 32767 instead of
    // wrapping to a negative coordinate.
    return pixel_clamp(float(origin + size));
}

// The SDL form; a negative size is an empty rectangle.
static inline SDL_Rect sdl_rect(const PixelRect &p)
{
    return SDL_Rect{Sint16(p.x), Sint16(p.y), Uint16(p.w > 0 ? p.w : 0), Uint16(p.h > 0 ? p.h : 0)};
}

// truncate(alpha * 255), held to the byte's range.
static inline uint8_t alpha_byte(float alpha)
{
    float a = alpha * 255.0f;
    return !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : uint8_t(a);
}

static void render_image(const DrawItem *item, SDL_Surface *target)
{
    SurfaceEntry *image = item->image;
    if (!image || !image->pixels) return;
    if (image->use_surface_alpha)
        image->surface_alpha = float_same(item->alpha, 1.0f) ? 255 : alpha_byte(item->alpha);
    SDL_Surface *source = image->pixels;
    SDL_Surface *turned = nullptr;
    float x = item->x, y = item->y;
    if (std::fabs(item->rotation) > 0.001f) {
        // Radians become degrees and are negated for rotozoom, so a positive rotation turns
        // clockwise on screen. Angles under 0.001 in either unit are drawn unturned.
        double degrees = -double(item->rotation) * 180.0 / M_PI;
        if (std::fabs(degrees) > 0.001) {
            turned = rotozoomSurfaceXY(source, degrees, 1.0, 1.0, SMOOTHING_ON);
            if (turned) {
                // The turned copy is larger than the source, so its corner moves back by half the
                // growth to keep the centre in place. A copy 20 pixels wider moves 10 pixels left.
                // If rotozoom fails, the unturned image is drawn at the original corner.
                x -= float(turned->w - source->w) / 2;
                y -= float(turned->h - source->h) / 2;
                source = turned;
            }
        }
    }
    SDL_Rect dest{pixel_round(x), pixel_round(y), Uint16(source->w), Uint16(source->h)};
    if (image->use_surface_alpha) SDL_SetAlpha(source, SDL_SRCALPHA, image->surface_alpha);
    // When blend_select gives 0, the plain SDL blit is used; any other value goes through
    // blit_blend.
    int blend = blend_select(draw_item_blend(item));
    if (blend)
        blit_blend(source, target, dest.x, dest.y, blend);
    else
        SDL_BlitSurface(source, nullptr, target, &dest);
    // The turned copy belongs to this call and is freed after the blit.
    if (turned) SDL_FreeSurface(turned);
}

static void render_fill(const DrawItem *item, SDL_Surface *target)
{
    uint32_t colour = colour_for_drawing(item->colour, item->alpha);
    const zeb_frect &r = item->rect;
    if (std::fabs(item->rotation) > 0.001f) {
        float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        float c = std::cos(item->rotation), s = std::sin(item->rotation);
        // The corners run around the rectangle and are offsets from its centre. Each one is
        // rotated and added back to the centre. With rotation pi/2 (c 0, s 1), the corner (w/2,
        // h/2) lands at (cx - h/2, cy + w/2).
        const float corners[4][2] = {{-r.w / 2, r.h / 2}, {r.w / 2, r.h / 2}, {r.w / 2, -r.h / 2}, {-r.w / 2, -r.h / 2}};
        Sint16 vx[4], vy[4];
        for (int i = 0; i < 4; i++) {
            float u = corners[i][0], v = corners[i][1];
            vx[i] = pixel_trunc(cx + u * c - v * s);
            vy[i] = pixel_trunc(cy + u * s + v * c);
        }
        filledPolygonColor(target, vx, vy, 4, colour);
        return;
    }
    PixelRect p = pixel_rect(r);
    // Only fully opaque rectangles take fill_blend, which receives the item's blend mode.
    // Translucent ones, such as alpha 0.5 or colour alpha below 255, go through boxColor, where no
    // blend mode is passed.
    if (float_same(item->alpha, 1.0f) && (item->colour & 0xFF) == 255)
        fill_blend(sdl_rect(p), target, colour, draw_item_blend(item));
    else
        boxColor(target, Sint16(p.x), Sint16(p.y), far_edge(p.x, p.w), far_edge(p.y, p.h), colour);
}

void draw_item_render(const DrawItem *item)
{
    // An item with no target, or a target without pixels, draws nothing. Unknown kinds are also
    // ignored by the switch.
    SDL_Surface *target = item->target ? item->target->pixels : nullptr;
    if (!target) return;
    switch (item->kind) {
    case DRAW_IMAGE:
        render_image(item, target);
        break;
    case DRAW_FILL:
        render_fill(item, target);
        break;
    case DRAW_OUTLINE: {
        PixelRect p = pixel_rect(item->rect);
        rectangleColor(target, Sint16(p.x), Sint16(p.y), far_edge(p.x, p.w), far_edge(p.y, p.h),
                       colour_for_drawing(item->colour, item->alpha));
        break;
    }
    case DRAW_BOX: {
        PixelRect p = pixel_rect(item->rect);
        boxColor(target, Sint16(p.x), Sint16(p.y), far_edge(p.x, p.w), far_edge(p.y, p.h),
                 colour_for_drawing(item->colour, item->alpha));
        break;
    }
    case DRAW_CHAR:
        characterColor(target, pixel_trunc(item->x), pixel_trunc(item->y), char(item->character),
                       colour_for_drawing(item->colour, item->alpha));
        break;
    default:
        break;
    }
}

void draw_list_render(const zeb_array *list)
{
    const DrawItem *items = static_cast<const DrawItem *>(list->items);
    for (uint32_t i = 0; i < list->count; i++)
        if (!(items[i].flags & DRAW_SKIP)) draw_item_render(&items[i]);
}

// ---------------------------------------------------------------------------
// Bounds and differences

zeb_frect draw_item_bounds(const DrawItem *item)
{
    switch (item->kind) {
    case DRAW_IMAGE:
        if (!item->image || !item->image->pixels) return zeb_frect{0, 0, 0, 0};
        // Image bounds use the unturned pixel size at x, y, even for turned images.
        return zeb_frect{item->x, item->y, float(item->image->pixels->w), float(item->image->pixels->h)};
    case DRAW_FILL:
    case DRAW_OUTLINE:
    case DRAW_BOX:
        return item->rect;
    case DRAW_CHAR:
        return zeb_frect{item->x, item->y, 8, 8};
    default:
        return zeb_frect{0, 0, 0, 0};
    }
}

static bool rects_same(const zeb_frect &a, const zeb_frect &b)
{
    return float_same(a.x, b.x) && float_same(a.y, b.y) && float_same(a.w, b.w) && float_same(a.h, b.h);
}

bool draw_items_differ(const DrawItem *a, const DrawItem *b)
{
    if (a->kind != b->kind) return true;
    switch (a->kind) {
    case DRAW_IMAGE: {
        SDL_Surface *pa = a->image ? a->image->pixels : nullptr;
        SDL_Surface *pb = b->image ? b->image->pixels : nullptr;
        // Two images with no pixels draw nothing, so they count as equal whatever their other
        // fields are.
        if (!pa && !pb) return false;
        // A turning image changes its pixels in place: its angle counts too.
        return !(pa == pb && float_same(a->alpha, b->alpha) && float_same(a->x, b->x) &&
                 float_same(a->y, b->y) && float_same(a->rotation, b->rotation));
    }
    case DRAW_FILL:
    case DRAW_OUTLINE:
    case DRAW_BOX:
        // Rectangle kinds compare colour, rect, alpha and rotation. Target and blend are not part
        // of this test.
        return !(a->colour == b->colour && rects_same(a->rect, b->rect) && float_same(a->alpha, b->alpha) &&
                 float_same(a->rotation, b->rotation));
    case DRAW_CHAR:
        return !(a->colour == b->colour && a->character == b->character && float_same(a->x, b->x) &&
                 float_same(a->y, b->y) && float_same(a->alpha, b->alpha));
    default:
        return false;
    }
}

static uint8_t drawn_alpha(float alpha)
{
    // This matches the opacity byte render_image stores, so factors that map to the same byte
    // count as equal.
    return float_same(alpha, 1.0f) ? 255 : alpha_byte(alpha);
}

bool draw_items_same_pixels(const DrawItem *a, const DrawItem *b)
{
    if (a->kind != b->kind || a->target != b->target || draw_item_blend(a) != draw_item_blend(b)) return false;
    // The test is exact against zero: any nonzero rotation counts as turned, even one small enough
    // that rendering would skip turning.
    if (a->rotation != 0.0f || b->rotation != 0.0f) return false;
    switch (a->kind) {
    case DRAW_IMAGE: {
        SDL_Surface *pa = a->image ? a->image->pixels : nullptr;
        SDL_Surface *pb = b->image ? b->image->pixels : nullptr;
        if (a->image != b->image || pa != pb) return false;
        if (!pa) return true;
        // The comparison uses the rounded values that rendering uses: x 10.4 and 10.49 both land
        // on 10 and match, while 10.5 lands on 11.
        return drawn_alpha(a->alpha) == drawn_alpha(b->alpha) && pixel_round(a->x) == pixel_round(b->x) &&
               pixel_round(a->y) == pixel_round(b->y);
    }
    case DRAW_FILL:
    case DRAW_OUTLINE:
    case DRAW_BOX: {
        PixelRect pa = pixel_rect(a->rect), pb = pixel_rect(b->rect);
        // render_fill chooses between fill_blend and boxColor on this test, so two fills must take
        // the same path to match.
        bool plain_a = float_same(a->alpha, 1.0f) && (a->colour & 0xFF) == 255;
        bool plain_b = float_same(b->alpha, 1.0f) && (b->colour & 0xFF) == 255;
        return plain_a == plain_b &&
               colour_for_drawing(a->colour, a->alpha) == colour_for_drawing(b->colour, b->alpha) &&
               pa.x == pb.x && pa.y == pb.y && pa.w == pb.w && pa.h == pb.h;
    }
    case DRAW_CHAR:
        return a->character == b->character &&
               colour_for_drawing(a->colour, a->alpha) == colour_for_drawing(b->colour, b->alpha) &&
               pixel_trunc(a->x) == pixel_trunc(b->x) && pixel_trunc(a->y) == pixel_trunc(b->y);
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// View mapping

// The picture the world is drawn in: picture_fit of the video surface
// (remembered for the last size asked), or 800x600 without one.
zeb_frect view_picture(void)
{
    // These statics cache picture_fit for the last screen size, so it is recomputed only when the
    // surface's width or height changes.
    static int last_w = -1, last_h = -1;
    static zeb_frect last = {0, 0, 800, 600};
    SDL_Surface *s = screen_entry.pixels;
    if (!s) return zeb_frect{0, 0, 800, 600};
    if (s->w != last_w || s->h != last_h) {
        last_w = s->w;
        last_h = s->h;
        last = picture_fit(s->w, s->h);
    }
    return last;
}

void view_to_screen(float px, float py, float *sx, float *sy)
{
    zeb_frect p = view_picture();
    *sx = p.x + (px - ViewRect.x) * p.w / ViewRect.w;
    *sy = p.y + (py - ViewRect.y) * p.h / ViewRect.h;
}

zeb_frect view_rect_to_screen(zeb_frect world)
{
    zeb_frect p = view_picture();
    zeb_frect r;
    view_to_screen(world.x, world.y, &r.x, &r.y);
    // Only the size is scaled here; the corner was already mapped, including the picture's offset.
    r.w = world.w * p.w / ViewRect.w;
    r.h = world.h * p.h / ViewRect.h;
    return r;
}

void screen_to_view(float sx, float sy, float *px, float *py)
{
    zeb_frect p = view_picture();
    *px = ViewRect.x + ViewRect.w * (sx - p.x) / p.w;
    *py = ViewRect.y + ViewRect.h * (sy - p.y) / p.h;
}

// ---------------------------------------------------------------------------
// Display and fill-rect movies

void draw_display(SurfaceEntry *image, const char *file, bool top_left, int blend, float angle,
                  SurfaceEntry *target, float x, float y, int16_t z, float alpha)
{
    // A display whose image pointer is null is reported through zeb_fatal with its file name.
    if (!image)
        zeb_fatal("Error: image \"%s\" was never loaded.\nSee the above stack trace to find the movie name.\n",
                  file ? file : "null");
    float sx, sy;
    // Only the position is mapped to the screen. The image is queued at its own pixel size and is
    // not scaled to the view.
    view_to_screen(x, y, &sx, &sy);
    if (top_left)
        draw_queue_image(image, target, sx, sy, z, alpha, angle, blend);
    else
        draw_queue_image_centred(image, target, sx, sy, z, alpha, angle, blend);
}

void draw_fill_rect(float w, float h, uint32_t colour, bool fill, bool top_left, int blend,
                    float angle, SurfaceEntry *target, float x, float y, int16_t z, float alpha)
{
    // The centring offset is applied in world units before mapping: w 10, h 4 at (50, 50) becomes
    // the world rect (45, 48, 10, 4).
    zeb_frect world = top_left ? zeb_frect{x, y, w, h} : zeb_frect{x - w / 2, y - h / 2, w, h};
    zeb_frect r = view_rect_to_screen(world);
    if (fill)
        draw_queue_fill(r, target, colour, z, alpha, angle, blend);
    else
        draw_queue_outline(r, target, colour, z, alpha, blend);
}

void draw_movie_display(const Movie *display, SurfaceEntry *target, float x, float y, int16_t z,
                        float alpha)
{
    const MovieDisplayFields &d = display->display;
    draw_display(d.surface, d.file, d.top_left != 0, d.blend, display->body.cur_angle, target, x, y, z,
                 alpha);
}

void draw_movie_fill_rect(const Movie *fill_rect, SurfaceEntry *target, float x, float y, int16_t z,
                          float alpha, bool colour_set, uint32_t colour)
{
    const MovieFillRectFields &f = fill_rect->fill_rect;
    // A colour override from the transform replaces the record's colour. The record's rect.x and
    // rect.y are passed as the width and height.
    draw_fill_rect(f.rect.x, f.rect.y, colour_set ? colour : f.color, f.fill != 0, f.top_left != 0, f.blend,
                   fill_rect->body.cur_angle, target, x, y, z, alpha);
}

// ---------------------------------------------------------------------------
// The backdrop around the picture

namespace {

constexpr int BACKDROP_BANDS = 24;  // colour samples along each picture edge
constexpr int BACKDROP_DEPTH = 12;  // pixels of the picture's edge they average

struct Rgb {
    float r, g, b;
};

// Colours of the picture's edge strip on one side, in BACKDROP_BANDS bands
// along it. Side 0 left, 1 right, 2 top, 3 bottom.
void edge_bands(SDL_Surface *s, const SDL_Rect &pic, int side, Rgb *bands)
{
    bool vertical = side < 2;
    int along = vertical ? pic.h : pic.w;
    // The sampled strip is at most 12 pixels deep, and no deeper than the picture's thickness in
    // that direction.
    int depth = std::min(BACKDROP_DEPTH, vertical ? int(pic.w) : int(pic.h));
    for (int b = 0; b < BACKDROP_BANDS; b++) {
        // Each band spans at least one position even when the edge is shorter than 24 pixels. For
        // a 600-pixel edge, each band covers 25 positions.
        int a0 = along * b / BACKDROP_BANDS, a1 = std::max(a0 + 1, along * (b + 1) / BACKDROP_BANDS);
        float r = 0, g = 0, bl = 0;
        int n = 0;
        // Sampling every third pixel in both directions: a 25 by 12 band reads 9 x 4 = 36 pixels.
        for (int a = a0; a < a1; a += 3) {
            for (int d = 0; d < depth; d += 3) {
                int x, y;
                if (vertical) {
                    x = side == 0 ? pic.x + d : pic.x + pic.w - 1 - d;
                    y = pic.y + a;
                } else {
                    x = pic.x + a;
                    y = side == 2 ? pic.y + d : pic.y + pic.h - 1 - d;
                }
                XsdlPixel p = pixel_get(s, x, y);
                r += p.r;
                g += p.g;
                bl += p.b;
                n++;
            }
        }
        if (n) bands[b] = Rgb{r / float(n), g / float(n), bl / float(n)};
        else bands[b] = Rgb{0, 0, 0};
    }
}

// The band colour at position t (0..1) along the edge, blended smoothly
// between band centres.
Rgb band_at(const Rgb *bands, float t)
{
    // Band centres sit at (i + 0.5) / 24. t 0.5 gives f 11.5, so i is 11 and k is 0.5, which lands
    // midway between bands 11 and 12.
    float f = t * BACKDROP_BANDS - 0.5f;
    int i = int(std::floor(f));
    float k = f - float(i);
    // Outside the first and last centres both indices clamp to the same band. At t 0, i is -1, so
    // band 0 is used unchanged.
    int i0 = std::clamp(i, 0, BACKDROP_BANDS - 1), i1 = std::clamp(i + 1, 0, BACKDROP_BANDS - 1);
    // Smoothstep easing makes each band fade into the next without a visible seam.
    k = k * k * (3 - 2 * k);
    return Rgb{bands[i0].r + (bands[i1].r - bands[i0].r) * k, bands[i0].g + (bands[i1].g - bands[i0].g) * k,
               bands[i0].b + (bands[i1].b - bands[i0].b) * k};
}

void put_pixel_fast(SDL_Surface *s, int x, int y, Uint32 value)
{
    // The caller must pass coordinates inside a locked surface; rows are found through pitch. Only
    // 2- and 4-byte pixels are written, and other depths are left untouched.
    uint8_t *row = static_cast<uint8_t *>(s->pixels) + y * s->pitch;
    switch (s->format->BytesPerPixel) {
    case 4:
        reinterpret_cast<Uint32 *>(row)[x] = value;
        break;
    case 2:
        reinterpret_cast<Uint16 *>(row)[x] = Uint16(value);
        break;
    default:
        break;
    }
}

// Fills the bar on one side: the edge colours carried outward, dimmed and
// drawn towards the picture's mean colour the further they are from it.
void fill_bar(SDL_Surface *s, const SDL_Rect &pic, int side, const Rgb *bands, Rgb mean)
{
    bool vertical = side < 2;
    int x0, x1, y0, y1;
    if (vertical) {
        // Vertical sides cover whole-height columns left or right of the picture; the other sides
        // cover whole-width rows above or below it.
        x0 = side == 0 ? 0 : pic.x + pic.w;
        x1 = side == 0 ? pic.x : s->w;
        y0 = 0;
        y1 = s->h;
    } else {
        x0 = 0;
        x1 = s->w;
        y0 = side == 2 ? 0 : pic.y + pic.h;
        y1 = side == 2 ? pic.y : s->h;
    }
    int width = vertical ? x1 - x0 : y1 - y0;
    // A side with no room between the picture and the screen edge is skipped.
    if (width <= 0) return;
    int along = vertical ? pic.h : pic.w;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            int a = vertical ? y - pic.y : x - pic.x;
            // d counts pixels outward from the picture edge, with 0 next to it.
            int d = vertical ? (side == 0 ? pic.x - 1 - x : x - (pic.x + pic.w))
                             : (side == 2 ? pic.y - 1 - y : y - (pic.y + pic.h));
            // Positions beyond the picture's span along the edge clamp to the end bands.
            float t = std::clamp((float(a) + 0.5f) / float(along), 0.0f, 1.0f);
            float u = (float(d) + 0.5f) / float(width);  // 0 at the picture, 1 outside
            Rgb c = band_at(bands, t);
            // The colour reaches the mean fully once u is 0.83 or more. The brightness falls from
            // 62% next to the picture to 30% at the outer edge.
            float m = std::min(1.0f, u * 1.2f);
            float dim = 0.62f - 0.32f * u;
            uint8_t r = uint8_t(std::clamp((c.r + (mean.r - c.r) * m) * dim, 0.0f, 255.0f));
            uint8_t g = uint8_t(std::clamp((c.g + (mean.g - c.g) * m) * dim, 0.0f, 255.0f));
            uint8_t b = uint8_t(std::clamp((c.b + (mean.b - c.b) * m) * dim, 0.0f, 255.0f));
            put_pixel_fast(s, x, y, SDL_MapRGB(s->format, r, g, b));
        }
    }
}

}  // namespace

void draw_backdrop(SDL_Surface *screen)
{
    if (!screen || !screen->pixels) return;
    zeb_frect p = picture_fit(screen->w, screen->h);
    // Nothing is drawn when the picture covers the whole screen or is under a pixel in size. Only
    // 16- and 32-bit screens are handled, and nothing is drawn if locking fails.
    if (p.w >= float(screen->w) && p.h >= float(screen->h)) return;
    if (p.w < 1 || p.h < 1) return;
    int bpp = screen->format->BytesPerPixel;
    if (bpp != 2 && bpp != 4) return;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) return;
    SDL_Rect pic = {Sint16(p.x), Sint16(p.y), Uint16(p.w), Uint16(p.h)};
    // A picture narrower than the screen has bars on the left and right (sides 0 and 1); otherwise
    // the bars are above and below (sides 2 and 3).
    bool vertical = p.w < float(screen->w);
    Rgb bands[2][BACKDROP_BANDS];
    Rgb mean = {0, 0, 0};
    for (int i = 0; i < 2; i++) {
        // The edges are read from the screen itself, so the picture must already be drawn for the
        // bars to match it. The mean is the average of all 48 band colours.
        edge_bands(screen, pic, vertical ? i : 2 + i, bands[i]);
        for (const Rgb &c : bands[i]) {
            mean.r += c.r / (2 * BACKDROP_BANDS);
            mean.g += c.g / (2 * BACKDROP_BANDS);
            mean.b += c.b / (2 * BACKDROP_BANDS);
        }
    }
    for (int i = 0; i < 2; i++) fill_bar(screen, pic, vertical ? i : 2 + i, bands[i], mean);
    // The unlock pairs with the lock taken above, so it happens only after both bars are written.
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}
