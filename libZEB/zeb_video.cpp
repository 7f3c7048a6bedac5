// Video mode, the window icon and the browser launch from the game.
#include "zeb_video.h"

#include <cerrno>
#include <cstring>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_syswm.h>

#include "zeb_drects.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_platform.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

constexpr uint32_t ACTIVATION_GUARD_MS = 10000;

static int desktop_depth = -1;  // -1: not read yet

int video_desktop_depth(void)
{
    if (desktop_depth < 0) {
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        desktop_depth = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
    }
    return desktop_depth;
}

void video_reset_desktop_depth(void)
{
    desktop_depth = -1;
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
    if (zeb_full_screen) flags |= SDL_FULLSCREEN;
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
    video_scale.x = float(screen->w) * 0.00125f;
    video_scale.y = float(screen->h) * 0.0016666667f;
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
    if (screen && screen->w == width && screen->h == height && full_screen == zeb_full_screen)
        return;
    zeb_array was_loaded = {0, 0, 64, nullptr};
    surface_unload_all(&was_loaded);
    video_apply(full_screen, width, height, depth);
    surface_reload_all(&was_loaded, zeb_archive);
    array_free_storage(&was_loaded);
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
