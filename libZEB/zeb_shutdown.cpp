// Process shutdown: audio, the archive, SDL, the online client, the network
// library, then the end of the process.
#include <cstdlib>

#include "zeb_util.h"

#ifdef ZEB_MOVIE_LANGUAGE_ONLY
// The movie-language library (tools that only read and write movie files)
// has no media, window or game to shut down: the process just ends.
void zeb_shutdown(int abnormal)
{
    zeb_process_end(abnormal);
    std::abort();  // zeb_process_end does not return
}
#else

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

void zeb_shutdown(int abnormal)
{
    // A fatal error inside the steps below ends the process at once.
    static int shutting_down = 0;
    if (!shutting_down) {
        shutting_down = 1;
        if (audio_open) {
            Mix_CloseAudio();
            audio_open = 0;
        }
        if (zeb_archive) {
            wad_close(zeb_archive);
            wad_free(zeb_archive);
            zeb_archive = nullptr;
        }
        SDL_Quit();
        screen_entry.pixels = nullptr;
        if (zeb_online.sign_off) zeb_online.sign_off();
        if (zeb_online_ok && zeb_online.release) zeb_online.release();
        zeb_online_ok = 0;
    }
    shutting_down = 0;
    zeb_process_end(abnormal);
    std::abort();  // zeb_process_end does not return
}

#endif  // ZEB_MOVIE_LANGUAGE_ONLY
