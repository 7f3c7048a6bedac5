// zeb_surface: the registry of prepared images.
//
// Every image shown is a SurfaceEntry: one image file prepared once for the
// current video mode in one variant of pre-rotation and pre-scale. Entries are
// found by file name and variant, loaded from the resource archive (or the
// file system when the archive lacks them), scaled and rotated once at load
// (with the window's scale against the 800x600 design size), converted to the
// display format, and made grey in grey mode. Entries and their file names
// live until the process ends.
//
// Art sets: the archive holds every image at its design size ("img/...") and
// drawn again at twice that size ("2x/img/..."). A load takes the set nearest
// to the scale the image is shown at and resamples only the rest of the way,
// with a cubic filter (xsdl_resample).
#pragma once

#include <cstdint>

#include "zeb_util.h"

struct SDL_Surface;
struct zeb_wad;
struct Movie;

// A rectangle of floats (world units or screen pixels, as the user says).
struct zeb_frect {
    float x, y, w, h;
};

struct SurfaceEntry {
    char *file;                // name in the archive and on disk (owned)
    bool keep_alpha_channel;   // convert keeping per-pixel alpha
    bool use_surface_alpha;    // opaque format plus one alpha for the whole image
    uint8_t surface_alpha;     // that alpha; rewritten before each blit
    float rotation;            // pre-rotation in degrees, baked in at load
    float scale_x, scale_y;    // pre-scale, baked in at load
    SDL_Surface *pixels;       // prepared pixels, none while unloaded
    uint8_t art_set;           // 1 or 2: the set the pixels were drawn from
    uint8_t pending;           // SURFACE_ON_USE or SURFACE_ON_IDLE: the
                               // pixels are due (surface_ready)
};

// Pending states: loaded when first used; or also in the main loop's spare
// time (an image that was loaded before a video change).
constexpr uint8_t SURFACE_ON_USE = 1;
constexpr uint8_t SURFACE_ON_IDLE = 2;

// When set (the game sets it), the movie load walk's image step only checks
// that the file exists and leaves the entry pending (SURFACE_ON_USE): images
// are prepared when first drawn, so memory holds what has been shown, not
// everything the preloads name.
extern bool surface_defer_loads;

// Size of the picture against the design size: (picture width / 800, picture
// height / 600), the same factor both ways up to a pixel's rounding. Set by
// every video mode setting.
struct SurfaceScale {
    float x, y;
};
extern SurfaceScale video_scale;

// The picture of a screen of w by h pixels: the largest rectangle of the
// world's 4:3 shape that fits, in whole pixels, centred (the rest of the
// screen is the backdrop). 800x600 gives the whole screen.
zeb_frect picture_fit(int w, int h);

// The art set nearest to a display scale: 1 below 1.5, else 2. The
// environment variable ZEB_ART_SET (1 or 2) forces one (for measuring).
int surface_art_set_for(float scale);
// The archive name of a file in a set: the file itself for set 1,
// "2x/" + file for set 2; caller frees.
char *surface_set_file(const char *file, int set);

// The entry wrapping SDL's current video surface; the target of all drawing
// in a frame. The video mode setting replaces its pixels.
extern SurfaceEntry screen_entry;

// Set by -grayscale: prepared images are grey and drawn colours are made grey.
extern bool grayscale_mode;

// |a - b| <= 0.001.
bool approx_equal(float a, float b);

// "%s&%.4f&%.4f&%.4f" of file, rotation, scale x, scale y; caller frees.
char *surface_variant_key(const char *file, float rotation, float scale_x, float scale_y);

// The entry for this file and (approximately) this variant, or none.
SurfaceEntry *surface_find(const char *file, float rotation, float scale_x, float scale_y);
// Registers a new, unloaded entry; fatal when the variant exists already.
SurfaceEntry *ADD_SURFACE(const char *file, float rotation, float scale_x, float scale_y);

// Loads and prepares the pixels unless present: from the archive when given
// and it has the file, else from the file system. Fatal when the file is in
// neither place or cannot be decoded. Returns 1.
int surface_load(SurfaceEntry *entry, zeb_wad *archive);
// Frees the pixels; the entry stays registered.
void surface_unload(SurfaceEntry *entry);
// Bakes in (when allowed) scale (video_scale times the entry's pre-scale,
// divided by its art set) and rotation, then converts the pixels to the
// display format, then grey mode.
void surface_prepare(SurfaceEntry *entry, bool allow_transform);
// Whether baking in these factors and this rotation resamples with
// smoothing: always, except for exact unit factors and a rotation that is an
// exact multiple of 90 degrees.
bool surface_smoothing(float sx, float sy, float rotation);
// (0, 0, width, height) of the prepared pixels; all zero without them.
zeb_frect surface_size(const SurfaceEntry *entry);

// Registered entries in creation order.
uint32_t surface_count(void);
SurfaceEntry *surface_at(uint32_t index);

// The video-mode switch: surface_unload_all unloads every entry and appends
// the ones that were loaded to `was_loaded` (a pointer array, ZEB_PTR);
// after the switch surface_reload_all loads those again, in order.
void surface_unload_all(zeb_array *was_loaded);
void surface_reload_all(const zeb_array *was_loaded, zeb_wad *archive);

// The same switch without the wait: surface_defer_all unloads every loaded
// entry and marks it SURFACE_ON_IDLE; a pending entry is loaded (from that
// archive) by surface_ready, which the drawing and the mouse actions call
// before they look at an image, or, when SURFACE_ON_IDLE, by
// surface_load_pending, which the main loop calls with the time it has to
// spare. So a resize prepares at once only what is on screen.
void surface_defer_all(zeb_wad *archive);
// Loads the entry when it is pending. Returns 1 when it has pixels.
int surface_ready(SurfaceEntry *entry);
// Loads SURFACE_ON_IDLE entries, in creation order, until none is left or
// `budget_ms` of zeb_ticks time has passed; returns how many are left.
uint32_t surface_load_pending(uint32_t budget_ms);

// The image steps of the movie load and unload walks (install them in the
// MovieMedia table: load_display and unload_display). Loading finds or adds
// the entry for the display's file, pre-rotation and pre-scale (a new entry
// takes use_surface_alpha from "-salpha" and keeps its alpha channel
// otherwise; a found one keeps its flags), stores it in the movie and loads
// it. Unloading frees the pixels of the movie's entry, if any.
int surface_load_display(Movie *display, zeb_wad *archive);
void surface_unload_display(Movie *display);

// Replaces every pixel (r, g, b, a) of a 16- or 32-bit surface by (y, y, y, a)
// with y = (30r + 59g + 11b) / 100. Other depths are left alone.
void surface_make_grey(SDL_Surface *pixels);

// Forgets every entry (frees pixels, names and records) and empties the
// cache. For tests only; entries never go while the game runs.
void surface_registry_reset(void);
