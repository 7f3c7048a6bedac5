// vell_end: how a game ends.
#include "vell_end.h"

#include "vell_bars.h"
#include "vell_castle.h"
#include "vell_extras.h"
#include "vell_files.h"
#include "vell_scores.h"
#include "vell_screen_scores.h"
#include "vell_start.h"
#include "vell_state.h"
#include "vell_store_stats.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

// Reaches a game's end in one of three ways: deferred while a pause or the new-game dialog is up,
// straight to a new game when no points were scored, or to the game-over scroll. The saved game is
// deleted first so the ended game cannot be resumed.
void game_over(void)
{
    // A second report while the scroll is already up does nothing.
    if (game.game_over_dialog) return;
    if (game.pause != PAUSE_NONE || game.new_game_dialog) {
        // game_over_resume retries once the pause and the dialog are gone.
        game.game_over_waiting = 1;
        return;
    }
    game.game_over_waiting = 0;
    save_delete();
    if (game.score == 0) game_start(nullptr);
    else game_over_dialog_show(0);
}

void game_over_dialog_show(int after_request)
{
    if (game.pause != PAUSE_NONE) return;
    // Refused under any pause. new_game_confirm lifts its own overlay before calling, so only some
    // other pause stops it. Statistics are recorded here, once per scroll shown.
    stats_record_game();
    game.in_progress = 0;
    game.bars_formed++;
    held_free(&game.key_icon);
    held_free(&game.scrambler_icon);
    set_pause(PAUSE_OVERLAY);
    info_text_hold();
    held_free(&game.game_over_dialog);
    // after_request picks the scroll variant that follows a new-game request.
    game.game_over_dialog = castle_scroll_build(after_request ? "Game-Over-Dialog-NewGame" : "Game-Over-Dialog", 0);
    movie_start(game.game_over_dialog, &frame_clock);
}

void game_over_continue(void)
{
    if (!game.game_over_dialog) return;
    held_free(&game.game_over_dialog);
    set_pause(PAUSE_NONE);
    // Only a rank below SCORES_SHOWN opens the score screen at that rank; any other rank starts
    // the next game at once.
    uint32_t rank = score_offer(game.score);
    if (rank < SCORES_SHOWN) scores_screen_open(1, rank);
    else game_start(nullptr);
}

void game_over_resume(void)
{
    if (game.game_over_waiting && game.pause == PAUSE_NONE && !game.new_game_dialog) game_over();
}

void new_game_ask(void)
{
    // Refused once the game is ending, so the game-over path never competes with this dialog.
    if (bars_full() || game.bars_forming) return;
    set_pause(PAUSE_OVERLAY);
    held_free(&game.new_game_dialog);
    game.new_game_dialog = movie_instantiate(require_movie("New-Game-Dialog"));
    movie_start(game.new_game_dialog, &frame_clock);
}

void new_game_cancel(void)
{
    if (!game.new_game_dialog) return;
    held_free(&game.new_game_dialog);
    set_pause(PAUSE_NONE);
}

void new_game_confirm(void)
{
    if (!game.new_game_dialog) return;
    held_free(&game.new_game_dialog);
    // The overlay is lifted before game_over_dialog_show, whose pause check would otherwise refuse
    // the scroll.
    set_pause(PAUSE_NONE);
    save_delete();
    if (game.score == 0) game_start(nullptr);
    else game_over_dialog_show(1);
}
