// zeb_video: the video mode.
//
// The full-screen setting decides the mode flags; the depth is the desktop's
// in a window and 16 in full screen. Every mode setting updates video_scale
// and screen_entry (zeb_surface.h) and starts the 10-second activation guard
// of the main loop.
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
// unloaded and loaded again for the new mode. Nothing when size and flag are
// those in force.
void video_change(int width, int height, int depth, int full_screen);

// Bits per pixel of the desktop (read once, before the first mode; 0 when
// unknown).
int video_desktop_depth(void);
// Forgets the cached desktop depth (tests).
void video_reset_desktop_depth(void);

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
