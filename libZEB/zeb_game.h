// zeb_game: the engine settings and the operations the engine offers the game.
//
// The settings below are read by init_media and the main loop; the command
// line (parse_args), the game's preferences (load_settings) and its configure
// step may change them before init_media runs.
#pragma once

#include <cstdint>

#include "zeb_util.h"

struct Movie;

// Requested or actual video mode.
struct video_mode {
    uint16_t width;
    uint16_t height;
    uint8_t depth;   // bits per pixel
    uint32_t flags;  // SDL surface flags
};

extern int zeb_full_screen;        // 1: full screen ("-f", "-w", preferences)
extern int zeb_parachute;          // 0: SDL starts with its no-parachute flag ("-P")
extern int zeb_full_flips;         // present frames by whole-screen flips ("-F" clears)
extern int zeb_drects_on;          // dirty rectangles ("-u" clears, "-U" sets)
extern int zeb_drect_columns;      // dirty-rectangle grid, 8 by 8 unless "-U"
extern int zeb_drect_rows;
extern int no_audio;               // SDL audio and the mixer are not started
extern int audio_disabled;         // sound playback is off ("--noaudio", failed start)
extern int audio_open;             // the mixer is open (closed by zeb_shutdown)
extern float music_volume;         // 0..1, applied once by init_media
extern video_mode zeb_requested_mode;  // 800x600, depth 0
extern int zeb_geom_given;         // "-geom" set zeb_requested_mode's size
// The window size the player left the game with (the game's preferences);
// 0 by 0 when none. The first window takes it unless "-geom" is given.
extern video_mode zeb_remembered_window;
extern uint32_t double_click_ms;   // 300
// Archive name of the window icon image (set by the game's configure); none
// for no icon.
extern const char *zeb_icon_file;
// "--seed N": the random generator starts from N instead of the clock, so the
// same seed deals the same game.
extern int zeb_seed_given;
extern uint32_t zeb_seed;
// "--wad PATH": the archive to open instead of looking for "data.wad" in the
// working directory and the installed data folder; null when not given.
extern const char *zeb_wad_path;

// Restores every setting above to its initial value.
void settings_reset_defaults(void);

// "-geom" text: "WxH" or "WxHxBpp", numbers in C notation. Sets the requested
// size (and depth when given) and zeb_geom_given. Fatal for malformed text,
// including none.
void geom_parse(const char *text);

// Reads a C-notation integer (decimal, 0x hex, leading-zero octal) from the
// start of text.
long parse_c_integer(const char *text);

// The movie of that name with its resources loaded; fatal when there is none
// ("Failed to find movie ...") or its resources fail to load.
Movie *require_movie(const char *name);

// The engine's own lookup: the fast lookup table, then a search of movie_list
// for names the table does not know. None for no name.
Movie *find_movie_default(const char *name);
