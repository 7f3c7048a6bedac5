// vell_screen_game: the game screen.
#include "vell_screen_game.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_castle.h"
#include "vell_daily_ui.h"
#include "vell_clock.h"
#include "vell_coach.h"
#include "vell_end.h"
#include "vell_extras.h"
#include "vell_replay.h"
#include "vell_store_prefs.h"
#include "vell_falls.h"
#include "vell_hint.h"
#include "vell_menu.h"
#include "vell_online.h"
#include "vell_moves.h"
#include "vell_store_save.h"
#include "vell_score.h"
#include "vell_select.h"
#include "vell_start.h"
#include "vell_screen_stats.h"
#include "vell_state.h"
#include "vell_type.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_export.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_snd.h"

namespace {

// Kept so game_screen_open_now can find this screen on the stack.
zeb_screen *game_screen = nullptr;

// ---------------------------------------------------------------------------
// Commands

enum command_rule : uint8_t {
    // rule_holds treats RULE_ONCE as always true; run_command enforces the once limit with a
    // bitmask.
    RULE_ANY,      // no condition
    RULE_ONCE,     // at most once per batch
    RULE_IDLE,     // no pause and no lock
    RULE_PLAY,     // play runs
    RULE_HINTS,    // no pause, no lock, bars not full
};

struct game_command_entry {
    const char *text;
    command_rule rule;
    void (*run)(void);
};

void open_in_game_menu(void)
{
    menu_open(1);
}

void csquare(unsigned k)
{
    corner_bonus(k);
}

void audio_toggle(void)
{
    // Sound changes only when the audio device is open, but the display flag flips and preferences
    // are saved either way.
    if (audio_open) audio_set(!audio_on);
    toggle_display_flip(AUDIO_TOGGLE);
    prefs_save();
}

void play_sound_effect(const char *name)
{
    play_effect(movie_instantiate(require_movie(name)));
}

// Matched by exact text, and the first match wins. Each entry's index is its bit in the
// once-per-batch mask, so reordering only moves bits.
constexpr game_command_entry game_commands_table[] = {
    {"block-cracks-done", RULE_ONCE, refill_after_word},
    {"block-crumble-start", RULE_ONCE, rising_bonus_show},
    {"ok-to-bump-castle-number-display", RULE_ANY, [] { game.castle_number_allowed = 1; }},
    {"info-text-done", RULE_ANY, info_text_next},
    {"help-back", RULE_ANY, help_close},
    {"help-button-clicked", RULE_ANY, help_button},
    {"newgame-button-clicked", RULE_IDLE, new_game_ask},
    {"confirm/newgame", RULE_ANY, new_game_confirm},
    {"cancel/newgame", RULE_ANY, new_game_cancel},
    {"menu-button-clicked", RULE_IDLE, open_in_game_menu},
    {"fall2-begin", RULE_ONCE, settle_after_word},
    {"fall4-begin", RULE_ONCE, settle_after_slide},
    {"fall2-end", RULE_ONCE, commit_after_word},
    {"fall4-end", RULE_ONCE, commit_after_slide},
    {"slidey-offscreen", RULE_ONCE, refill_after_slide},
    {"iron-bars-form-end", RULE_ONCE, bar_formed},
    {"csquare-3", RULE_ANY, [] { csquare(3); }},
    {"csquare-2", RULE_ANY, [] { csquare(2); }},
    {"csquare-1", RULE_ANY, [] { csquare(1); }},
    {"csquare-0", RULE_ANY, [] { csquare(0); }},
    {"earn-key-start", RULE_ANY, earn_key_start},
    {"earn-key-done", RULE_ANY, earn_key_done},
    {"earn-scrambler-start", RULE_ANY, earn_scrambler_start},
    {"earn-scrambler-done", RULE_ANY, earn_scrambler_done},
    {"key-shield-clicked", RULE_PLAY, key_use},
    {"scrambler-shield-clicked", RULE_PLAY, scrambler_use},
    {"word-submit", RULE_PLAY, word_submit},
    {"hints-toggle-on", RULE_HINTS, [] { hints_set(1); prefs_write(); context_help_show(CONTEXT_HELP_FIRST_PLAY); }},
    {"hints-toggle-off", RULE_HINTS, [] { hints_set(0); prefs_write(); }},
    {"disable-context-help", RULE_ANY, [] { context_help_disable(); prefs_write(); }},
    {"continue-context-help", RULE_ANY, context_help_continue},
    {"audio-toggle", RULE_IDLE, audio_toggle},
    {"nextlevel/castlecomplete", RULE_ANY, castle_next},
    {"game-over", RULE_ANY, game_over},
    {"continue/game-over-dialog", RULE_ANY, game_over_continue},
    {"stats/game-over-dialog", RULE_ANY, [] { if (game.game_over_dialog) stats_screen_open(); }},
    {"sound/castle-sound", RULE_ANY, [] { play_sound_effect("%castle-sound"); }},
    {"sound/castle-comp-sound", RULE_ANY, [] { play_sound_effect("%castle-comp-sound"); }},
    {"tnet_icon_clicked", RULE_ANY, tnet_icon_clicked},
    {"tnet_disconnect", RULE_ANY, tnet_go_offline},
    {"tnet_max", RULE_ANY, tnet_open_full},
    {"words-toggle", RULE_ANY, [] { words_panel_toggle(); }},
};
constexpr unsigned GAME_COMMANDS = sizeof game_commands_table / sizeof game_commands_table[0];
// One bit per entry, so the table cannot pass 64 entries.
static_assert(GAME_COMMANDS <= 64, "the once-per-batch marks are one 64-bit word");

bool rule_holds(command_rule rule)
{
    switch (rule) {
    case RULE_IDLE: return game.pause == PAUSE_NONE && game.input_lock == 0;
    case RULE_PLAY: return play_runs() != 0;
    case RULE_HINTS: return game.pause == PAUSE_NONE && game.input_lock == 0 && !bars_full();
    default: return true;
    }
}

// Runs one command; `ran` marks the once-only commands already run in this batch.
void run_command(const char *cmd, uint64_t *ran)
{
    for (unsigned i = 0; i < GAME_COMMANDS; i++) {
        const game_command_entry &e = game_commands_table[i];
        if (std::strcmp(e.text, cmd) != 0) continue;
        // The bit is set before the rule check, so a second identical report in the same batch is
        // dropped.
        if (e.rule == RULE_ONCE) {
            if (*ran & (uint64_t(1) << i)) return;
            *ran |= uint64_t(1) << i;
        }
        if (rule_holds(e.rule)) e.run();
        return;
    }
    // Text not in the table goes to the scrambler; a warning follows only if it declines as well.
    if (scrambler_flip_command(cmd)) return;
    zeb_warn("Received unrecognized command \"%s\"", cmd);
}

void game_report(zeb_array *reports)
{
    game_commands(reports);
}


void draw_centred(Movie *m, SurfaceEntry *target)
{
    // Null movies are skipped, and the rest are drawn at the centre of the view.
    if (m) movie_draw_at(m, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
}

void board_click(float x, float y)
{
    // Clicks are ignored while paused or locked, outside the board, on an empty cell or on a
    // locked cell.
    if (game.pause != PAUSE_NONE || game.input_lock != 0) return;
    unsigned c, r;
    if (!board_cell_at(x, y, &c, &r)) return;
    if (!block_at(c, r) || cell_locked(c, r)) return;
    cell_click(c, r);
}

}  // namespace

// ---------------------------------------------------------------------------

void game_commands(zeb_array *reports)
{
    if (!reports) return;
    // One mask for the whole batch, so a once-only command runs at most once per report list.
    uint64_t ran = 0;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (cmd) run_command(cmd, &ran);
        // Once the screen stack changes, the rest of the batch is dropped unrun.
        if (screens_changed) return;
    }
}

void game_command(const char *cmd)
{
    // A fresh mask, so a single command is never held back by the once rule.
    uint64_t ran = 0;
    if (cmd) run_command(cmd, &ran);
}

void game_screen_open(SavedGame *saved)
{
    // The screen is pushed before game_start runs.
    game_screen = screen_new(handler_new(game_event, game_update, game_draw, game_report));
    screen_push(game_screen);
    game_start(saved);
}

int game_screen_open_now(void)
{
    // Searches the whole stack, so this holds even when another screen sits above the game.
    for (uint32_t i = 0; i < screen_stack.count; i++)
        if (array_get(&screen_stack, i) == game_screen) return 1;
    return 0;
}

void game_event(SDL_Event *event)
{
    switch (event->type) {
    case SDL_QUIT:
        // The free-running movies go to standard output in the movie
        // language, for whoever watches the console.
        movie_list_export(&game.effect_movies, stdout);
        std::fflush(stdout);
        game_methods->request_quit();
        break;
    case SDL_KEYDOWN: {
        // No key acts under the input lock. The words panel and then typing get the first chance
        // at a key.
        if (game.input_lock != 0) break;
        SDLKey key = event->key.keysym.sym;
        if (words_panel_key(key)) break;
        if (type_key(key)) break;
        // Submitting and hints need running play; Escape opens the menu only when unpaused.
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) && play_runs()) word_submit();
        else if (key == SDLK_ESCAPE && game.pause == PAUSE_NONE) open_in_game_menu();
        else if (key == SDLK_F1 && play_runs()) hint_show();
        else if (key == SDLK_F2) words_panel_toggle();
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // The wheel scrolls the words panel at the pointer's view position, and this check comes
        // before the lock test.
        if (event->button.button == SDL_BUTTON_WHEELUP || event->button.button == SDL_BUTTON_WHEELDOWN) {
            float x, y;
            screen_to_view(float(event->button.x), float(event->button.y), &x, &y);
            words_panel_wheel(x, y, event->button.button == SDL_BUTTON_WHEELUP ? -1 : 1);
            break;
        }
        if (event->button.button != SDL_BUTTON_LEFT || game.input_lock != 0) break;
        {
            float x, y;
            screen_to_view(float(event->button.x), float(event->button.y), &x, &y);
            // A left click goes to both the board and the letter grid.
            board_click(x, y);
            letter_grid_click(x, y);
        }
        break;
    default:
        break;
    }
}

void game_update(zeb_frame_state *fs)
{
    tnet_tick(fs);
    // Only the head of the help queue is updated and shown.
    Movie *held[] = {game.background, game.sunset, game.submit_button, game.key_icon, game.scrambler_icon,
                     game.help_queue.count ? static_cast<Movie *>(array_get(&game.help_queue, 0)) : nullptr,
                     game.new_game_dialog, game.game_over_dialog};
    for (Movie *m : held) movie_update(m, fs);
    // Forked movies join the list before it updates.
    movie_list_take_forked(&game.effect_movies);
    movie_list_update(&game.effect_movies, fs);
    movie_list_update(&game.blocking_movies, fs);
    movie_list_update(&game.bottom_letters, fs);
    blocks_update();
    castle_update();
    castle_number_update();
    daily_ui_update(fs);
    progress_meter_update();
    score_counter_update();
    possible_score_update();
    score_lists_update();
    turn_tick();
    coach_update();
    // Replayed commands go through game_command, each with its own mask.
    replay_tick(game_command);
    game_over_resume();
    game_lists_prune();
    // The board takes input again once no blocking movie is left and none
    // has a report waiting to be handled.
    zeb_array *reports = player_calls.reports ? player_calls.reports() : nullptr;
    if (game.input_lock == 0 && !(reports && reports->count)) {
        moves_open();
        counter_follow();
    }
}

void game_draw(SurfaceEntry *target)
{
    blocks_draw(target);
    type_path_draw(target);
    score_lists_draw(target);
    tnet_draw(target);
    draw_centred(game.background, target);
    draw_centred(game.castle_movie, target);
    draw_centred(game.new_game_dialog, target);
    draw_centred(game.game_over_dialog, target);
    Movie *held[] = {game.sunset, game.progress_meter, game.key_icon, game.scrambler_icon, game.submit_button,
                     game.help_queue.count ? static_cast<Movie *>(array_get(&game.help_queue, 0)) : nullptr};
    for (Movie *m : held) movie_draw(m, target);
    movie_list_draw(&game.effect_movies, target);
    movie_list_draw(&game.blocking_movies, target);
    movie_list_draw(&game.castle_digits, target);
    movie_draw(game.castle_gold, target);
    daily_ui_draw(target);
    // At most the first 15 bottom letters are drawn.
    for (uint32_t i = 0; i < game.bottom_letters.count && i < 15; i++)
        movie_draw(static_cast<Movie *>(array_get(&game.bottom_letters, i)), target);
    action_bar_draw(target);
}
