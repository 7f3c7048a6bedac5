// The splash screen: shows "VUVODIVIRORU" while the rest of the data loads.
#include "zeb_splash_screen.h"

#include <cstring>

#include <SDL/SDL.h>

#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_surface.h"

Movie *splash_movie = nullptr;
int preload_done = 0;

void splash_start(void)
{
    // Starts and updates the instance once before the screen is pushed, so the first draw already
    // shows its first frame.
    splash_movie = movie_instantiate(require_movie(SPLASH_MOVIE));
    movie_start_and_update(splash_movie, movie_clock_for(splash_movie));
    screen_push(screen_new(handler_new(splash_event, splash_update, splash_draw, splash_report)));
}

void splash_end(void)
{
    // The unload movie is optional; when it exists, the resources it names are released before the
    // splash instance is freed.
    if (Movie *unload = game_methods->find_movie(SPLASH_UNLOAD_MOVIE))
        movie_unload_resources(unload);
    movie_free(splash_movie);
    splash_movie = nullptr;
    screen_pop();
    // begin runs only after the splash screen has been popped, so any screen it pushes sits where
    // the splash was.
    game_methods->begin();
}

void splash_event(SDL_Event *event)
{
    if (event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE) {
        // Escape is ignored until the preload has run, so the main data is never skipped.
        if (preload_done) splash_end();
    } else if (event->type == SDL_QUIT) {
        game_methods->request_quit();
    }
}

void splash_update(zeb_frame_state *fs)
{
    if (splash_movie) {
        movie_update(splash_movie, fs);
        if (!movie_is_done(splash_movie)) return;
    }
    // Having no splash instance counts as finished, and ends the splash at once.
    splash_end();
}

void splash_draw(SurfaceEntry *target)
{
    if (!target || !target->pixels) return;
    SDL_FillRect(target->pixels, nullptr, SDL_MapRGB(target->pixels->format, 0, 0, 0));
    // The whole target is cleared to black each frame, so a full flip is forced rather than a
    // partial update.
    zeb_force_full_flip = 1;
    movie_draw(splash_movie, target);
}

void splash_report(zeb_array *reports)
{
    for (uint32_t i = 0; reports && i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (!cmd) continue;
        // Each report is matched exactly; begin-preload loads the main data, then binds the
        // movies, and only then sets preload_done.
        if (std::strcmp(cmd, SPLASH_BEGIN_PRELOAD) == 0) {
            game_methods->preload_main();
            game_methods->bind_movies();
            preload_done = 1;
        } else {
            zeb_warn("Received unrecognized command \"%s\"", cmd);
        }
    }
}

void splash_install(void)
{
    zeb_splash_start = splash_start;
}
