// The registry of prepared images.
#include "zeb_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_rotozoom.h>

#include "zeb_keyed.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_wad.h"
#include "zeb_xsdl.h"

SurfaceScale video_scale = {1.0f, 1.0f};
SurfaceEntry screen_entry = {nullptr, false, false, 255, 0.0f, 1.0f, 1.0f, nullptr, 1, false};
bool grayscale_mode = false;

// Every entry in creation order (pointers), and variant key -> entry.
static zeb_array surface_list = {0, 0, 32, nullptr};
// surface_cache maps variant keys to entries in surface_list; the entries are owned by the list,
// not by the cache.
static KeyedTable surface_cache = {43, nullptr};
// While set, surface_load_display only marks entries to load on first use instead of reading them
// at once.
bool surface_defer_loads = false;
// Pending entries: how many wait for the loop's spare time (SURFACE_ON_IDLE),
// the archive they all come from, and the first index that may hold one.
static uint32_t pending_count = 0;
static zeb_wad *pending_archive = nullptr;
static uint32_t pending_from = 0;

zeb_frect picture_fit(int w, int h)
{
    if (w <= 0 || h <= 0) return zeb_frect{0, 0, 0, 0};
    // Whole pixels: the side that limits keeps its full length.
    int pw = w, ph = h;
    // Fits the largest 4:3 picture into w by h. For 800x480, 2400 > 1920, so the width becomes
    // lround(640.0) = 640, centred at x = 80: {80, 0, 640, 480}.
    if (int64_t(w) * 3 > int64_t(h) * 4)
        pw = int(std::lround(double(h) * 4.0 / 3.0));
    else
        ph = int(std::lround(double(w) * 3.0 / 4.0));
    // The margin is halved in integers before the conversion to float, so offsets are whole
    // pixels.
    return zeb_frect{float((w - pw) / 2), float((h - ph) / 2), float(pw), float(ph)};
}

int surface_art_set_for(float scale)
{
    // ZEB_ART_SET set to exactly "1" or "2" overrides the scale; any other value falls through to
    // the scale rule.
    if (const char *forced = std::getenv("ZEB_ART_SET")) {
        if (!std::strcmp(forced, "1")) return 1;
        if (!std::strcmp(forced, "2")) return 2;
    }
    // Scales below 1.5 use set 1 and the rest set 2, so 1.5 itself selects set 2.
    return scale < 1.5f ? 1 : 2;
}

char *surface_set_file(const char *file, int set)
{
    // Set 2 looks for the same name under "2x/", e.g. "ship.png" becomes "2x/ship.png".
    return set == 2 ? str_printf("2x/%s", file) : str_dup(file);
}

bool approx_equal(float a, float b)
{
    return std::fabs(a - b) <= 0.001f;
}

char *surface_variant_key(const char *file, float rotation, float scale_x, float scale_y)
{
    // Sized to fit: any value prints in full, so distinct variants never
    // share a cut key.
    return str_printf("%s&%.4f&%.4f&%.4f", file, double(rotation), double(scale_x), double(scale_y));
}

static uint32_t key_length(const char *key)
{
    return uint32_t(std::strlen(key) + 1);
}

SurfaceEntry *surface_find(const char *file, float rotation, float scale_x, float scale_y)
{
    char *key = surface_variant_key(file, rotation, scale_x, scale_y);
    // The exact key is tried first; on a miss, a linear scan finds an entry whose values agree
    // within 0.001, and caches it under this key as well.
    SurfaceEntry *found = static_cast<SurfaceEntry *>(keyed_get(&surface_cache, key, key_length(key)));
    if (!found) {
        for (uint32_t i = 0; i < surface_list.count; i++) {
            SurfaceEntry *e = static_cast<SurfaceEntry *>(array_get(&surface_list, i));
            if (std::strcmp(e->file, file) == 0 && approx_equal(e->rotation, rotation) &&
                approx_equal(e->scale_x, scale_x) && approx_equal(e->scale_y, scale_y)) {
                keyed_insert(&surface_cache, key, key_length(key), e);
                found = e;
                break;
            }
        }
    }
    zeb_free(key);
    return found;
}

SurfaceEntry *ADD_SURFACE(const char *file, float rotation, float scale_x, float scale_y)
{
    // A second entry for the same file, rotation and scale ends the program through zeb_fatal.
    if (surface_find(file, rotation, scale_x, scale_y))
        zeb_fatal("ADD_SURFACE name \"%s\" already added.", file);
    SurfaceEntry *e = zeb_new_zeroed<SurfaceEntry>();
    e->file = str_dup(file);
    e->surface_alpha = 255;
    e->rotation = rotation;
    e->scale_x = scale_x;
    e->scale_y = scale_y;
    array_push(&surface_list, e);
    char *key = surface_variant_key(file, rotation, scale_x, scale_y);
    keyed_insert(&surface_cache, key, key_length(key), e);
    zeb_free(key);
    return e;
}

// A stream on the file of the set nearest to the entry's display scale, when
// the archive has it; entry->art_set says which.
static SDL_RWops *open_nearest_set(SurfaceEntry *entry, zeb_wad *archive)
{
    // The larger of the two on-screen scales chooses the set; with video scale 2 and entry scale 1
    // that is 2, so set 2 is tried.
    float shown = std::max(video_scale.x * entry->scale_x, video_scale.y * entry->scale_y);
    int set = surface_art_set_for(shown);
    // For set 1, nothing is returned, and surface_load opens the plain file.
    if (set == 1) return nullptr;
    char *name = surface_set_file(entry->file, set);
    zeb_wad_entry *member = wad_find(archive, name);
    zeb_free(name);
    if (!member) return nullptr;
    entry->art_set = uint8_t(set);
    return wad_stream(member);
}

int surface_load(SurfaceEntry *entry, zeb_wad *archive)
{
    if (entry->pixels) return 1;
    // A load removes the entry from the idle count, so pending_count stays equal to the number of
    // entries still marked SURFACE_ON_IDLE.
    if (entry->pending == SURFACE_ON_IDLE) pending_count--;
    entry->pending = 0;
    // art_set is reset to 1 on every load and becomes 2 only when open_nearest_set finds the 2x
    // member.
    entry->art_set = 1;
    SDL_RWops *stream = archive ? open_nearest_set(entry, archive) : nullptr;
    // Lookup order: the 2x member, then the plain member, then the file on disk; only a file
    // missing from all three is fatal.
    if (!stream && archive) {
        zeb_wad_entry *member = wad_find(archive, entry->file);
        if (member)
            stream = wad_stream(member);
        else
            zeb_warn("Surface file \"%s\" not in wad.", entry->file);
    }
    if (!stream) {
        stream = SDL_RWFromFile(entry->file, "rb");
        if (!stream) zeb_fatal("Surface file \"%s\" not found on file system either! Aborting.", entry->file);
    }
    // The 1 makes SDL_image close the stream after decoding.
    SDL_Surface *image = IMG_Load_RW(stream, 1);
    if (!image) zeb_fatal("Failed to read image data for \"%s\". %s", entry->file, SDL_GetError());
    entry->pixels = image;
    surface_prepare(entry, true);
    return 1;
}

void surface_unload(SurfaceEntry *entry)
{
    if (entry->pixels) SDL_FreeSurface(entry->pixels);
    entry->pixels = nullptr;
    if (entry->pending == SURFACE_ON_IDLE) pending_count--;
    entry->pending = 0;
}

// Replaces the entry's pixels by their display-format copy. When there is no
// display to convert for, the pixels stay as they are.
static void convert_to_display(SurfaceEntry *entry)
{
    SDL_Surface *old = entry->pixels;
    // Entries keeping their alpha channel get the display format with alpha; others get the plain
    // display format.
    SDL_Surface *converted = entry->keep_alpha_channel ? SDL_DisplayFormatAlpha(old) : SDL_DisplayFormat(old);
    // When conversion fails, or returns the same surface, the original pixels are kept rather than
    // freed.
    if (converted && converted != old) {
        SDL_FreeSurface(old);
        entry->pixels = converted;
    }
    // Per-surface alpha is applied only to entries without an alpha channel, and only when
    // use_surface_alpha is set.
    if (!entry->keep_alpha_channel && entry->use_surface_alpha)
        SDL_SetAlpha(entry->pixels, SDL_SRCALPHA, entry->surface_alpha);
}

bool surface_smoothing(float sx, float sy, float rotation)
{
    // Smoothing is off only for unscaled images turned by a multiple of 90 degrees, where no
    // pixels need blending.
    return !(sx == 1.0f && sy == 1.0f && std::fmod(rotation, 90.0f) == 0.0f);
}

// Replaces the entry's pixels by the result of a transform, when there is one.
static void replace_pixels(SurfaceEntry *entry, SDL_Surface *made)
{
    // A failed transform keeps the current pixels, so the entry never ends up empty.
    if (!made) return;
    SDL_FreeSurface(entry->pixels);
    entry->pixels = made;
}

void surface_prepare(SurfaceEntry *entry, bool allow_transform)
{
    SDL_Surface *p = entry->pixels;
    if (!p || p->w == 0 || p->h == 0 || !p->pixels) return;
    // Images from set 2 are already drawn at double size, so the wanted scale is divided by 2.
    // With video scale 3 and set 2, sx is 1.5, and a 100-pixel-wide image is resampled to 150.
    float set = entry->art_set ? float(entry->art_set) : 1.0f;
    float sx = video_scale.x * entry->scale_x / set;
    float sy = video_scale.y * entry->scale_y / set;
    if (allow_transform && sx != 0.0f && sy != 0.0f) {
        float ax = std::fabs(sx), ay = std::fabs(sy);
        // Factors within 0.001 of 1 skip resampling.
        if (!(approx_equal(ax, 1.0f) && approx_equal(ay, 1.0f))) {
            // Sizes round to whole pixels; at least one.
            int w = std::max(1, int(std::lround(double(p->w) * double(ax))));
            int h = std::max(1, int(std::lround(double(p->h) * double(ay))));
            replace_pixels(entry, xsdl_resample(entry->pixels, w, h));
        }
        // Turning and mirroring (a negative factor) after the resampling.
        double mx = sx < 0.0f ? -1.0 : 1.0, my = sy < 0.0f ? -1.0 : 1.0;
        // Rotozoom runs only for a rotation or a mirror axis; its zoom factors are just ±1 because
        // the size was already set by the resampling.
        if (!approx_equal(entry->rotation, 0.0f) || mx < 0.0 || my < 0.0)
            replace_pixels(entry, rotozoomSurfaceXY(entry->pixels, double(entry->rotation), mx, my,
                                                    surface_smoothing(1.0f, 1.0f, entry->rotation) ? SMOOTHING_ON
                                                                                                  : SMOOTHING_OFF));
    }
    // Conversion and greying run whether or not transforms were allowed.
    convert_to_display(entry);
    if (grayscale_mode) surface_make_grey(entry->pixels);
}

zeb_frect surface_size(const SurfaceEntry *entry)
{
    if (!entry || !entry->pixels) return zeb_frect{0, 0, 0, 0};
    return zeb_frect{0, 0, float(entry->pixels->w), float(entry->pixels->h)};
}

uint32_t surface_count(void)
{
    return surface_list.count;
}

SurfaceEntry *surface_at(uint32_t index)
{
    return index < surface_list.count ? static_cast<SurfaceEntry *>(array_get(&surface_list, index)) : nullptr;
}

void surface_unload_all(zeb_array *was_loaded)
{
    for (uint32_t i = 0; i < surface_list.count; i++) {
        SurfaceEntry *e = surface_at(i);
        // Loaded entries are listed in a first pass, before any unloading, so the list shows the
        // state before the call.
        if (e->pixels && was_loaded) array_push(was_loaded, e);
    }
    for (uint32_t i = 0; i < surface_list.count; i++) surface_unload(surface_at(i));
}

void surface_reload_all(const zeb_array *was_loaded, zeb_wad *archive)
{
    // Only the entries recorded by surface_unload_all are loaded again, in the same order.
    for (uint32_t i = 0; i < was_loaded->count; i++)
        surface_load(static_cast<SurfaceEntry *>(array_get(was_loaded, i)), archive);
}

void surface_defer_all(zeb_wad *archive)
{
    for (uint32_t i = 0; i < surface_list.count; i++) {
        SurfaceEntry *e = surface_at(i);
        // Loaded entries become SURFACE_ON_IDLE; unloaded ones keep their earlier mark.
        // surface_unload's decrement and the increment below balance out for entries that were
        // already idle.
        uint8_t was = e->pixels ? SURFACE_ON_IDLE : e->pending;
        surface_unload(e);
        e->pending = was;
        if (was == SURFACE_ON_IDLE) pending_count++;
    }
    pending_archive = archive;
    // The scan restarts at the first entry, because any index may now hold a pending entry.
    pending_from = 0;
}

int surface_ready(SurfaceEntry *entry)
{
    if (!entry) return 0;
    // Drawing a pending entry loads it on the spot from the archive recorded for pending loads.
    if (!entry->pixels && entry->pending) surface_load(entry, pending_archive);
    return entry->pixels != nullptr;
}

uint32_t surface_load_pending(uint32_t budget_ms)
{
    uint32_t start = zeb_ticks();
    while (pending_count && pending_from < surface_list.count) {
        // The time budget is checked before each load, so at least one load is started per call; a
        // single slow image can still exceed the budget.
        if (zeb_ticks() - start >= budget_ms) break;
        SurfaceEntry *e = surface_at(pending_from);
        // Loading clears the idle mark, so the next pass moves pending_from past this entry.
        if (e->pending == SURFACE_ON_IDLE) surface_ready(e);
        else pending_from++;
    }
    return pending_count;
}

int surface_load_display(Movie *display, zeb_wad *archive)
{
    MovieDisplayFields &d = display->display;
    if (!d.file) return 0;
    SurfaceEntry *e = surface_find(d.file, d.pre_rotate, d.pre_scale.x, d.pre_scale.y);
    if (!e) {
        e = ADD_SURFACE(d.file, d.pre_rotate, d.pre_scale.x, d.pre_scale.y);
        // A nonzero salpha selects per-surface alpha; zero keeps the image's own alpha channel.
        // The two flags are always opposite.
        e->use_surface_alpha = d.salpha != 0;
        e->keep_alpha_channel = d.salpha == 0;
    }
    d.surface = e;
    if (surface_defer_loads && !e->pixels) {
        // Loaded when first drawn; a file in neither place is an error now,
        // as a load would make it.
        if (!(archive && wad_find(archive, e->file))) {
            SDL_RWops *disk = SDL_RWFromFile(e->file, "rb");
            if (!disk) zeb_fatal("Surface file \"%s\" not found on file system either! Aborting.", e->file);
            SDL_RWclose(disk);
        }
        // An existing idle mark is not downgraded to SURFACE_ON_USE.
        if (!e->pending) e->pending = SURFACE_ON_USE;
        pending_archive = archive;
        return 1;
    }
    return surface_load(e, archive);
}

void surface_unload_display(Movie *display)
{
    if (display->display.surface) surface_unload(display->display.surface);
}

void surface_make_grey(SDL_Surface *pixels)
{
    if (!pixels) return;
    int bpp = pixels->format->BytesPerPixel;
    // Only 16-bit and 32-bit surfaces are greyed; other depths are left unchanged.
    if (bpp != 2 && bpp != 4) return;
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) < 0) return;
    for (int y = 0; y < pixels->h; y++) {
        for (int x = 0; x < pixels->w; x++) {
            XsdlPixel p = pixel_get(pixels, x, y);
            // Weighted grey of 30% red, 59% green and 11% blue: (100, 200, 50) gives (3000 + 11800
            // + 550) / 100 = 153. Alpha is kept.
            uint8_t grey = uint8_t((30 * p.r + 59 * p.g + 11 * p.b) / 100);
            pixel_put(pixels, x, y, XsdlPixel{grey, grey, grey, p.a});
        }
    }
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
}

void surface_registry_reset(void)
{
    pending_count = 0;
    pending_archive = nullptr;
    pending_from = 0;
    for (uint32_t i = 0; i < surface_list.count; i++) {
        SurfaceEntry *e = surface_at(i);
        surface_unload(e);
        zeb_free(e->file);
        zeb_free(e);
    }
    array_free_storage(&surface_list);
    // The cached keys are cleared after the entries they pointed to have been freed.
    keyed_clear(&surface_cache);
}
