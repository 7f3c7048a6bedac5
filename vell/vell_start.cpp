// vell_start: starting a new game or resuming a saved one.
#include "vell_start.h"

#include "vell_moves.h"
#include "vell_record.h"
#include "vell_replay_moves.h"

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_castle.h"
#include "vell_daily.h"
#include "vell_daily_ui.h"
#include "vell_extras.h"
#include "vell_files.h"
#include "vell_online.h"
#include "vell_store_prefs.h"
#include "vell_store_save.h"
#include "vell_score.h"
#include "vell_select.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

namespace {

void played_words_clear(void)
{
    for (uint32_t i = 0; i < game.played_words.count; i++) zeb_free(array_item<PlayedWord>(&game.played_words, i)->word);
    array_clear(&game.played_words);
    if (game.played_words.step == 0) game.played_words.step = 4;
}

void word_result_clear(void)
{
    WordResult &w = game.word_result;
    zeb_free(w.text);
    zeb_array removal = w.removal;
    array_clear(&removal);
    w = WordResult{};
    w.removal = removal;
}

}  // namespace

void game_start(SavedGame *saved)
{
    game.bars_formed = 0;
    game.bars_forming = 0;
    game.bars_pending = 0;
    played_words_clear();
    castle_number_reset();
    game.game_over_waiting = 0;

    game.score = saved ? saved->words[SAVE_W_SCORE] : 0;
    game.castle = saved ? saved->words[SAVE_W_CASTLE] : 0;
    game.castle_number_allowed = game.castle != 0;
    game.game_start_time = frame_clock.time;
    game.centre_special_used = saved ? saved->words[SAVE_W_CENTRE_USED] != 0 : 0;
    game.action_mode = saved ? saved->words[SAVE_W_ACTION] != 0 : prefs.action;
    // The daily castle: the relaxed mode, the board of the day's seed.
    daily_game_begins(saved != nullptr);
    if (daily.active) game.action_mode = 0;

    game.shown_score = game.score;
    selection_clear();
    game_lists_clear();
    for (uint32_t i = 0; i < game.pending_blocks.count; i++)
        block_free(static_cast<Block *>(array_get(&game.pending_blocks, i)));
    array_clear(&game.pending_blocks);
    bottom_letters_clear();
    game.possible_score = 0;
    score_lists_reset();
    held_free(&game.key_icon);
    held_free(&game.scrambler_icon);
    word_result_clear();
    // Whatever paused the last game ends with it.
    held_free(&game.new_game_dialog);
    held_free(&game.game_over_dialog);
    movie_list_free(&game.help_queue);
    game.pause = PAUSE_NONE;

    // With "--seed" the first new board depends on the seed alone, not on how
    // many random numbers the splash and the menu drew before it.
    // The rules draw from a generator of their own (letters, bonuses, slidey
    // blocks, shields, scrambled letters), seeded per game: the daily castle
    // from the day's seed, with "--seed" the first new game from the seed,
    // every other game from a seed the movies' generator draws. The same seed
    // and moves give the same game.
    uint32_t seed;
    if (daily.active && !saved) {
        seed = daily_seed(daily.date);
        zeb_rand_seed(seed);
    } else if (!saved && zeb_seed_given && !game.dealt) {
        seed = zeb_seed;
        zeb_rand_seed(seed);
    } else {
        seed = uint32_t(zeb_rand()) << 15 ^ uint32_t(zeb_rand());
    }
    bool replay_action = false, replay_reversed = false;
    if (!saved && replay_deal(&seed, &replay_action, &replay_reversed)) {
        game.action_mode = replay_action;
        reversed_words_set(replay_reversed);
    }
    uint32_t rng = seed;
    const uint16_t *dealt = nullptr;
    if (saved) {
        record_resume(saved, &rng);
    } else {
        record_new(seed, game.action_mode != 0, game.reversed_words != 0);
        dealt = moves_new_game(seed, game.action_mode != 0, game.reversed_words != 0).blocks;
        game.dealt = 1;
    }
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            unsigned i = cell_index(c, r);
            Block *b = block_create(saved ? uint16_t(saved->words[SAVE_W_CODES + i] & 0xFFFF) : dealt[i], c, r);
            Movie *ms[] = {b->letter, b->slide, b->bonus_movie, b->key_glow, b->scrambler_glow};
            for (Movie *m : ms) movie_start(m, &frame_clock);
        }
    playfield_show(saved);

    if (saved) {
        uint32_t bars = saved->words[SAVE_W_BARS];
        if (bars) {
            game.bars_pending = bars < BARS_MAX ? bars : BARS_MAX;
            bar_form_next();
        }
        if (saved->words[SAVE_W_KEY]) key_icon_give();
        if (saved->words[SAVE_W_SCRAMBLER]) scrambler_icon_give();
        for (uint32_t i = 0; i < saved->played.count; i++) {
            PlayedWord *p = array_item<PlayedWord>(&saved->played, i);
            array_push_copy(&game.played_words, p, sizeof *p);
            p->word = nullptr;  // moved
        }
    }
    game.saved_extra = saved ? saved->words[SAVE_W_EXTRA] : 0;
    if (saved) moves_resume(saved, rng);
    save_free(saved);

    held_free(&game.action_clock_frame);
    if (game.action_mode) {
        game.action_clock_frame = movie_instantiate(require_movie("Action-Clock-Frame"));
        movie_start(game.action_clock_frame, &frame_clock);
    }
    tnet_icon_show();
    info_texts_start();
    game.in_progress = 1;
    // A game once started or resumed has no saved copy until it is saved again;
    // its record stays, so that a crash before the next move loses nothing.
    save_delete();
    record_write();
}
