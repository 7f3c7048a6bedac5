// vell_castle: castles, stages, the playfield and the shields.
#include "vell_castle.h"

#include "vell_clock.h"
#include "vell_extras.h"
#include "vell_params.h"
#include "vell_save.h"
#include "vell_select.h"
#include "vell_state.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

void playfield_show(const SavedGame *saved)
{
    game.stage = saved ? saved->words[SAVE_W_STAGE] : 0;
    if (game.stage > 10) game.stage = 10;
    if (game.background) movie_start(game.background, &frame_clock);
    movie_start(game.progress_meter, &frame_clock);
    submit_display_update(0);
    held_free(&game.action_bar);
    if (game.action_mode) {
        turn_start();
        game.action_bar = movie_instantiate(game.defs.action_clock);
        movie_start(game.action_bar, &frame_clock);
    }
    if (game.pause == PAUSE_NONE) context_help_show(CONTEXT_HELP_FIRST_PLAY);
}

void shield_thresholds_check(uint32_t, uint32_t) {}

void shields_place(void) {}
