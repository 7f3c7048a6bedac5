// vell_state: the one record of the word game's play state.
#include "vell_state.h"

#include "rules.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

// Value-initialised at start; game_state_reset rebuilds it from an empty GameState but carries
// over defs and dealt.
GameState game = {};
snd_id vell_not_a_word = {nullptr, SND_ID_NONE, 0};

// Each code_bit is a different single bit, one power of two above the last, from 0x0400 to 0x8000.
// "Boner-100" adds 100 points to the word, "Boner-3x-Letter" triples the block's letter points and
// "Boner-2x" doubles the whole word.
const BonusKind bonus_kinds[BONUS_KINDS] = {
    {"Boner-50", 50, 1, 1, 0x0400},
    {"Boner-100", 100, 1, 1, 0x0800},
    {"Boner-2x-Letter", 0, 2, 1, 0x1000},
    {"Boner-3x-Letter", 0, 3, 1, 0x2000},
    {"Boner-2x", 0, 1, 2, 0x4000},
    {"Boner-3x", 0, 1, 3, 0x8000},
};

// A null movie is ignored. Otherwise the list takes the movie, and game_lists_prune or
// game_lists_clear frees it later.
void play_effect(Movie *m)
{
    if (!m) return;
    movie_start(m, &frame_clock);
    array_push(&game.effect_movies, m);
}

// Raising the lock once per push keeps input_lock equal to blocking_movies.count, and play_runs
// returns 0 while it is nonzero.
void play_blocking(Movie *m)
{
    if (!m) return;
    movie_start(m, &frame_clock);
    array_push(&game.blocking_movies, m);
    game.input_lock++;
}

void game_lists_prune(void)
{
    movie_list_prune(&game.effect_movies);
    // Only the blocking list's dropped count matters for the lock; the effect list's return value
    // is discarded.
    uint32_t dropped = movie_list_prune(&game.blocking_movies);
    // Clamped so the unsigned lock cannot wrap: with a lock of 1 and 2 dropped it becomes 0, not
    // 4294967295.
    game.input_lock = dropped >= game.input_lock ? 0 : game.input_lock - dropped;
    // The lock counts the blocking list; keep them equal whatever happened.
    if (game.input_lock != game.blocking_movies.count) game.input_lock = game.blocking_movies.count;
}

// Each list is stopped before it is freed; with both lists empty the lock goes straight to zero.
void game_lists_clear(void)
{
    movie_list_stop(&game.effect_movies);
    movie_list_free(&game.effect_movies);
    movie_list_stop(&game.blocking_movies);
    movie_list_free(&game.blocking_movies);
    game.input_lock = 0;
}

void set_pause(pause_state p)
{
    // Setting the state it already has returns here, so a repeated PAUSE_NONE does not restart the
    // turn's reference time.
    if (game.pause == p) return;
    game.pause = p;
    if (game.action_mode && p == PAUSE_NONE) game.turn_reference = frame_clock.time;
}

// The bars of the game as the rules count them.
static RulesState bars_state(void)
{
    // Only the three bar counters are copied; every other RulesState field stays zero.
    RulesState s = {};
    s.bars_formed = game.bars_formed;
    s.bars_pending = game.bars_pending;
    s.bars_forming = game.bars_forming;
    return s;
}

uint32_t bars_counted(void)
{
    return rules_bars_counted(bars_state());
}

int bars_full(void)
{
    return rules_bars_full(bars_state()) ? 1 : 0;
}

int cell_locked(unsigned c, unsigned r)
{
    // Whether a cell is locked depends only on the bar counts and the cell, so no board content is
    // consulted.
    return rules_cell_locked(bars_state(), rules_cell(c, r)) ? 1 : 0;
}

uint32_t turn_period(uint32_t castle, uint32_t stage)
{
    return rules_turn_period(castle, stage);
}

// turn_left comes from the castle and stage as they are now, so call this after they change.
void turn_start(void)
{
    game.turn_left = turn_period(game.castle, game.stage);
    game.turn_reference = frame_clock.time;
}

void hints_state_set(int on)
{
    // A help_shown flag of 1 means the panel will not show. Turning hints on clears every flag;
    // turning them off sets them all and drops any queued panels.
    for (int &shown : game.help_shown) shown = on ? 0 : 1;
    if (!on) movie_list_free(&game.help_queue);
    game.hints_on = on ? 1 : 0;
}

int play_runs(void)
{
    // bars_full and bars_forming are both checked: play stops while a bar is still forming even if
    // the count is below four.
    return game.pause == PAUSE_NONE && game.input_lock == 0 && !game.game_over_dialog && !bars_full() &&
           game.bars_forming == 0;
}

void held_free(Movie **slot)
{
    // Unlike block_movie_free, the movie is freed without being stopped first.
    if (*slot) movie_free(*slot);
    *slot = nullptr;
}

void block_movie_free(Movie **slot)
{
    if (*slot) {
        movie_stop(*slot);
        movie_free(*slot);
    }
    *slot = nullptr;
}

Block *block_free(Block *b)
{
    // A null block gives null. The bonus is the block's own copy, so it is freed along with the
    // record.
    if (!b) return nullptr;
    block_movie_free(&b->letter);
    block_movie_free(&b->mask);
    block_movie_free(&b->slide);
    block_movie_free(&b->bonus_movie);
    block_movie_free(&b->key_glow);
    block_movie_free(&b->scrambler_glow);
    zeb_free(b->bonus);
    zeb_free(b);
    return nullptr;
}

static void played_words_free(zeb_array *words)
{
    // Each word's text is owned by its record, so the texts are freed before the array storage.
    for (uint32_t i = 0; i < words->count; i++) zeb_free(array_item<PlayedWord>(words, i)->word);
    array_free_storage(words);
}

void game_state_reset(void)
{
    for (unsigned i = 0; i < BOARD_CELLS; i++) {
        if (game.grid[i]) block_free(game.grid[i]);
    }
    // pending_blocks holds Block pointers, so each block is freed before the storage itself.
    for (uint32_t i = 0; i < game.pending_blocks.count; i++) block_free(static_cast<Block *>(array_get(&game.pending_blocks, i)));
    array_free_storage(&game.pending_blocks);
    game_lists_clear();
    array_free_storage(&game.effect_movies);
    array_free_storage(&game.blocking_movies);
    movie_list_free(&game.bottom_letters);
    array_free_storage(&game.bottom_letters);
    movie_list_free(&game.score_digits);
    movie_list_free(&game.possible_digits);
    movie_list_free(&game.castle_digits);
    movie_list_free(&game.help_queue);
    array_free_storage(&game.score_digits);
    array_free_storage(&game.possible_digits);
    array_free_storage(&game.castle_digits);
    array_free_storage(&game.help_queue);
    array_free_storage(&game.typed_letters);
    array_free_storage(&game.selection);
    array_free_storage(&game.slide_holes);
    played_words_free(&game.played_words);
    array_free_storage(&game.word_result.removal);
    zeb_free(game.word_result.text);
    Movie **held[] = {&game.castle_movie,   &game.key_icon,        &game.scrambler_icon,
                      &game.background,     &game.progress_meter,  &game.submit_button,
                      &game.new_game_dialog, &game.game_over_dialog, &game.action_bar,
                      &game.action_clock_frame, &game.castle_gold, &game.sunset};
    for (Movie **slot : held) held_free(slot);
    // defs and dealt are saved before the whole-record assignment wipes them, and restored
    // afterwards.
    GameDefs defs = game.defs;
    int dealt = game.dealt;
    // The assignment zeroes every grid and list pointer that was just freed, so none is left
    // dangling.
    game = GameState{};
    game.defs = defs;
    game.dealt = dealt;
    game.hints_on = 1;
    game.score_digits_shown = SCORE_DISPLAY_UNSET;
    game.possible_digits_shown = SCORE_DISPLAY_UNSET;
    game.played_words.step = 4;
}
