// zeb_splash_screen: the splash screen and the main preload.
//
// Start-up loads only what the splash needs ("%Preload-Before-Splash"), then
// the start slot shows the splash: an instance of "VUVODIVIRORU" on a screen
// of its own. When the movie reports "begin-preload" the splash runs the
// preload_main and bind_movies slots; the splash ends when its movie has
// finished, or on Escape once the preload has run. Ending releases the
// resources named by "VUVODIVIRORU-UNLOAD", pops the splash screen and calls
// the begin slot.
#pragma once

#include <cstdint>

#include "zeb_util.h"

union SDL_Event;
struct Movie;
struct SurfaceEntry;
struct zeb_frame_state;

constexpr const char *SPLASH_MOVIE = "VUVODIVIRORU";
constexpr const char *SPLASH_UNLOAD_MOVIE = "VUVODIVIRORU-UNLOAD";
constexpr const char *SPLASH_BEGIN_PRELOAD = "begin-preload";

// The running splash instance, or none.
extern Movie *splash_movie;
// 1 once the main preload has run.
extern int preload_done;

// The engine default of the start slot: makes and starts the splash movie
// (fatal when it is missing) and pushes the splash screen.
void splash_start(void);
// Ends the splash (see above).
void splash_end(void);

// The splash screen's handler functions.
void splash_event(SDL_Event *event);
void splash_update(zeb_frame_state *fs);
void splash_draw(SurfaceEntry *target);
void splash_report(zeb_array *reports);

// Makes splash_start the splash the start slot shows.
void splash_install(void);
