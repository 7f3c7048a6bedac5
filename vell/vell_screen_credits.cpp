// vell_screen_credits: the credits screen.
#include "vell_screen_credits.h"

#include <SDL/SDL.h>

#include <cstring>

#include "vell_state.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"

namespace {

// The running credits movie; credits_screen_up reports whether it is set.
Movie *credits = nullptr;

void credits_close(void)
{
    // The movie is released before the screen is popped.
    held_free(&credits);
    screen_pop();
}

void credits_event(SDL_Event *event)
{
    if (event->type == SDL_QUIT) game_methods->request_quit();
}

void credits_update(zeb_frame_state *fs)
{
    movie_update(credits, fs);
}

void credits_draw(SurfaceEntry *target)
{
    movie_draw(credits, target);
}

void credits_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        // Continue acts only while the movie exists, and the remaining reports in the list are not
        // read after closing.
        if (cmd && std::strcmp(cmd, "credits-continue") == 0 && credits) {
            credits_close();
            return;
        }
        // Any other report warns, as does a continue that arrives with no movie.
        if (cmd) zeb_warn("Received unrecognized command \"%s\"", cmd);
    }
}

}  // namespace

void credits_screen_open(void)
{
    // Reopening releases any earlier movie first.
    held_free(&credits);
    credits = movie_instantiate(require_movie("CREDITS"));
    movie_start(credits, &frame_clock);
    screen_push(screen_new(handler_new(credits_event, credits_update, credits_draw, credits_report)));
}

int credits_screen_up(void)
{
    return credits != nullptr;
}
