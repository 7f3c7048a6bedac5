// Video mode, the window icon and the browser launch from the game.
#include "zeb_video.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "zeb_drects.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_platform.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

constexpr uint32_t ACTIVATION_GUARD_MS = 10000;

static int desktop_depth = -1;  // -1: not read yet
static int desktop_w = 0, desktop_h = 0;
static int window_w = 0, window_h = 0;  // the last window mode's size
void (*video_resized)(void) = nullptr;

int video_desktop_depth(void)
{
    if (desktop_depth < 0) {
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        desktop_depth = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
        // The desktop's size, known to SDL only before a mode is set.
        desktop_w = info ? info->current_w : 0;
        desktop_h = info ? info->current_h : 0;
        if (desktop_w <= 0 || desktop_h <= 0) desktop_w = desktop_h = 0;
    }
    return desktop_depth;
}

void video_reset_desktop_depth(void)
{
    desktop_depth = -1;
    desktop_w = desktop_h = 0;
    window_w = window_h = 0;
}

int video_desktop_size(int *w, int *h)
{
    video_desktop_depth();
    *w = desktop_w;
    *h = desktop_h;
    return desktop_w > 0;
}

// ---------------------------------------------------------------------------
// The desktop's scale

// A positive number at the start of text, or 0.
static float positive_number(const char *text)
{
    if (!text || !*text) return 0.0f;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    return end != text && v > 0.0 && v < 16.0 ? float(v) : 0.0f;
}

// "Xft.dpi" of the X resources (RESOURCE_MANAGER), against 96.
static float xft_scale(void)
{
    if (!std::getenv("DISPLAY")) return 0.0f;
    Display *d = XOpenDisplay(nullptr);
    if (!d) return 0.0f;
    float scale = 0.0f;
    if (const char *res = XResourceManagerString(d)) {
        for (const char *line = res; line && *line;) {
            if (!std::strncmp(line, "Xft.dpi:", 8)) {
                float dpi = positive_number(line + 8);
                if (dpi >= 48.0f) scale = dpi / 96.0f;
                break;
            }
            line = std::strchr(line, '\n');
            if (line) line++;
        }
    }
    XCloseDisplay(d);
    return scale;
}

float video_read_desktop_scale(void)
{
    float scale = positive_number(std::getenv("ZEB_SCALE"));
    if (!scale) scale = positive_number(std::getenv("GDK_SCALE"));
    if (!scale) scale = positive_number(std::getenv("QT_SCALE_FACTOR"));
    if (!scale) scale = xft_scale();
    return scale >= 1.0f ? scale : 1.0f;
}

static float desktop_scale = 0.0f;  // 0: not read yet

float video_desktop_scale(void)
{
    if (!desktop_scale) desktop_scale = video_read_desktop_scale();
    return desktop_scale;
}

void video_min_window(int *w, int *h)
{
    float k = video_desktop_scale();
    *w = int(std::lround(VIDEO_MIN_WIDTH * k));
    *h = int(std::lround(VIDEO_MIN_HEIGHT * k));
}

video_mode video_first_mode(void)
{
    video_mode m = zeb_requested_mode;
    int dw = 0, dh = 0;
    bool known = video_desktop_size(&dw, &dh) != 0;
    if (zeb_full_screen) {
        if (known) {
            m.width = uint16_t(dw);
            m.height = uint16_t(dh);
        }
        return m;
    }
    int w = 0, h = 0;
    float k = video_desktop_scale();
    if (zeb_geom_given) {
        // Sizes on the command line are in the desktop's points.
        w = int(std::lround(m.width * k));
        h = int(std::lround(m.height * k));
    } else if (zeb_remembered_window.width && zeb_remembered_window.height) {
        w = zeb_remembered_window.width;
        h = zeb_remembered_window.height;
    } else if (known) {
        // The world's shape, at most 85% of the screen's height (and width).
        h = int(dh * 0.85);
        w = h * 4 / 3;
        if (w > int(dw * 0.85)) {
            w = int(dw * 0.85);
            h = w * 3 / 4;
        }
    } else {
        return m;
    }
    int min_w, min_h;
    video_min_window(&min_w, &min_h);
    // A size left 0 on the command line keeps its default (video_set_mode).
    m.width = uint16_t(w ? std::clamp(std::max(w, min_w), 1, 65535) : 0);
    m.height = uint16_t(h ? std::clamp(std::max(h, min_h), 1, 65535) : 0);
    return m;
}

// The window manager may not make the window smaller than the minimum.
static void set_min_size_hint(void)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    int min_w, min_h;
    video_min_window(&min_w, &min_h);
    info.info.x11.lock_func();
    XSizeHints *hints = XAllocSizeHints();
    if (hints) {
        long supplied = 0;
        XGetWMNormalHints(info.info.x11.display, info.info.x11.wmwindow, hints, &supplied);
        hints->flags |= PMinSize;
        hints->min_width = min_w;
        hints->min_height = min_h;
        XSetWMNormalHints(info.info.x11.display, info.info.x11.wmwindow, hints);
        XFree(hints);
    }
    info.info.x11.unlock_func();
}

static uint16_t default_width(uint16_t height)
{
    return height == 768 ? 1024 : 800;
}

static uint16_t default_height(uint16_t width)
{
    return width == 1024 ? 768 : 600;
}

void video_set_mode(video_mode requested, video_mode *out)
{
    uint16_t w = requested.width, h = requested.height;
    if (!w && !h) {
        w = 800;
        h = 600;
    } else if (!w) {
        w = default_width(h);
    } else if (!h) {
        h = default_height(w);
    }
    Uint32 flags = SDL_ANYFORMAT;
    if (zeb_full_screen) {
        flags |= SDL_FULLSCREEN;
        // Full screen takes the desktop's size when it is known.
        int dw, dh;
        if (video_desktop_size(&dw, &dh)) {
            w = uint16_t(dw);
            h = uint16_t(dh);
        }
    } else {
        flags |= SDL_RESIZABLE;
    }
    int desktop = video_desktop_depth();
    int depth = zeb_full_screen || !desktop ? 16 : desktop;
    ignore_activation_until = frame_clock.time + ACTIVATION_GUARD_MS;
    SDL_Surface *screen = SDL_SetVideoMode(w, h, depth, flags);
    if (!screen) zeb_fatal("Could not set video mode");
    screen_entry.pixels = screen;
    if (out) {
        out->width = uint16_t(screen->w);
        out->height = uint16_t(screen->h);
        out->depth = screen->format->BitsPerPixel;
        out->flags = screen->flags;
    }
    // The world keeps its shape: it fills the picture, the largest 4:3
    // rectangle of the screen, and nothing is drawn outside it but the
    // backdrop.
    zeb_frect picture = picture_fit(screen->w, screen->h);
    video_scale.x = picture.w * 0.00125f;
    video_scale.y = picture.h * 0.0016666667f;
    SDL_Rect clip = {Sint16(picture.x), Sint16(picture.y), Uint16(picture.w), Uint16(picture.h)};
    SDL_SetClipRect(screen, &clip);
    zeb_force_full_flip = 1;
    if (!zeb_full_screen) {
        window_w = screen->w;
        window_h = screen->h;
        set_min_size_hint();
    }
}

int video_window_size(int *w, int *h)
{
    *w = window_w;
    *h = window_h;
    return window_w > 0;
}

void video_apply(int full_screen, int width, int height, int depth)
{
    zeb_full_screen = full_screen;
    video_mode m = {uint16_t(width), uint16_t(height), uint8_t(depth), 0};
    video_set_mode(m, nullptr);
    if (zeb_drects_on) {
        SDL_Surface *screen = SDL_GetVideoSurface();
        drect_init(zeb_drect_columns, zeb_drect_rows, screen->w, screen->h);
    }
}

void video_change(int width, int height, int depth, int full_screen)
{
    SDL_Surface *screen = SDL_GetVideoSurface();
    // Leaving full screen returns to the last window's size.
    if (!full_screen && zeb_full_screen && window_w > 0) {
        width = window_w;
        height = window_h;
    }
    if (screen && screen->w == width && screen->h == height && full_screen == zeb_full_screen)
        return;
    // Images loaded before are prepared again for the new mode as they are
    // drawn, the rest while the loop waits (surface_load_pending).
    surface_defer_all(zeb_archive);
    video_apply(full_screen, width, height, depth);
}

void video_resize(int width, int height)
{
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (!screen || zeb_full_screen) return;
    int min_w, min_h;
    video_min_window(&min_w, &min_h);
    width = std::max(width, min_w);
    height = std::max(height, min_h);
    if (screen->w == width && screen->h == height) return;
    video_change(width, height, 0, 0);
    if (video_resized) video_resized();
}

// ---------------------------------------------------------------------------
// Icon, stacking, browser

static void icon_failed(const char *file, int code, const char *why)
{
    char *text = str_printf("Could not load winblows icon file '%s': error %d: %s\n",
                            file ? file : "", code, why ? why : "");
    zeb_error_box(text, 0);
    zeb_free(text);
}

int set_window_icon(const char *file, int)
{
    if (!file) return 0;
    zeb_wad_entry *entry = zeb_archive ? wad_find(zeb_archive, file) : nullptr;
    if (!entry) {
        icon_failed(file, ENOENT, std::strerror(ENOENT));
        return 0;
    }
    SDL_RWops *rw = wad_stream(entry);
    SDL_Surface *icon = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!icon) {
        icon_failed(file, EINVAL, SDL_GetError());
        return 0;
    }
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
    return 1;
}

void window_not_topmost(void)
{
    // The window is never made above-all under X11; nothing to undo.
}

int open_web_page(const char *url, int ending)
{
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (zeb_full_screen && screen) {
        // The process is about to end: images need not survive the switch.
        if (ending) video_apply(0, screen->w, screen->h, 0);
        else video_change(screen->w, screen->h, 0, 0);
    }
    window_not_topmost();
    return shell_open(url);
}

int video_event_fd(void)
{
    if (!SDL_GetVideoSurface()) return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return -1;
    return ConnectionNumber(info.info.x11.display);
}
