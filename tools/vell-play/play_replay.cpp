// vell-play's "replay FILE".
#include "play_replay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "play_drive.h"
#include "vell_extras.h"
#include "vell_menu.h"
#include "vell_replay.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"
#include "vell_store_save.h"
#include "zeb_screen.h"

namespace {

// Virtual time, in milliseconds, that wait_for_move may let pass while waiting for one move:
// 600000 ms, matching the 600 s in its error text.
constexpr uint32_t MOVE_WAIT_LIMIT_MS = 600000;

// Names a move kind for the refusal message; any kind other than the five listed gives "move".
const char *kind_name(rules_move_kind k)
{
    switch (k) {
    case MOVE_WORD: return "word";
    case MOVE_KEY: return "key";
    case MOVE_SCRAMBLER: return "scrambler";
    case MOVE_TIMEOUT: return "timeout";
    case MOVE_RESUME: return "resume";
    default: return "move";
    }
}

// Passes until the game has come to the next move; what stops play on the
// way is answered as autoplay answers it.
void wait_for_move(unsigned line, const RulesMove &m)
{
    // spent counts virtual time passed for this move and is checked before each pass, so a game
    // that never comes to the move ends the script.
    for (uint32_t spent = 0;;) {
        if (spent > MOVE_WAIT_LIMIT_MS) script_error(line, "replay: the game did not come to the next move within 600 s");
        const char *answer = nullptr;
        // Each answer is delivered and time still passes below, so the loop looks again on the
        // next pass instead of returning at once.
        if (game.pause == PAUSE_OVERLAY && context_help_current()) answer = "continue-context-help";
        else if (game.pause == PAUSE_CASTLE_COMPLETE) answer = "nextlevel/castlecomplete";
        else if (game.pause == PAUSE_HELP) answer = "help-back";
        if (answer) {
            deliver(answer, false);
        } else if (replay_ready() && (m.shown != RULES_SHOWN_CAUGHT_UP || m.kind == MOVE_TIMEOUT || settled())) {
            return;
        }
        // The action mode's moves come at their own time, to the millisecond.
        uint32_t step = PASS_STEP_MS, now = replay_game_time();
        // Shortens the pass so a move due soon lands on its exact millisecond: at game time 1000
        // with a move at 1004, the step is 4, not 10.
        if (game.action_mode && m.time_ms > now && m.time_ms - now < step) step = m.time_ms - now;
        pass_after(step);
        spent += step;
    }
}

}  // namespace

void play_replay(unsigned line, const char *path)
{
    std::string error;
    if (!replay_load(path, false, error)) script_error(line, ("replay: " + error).c_str());
    if (game_screen_open_now()) {
        while (screen_stack.count && std::strcmp(top_screen_name(), "game") != 0) screen_pop();
        game_start(nullptr);
    } else if (!std::strcmp(top_screen_name(), "menu")) {
        // A saved game the menu offers stays where it is.
        save_free(vell_menu.saved);
        vell_menu.saved = nullptr;
        menu_close();
    } else {
        script_error(line, "replay needs the menu or the game on top");
    }
    // Lets the game run one update before the first move is waited for.
    pass_after(1);
    while (const RulesMove *m = replay_next()) {
        wait_for_move(line, *m);
        if (!replay_make()) {
            char why[96];
            // replay_done()+1 is the refused move's number counted from 1: with 4 done of 10, the
            // text reads "move 5 of 10".
            std::snprintf(why, sizeof why, "replay: move %zu of %zu (%s) was refused", replay_done() + 1, replay_total(),
                          kind_name(m->kind));
            script_error(line, why);
        }
    }
}
