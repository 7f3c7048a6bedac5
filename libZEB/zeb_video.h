// zeb_video: the video mode.
//
// The full-screen setting decides the mode flags; the depth is the desktop's
// in a window and 16 in full screen. Full screen takes the desktop's size; a
// window can be resized by the player (no smaller than 640x480 times the
// desktop's scale). Every mode setting updates video_scale and screen_entry
// (zeb_surface.h), clips drawing to the picture (picture_fit: the 800x600
// world scaled to fit, centred; the rest is the backdrop, draw_backdrop),
// forces a whole-screen flip and starts the 10-second activation guard of the
// main loop.
#pragma once

#include <cstdint>

#include "zeb_game.h"

// Sets the SDL mode for the requested size (0 width or height picks a
// default); fills out from the new surface when given. Fatal on failure.
void video_set_mode(video_mode requested, video_mode *out);
// Stores the full-screen flag, sets the mode, rebuilds the dirty-rectangle
// grid when dirty rectangles are on.
void video_apply(int full_screen, int width, int height, int depth);
// Changes the mode keeping loaded images valid: images loaded before are
// unloaded and loaded again for the new mode (when first drawn, or while the
// main loop waits: surface_defer_all). Nothing when size and flag are those
// in force.
void video_change(int width, int height, int depth, int full_screen);

// Bits per pixel of the desktop (read once, before the first mode; 0 when
// unknown). The desktop's size is read with it.
int video_desktop_depth(void);
// Forgets the cached desktop depth and size and the last window size (tests).
void video_reset_desktop_depth(void);
// The desktop's size in pixels; returns 0 (and zeros) when unknown.
int video_desktop_size(int *w, int *h);
// The size of the last window mode (0 before any); returns 0 when none.
int video_window_size(int *w, int *h);

// The desktop's scale (1 on an ordinary screen, 2 on a HiDPI one): ZEB_SCALE,
// GDK_SCALE or QT_SCALE_FACTOR from the environment, else the X resource
// Xft.dpi against 96; never below 1. video_read_desktop_scale reads it anew,
// video_desktop_scale once per process.
float video_read_desktop_scale(void);
float video_desktop_scale(void);
// The smallest window: 640x480 times the desktop's scale.
constexpr int VIDEO_MIN_WIDTH = 640;
constexpr int VIDEO_MIN_HEIGHT = 480;
void video_min_window(int *w, int *h);

// The first mode's size: full screen at the desktop's size; a window at the
// "-geom" size (in the desktop's points, times its scale), else at the
// remembered size (zeb_remembered_window), else the world's shape at 85% of
// the screen's height (and at most 85% of its width); never below the
// smallest window. Without a known desktop, the requested mode as it is.
video_mode video_first_mode(void);

// The player resized the window: the mode follows (not below the smallest
// window), the images are prepared again for the new scale, then
// video_resized (the game's, when set) is called. Nothing in full screen or
// when the size is the current one.
void video_resize(int width, int height);
extern void (*video_resized)(void);

// The file descriptor on which the window's events arrive (the X display
// connection), for waiting on input; -1 without a window or with a video
// driver that has none (SDL's dummy driver).
int video_event_fd(void);

// Window icon and stacking, and the browser from the game.
//
// Sets the window icon from an image in the archive (before the first mode).
// A failure shows "Could not load winblows icon file '%s': error %d: %s" in
// the error box and start-up goes on. Returns 1 when the icon was set.
int set_window_icon(const char *file, int resource);
// Puts the window in the ordinary stacking band (nothing to do under X11
// unless the window was made above-all; cleared when it was).
void window_not_topmost(void);
// Leaves full screen first (without reloading images when ending is set),
// then opens the page in the desktop browser.
// Returns 1 when the desktop's handler was started (see shell_open).
int open_web_page(const char *url, int ending);
