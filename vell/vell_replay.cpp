// A game record played back through the real game.
#include "vell_replay.h"
#include "vell_replay_moves.h"

#include <cstdio>

#include "vell_castle.h"
#include "vell_extras.h"
#include "vell_record.h"
#include "vell_select.h"
#include "vell_start.h"
#include "vell_state.h"
#include "vell_clock.h"
#include "vell_store_save.h"
#include "zeb_main_loop.h"

namespace {

constexpr uint32_t WATCH_PAUSE_MS = 1500;  // vell-castle: between a move's animations and the next move

uint32_t idle_since = 0;  // vell-castle: when the board last became ready
bool was_ready = false;
bool finish_told = false;

bool board_takes_input(void)
{
    return game.in_progress && play_runs() && !game.new_game_dialog;
}

}  // namespace

uint32_t replay_game_time(void)
{
    return frame_clock.time - game.game_start_time;
}

bool replay_ready(void)
{
    const RulesMove *m = replay_next();
    if (!m) return false;
    // The game's own clock ran the turn out: the move is there to count.
    if (m->kind == MOVE_TIMEOUT && record_move_count() > replay_done()) return true;
    if (!board_takes_input()) return false;
    // A game is saved and resumed at rest: the counter caught up first.
    if (m->kind == MOVE_RESUME) {
        zeb_array *reports = player_calls.reports ? player_calls.reports() : nullptr;
        return game.input_lock == 0 && game.shown_score == game.score && !(reports && reports->count);
    }
    if (m->shown == RULES_SHOWN_CAUGHT_UP ? game.shown_score != game.score : game.shown_score < m->shown) return false;
    return !game.action_mode || replay_game_time() >= m->time_ms;
}

bool replay_make(void)
{
    const RulesMove *m = replay_next();
    if (!m) return false;
    size_t before = record_move_count();
    if (before > replay_done() && !(m->kind == MOVE_TIMEOUT && before == replay_done() + 1)) {
        replay_stop();  // the game's record went its own way
        return false;
    }
    if (before == replay_done()) switch (m->kind) {
        case MOVE_WORD:
            selection_clear();
            for (unsigned i = 0; i < m->count; i++) cell_click(m->cells[i] / RULES_ROWS, m->cells[i] % RULES_ROWS);
            word_submit();
            break;
        case MOVE_KEY: key_use(); break;
        case MOVE_SCRAMBLER: scrambler_use(); break;
        case MOVE_TIMEOUT: turn_timeout(); break;
        case MOVE_RESUME: game_start(save_from_game()); break;
        case MOVE_NEW_GAME:
        case MOVE_SETTLED: break;  // never in a record
        }
    if (record_move_count() != replay_done() + 1) {
        replay_stop();
        return false;
    }
    replay_advance();
    return true;
}

void replay_tick(void (*command)(const char *))
{
    if (!replay_watching() || !replay_dealt()) return;
    if (!replay_next()) {
        // Told once the last move's animations have ended.
        bool moving = game.in_progress && (game.input_lock != 0 || game.shown_score != game.score);
        if (!finish_told && (replay_stopped() || !moving)) {
            finish_told = true;
            if (replay_stopped()) std::printf("replay: move %zu of %zu refused\n", replay_done() + 1, replay_total());
            else std::printf("replay: finished, score %u, words %u\n", game.score, game.played_words.count);
            std::fflush(stdout);
        }
        return;
    }
    uint32_t now = frame_clock.time;
    // Tips and the castle-complete scroll are read, then answered.
    bool paused = game.pause == PAUSE_CASTLE_COMPLETE || (game.pause == PAUSE_OVERLAY && context_help_current());
    bool ready = paused || replay_ready();
    if (!ready) {
        was_ready = false;
        return;
    }
    if (!was_ready) idle_since = now;
    was_ready = true;
    // The action mode keeps the record's own times; the relaxed mode leaves
    // time to watch.
    if (!game.action_mode || paused) {
        if (now - idle_since < WATCH_PAUSE_MS) return;
    }
    was_ready = false;
    if (game.pause == PAUSE_CASTLE_COMPLETE) command("nextlevel/castlecomplete");
    else if (paused) command("continue-context-help");
    else replay_make();
}
