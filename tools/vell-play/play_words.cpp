// play_words: vell-play's commands that find and play words.
//
// autoplay, N times: brings the game back to play as a player would (a tip's
// OK, the castle-complete scroll's Continue), drops a selection the script
// left, lists the board's words, picks one (the best-scoring, one at random,
// or the steady player's choice through the rules, rules_ai, which may also
// spend a held key or scrambler), clicks its blocks, presses Enter and lets
// the game settle. Each
// word played must be credited as the finder scored it. With no word on the
// board it uses a held scrambler, or in the action mode waits for the clock;
// in the relaxed mode without a scrambler it stops. It stops at game over.
//
// In the action mode autoplay thinks before each word for a time drawn
// between 0 and THINK_MAX_MS, as a player does: early turns are long enough,
// later (shorter) ones run out now and then, so the clock's slidey blocks
// and bars come and a game comes to its end. The relaxed mode plays at once.
// The draws come from a generator of the tool's own seeded by --seed, so the
// game's random numbers are the same as when a player makes the clicks.
#include "play_words.h"

#include <cstdio>
#include <cstring>

#include "play_drive.h"
#include "rules_ai.h"
#include "vell_moves.h"
#include "vell_game.h"
#include "vell_bars.h"
#include "vell_board.h"
#include "vell_extras.h"
#include "vell_finder.h"
#include "vell_hint.h"
#include "vell_state.h"
#include "zeb_util.h"

namespace {

constexpr uint32_t THINK_MAX_MS = 4000;
constexpr uint32_t CLICK_MS = 4;           // virtual time click_at takes
constexpr uint32_t READY_LIMIT_MS = 600000;
constexpr uint32_t TURN_WAIT_LIMIT_MS = 60000;

uint32_t rng_state = 0;

uint32_t rng_below(uint32_t n)
{
    if (!rng_state) rng_state = (play_seed() * 2654435761u) | 1u;
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 17;
    rng_state ^= rng_state << 5;
    return n ? rng_state % n : 0;
}

void click_cell(Cell s)
{
    Vec2 p = cell_centre(s.c, s.r);
    click_at(p.x, p.y);
}

enum ready_state { READY_PLAY, READY_OVER, READY_GONE };

// Time passes, and what stops play is answered as a player answers it,
// until play runs on a settled board, the game is over or the game screen
// is gone.
ready_state get_ready(unsigned line)
{
    for (uint32_t spent = 0;; spent += PASS_STEP_MS) {
        if (spent > READY_LIMIT_MS) script_error(line, "autoplay: play did not come back within 600 s");
        if (std::strcmp(top_screen_name(), "game") != 0) return READY_GONE;
        if (game.game_over_dialog || !game.in_progress) return READY_OVER;
        const char *answer = nullptr;
        if (game.pause == PAUSE_OVERLAY && context_help_current()) answer = "continue-context-help";
        else if (game.pause == PAUSE_OVERLAY && game.new_game_dialog) answer = "cancel/newgame";
        else if (game.pause == PAUSE_CASTLE_COMPLETE) answer = "nextlevel/castlecomplete";
        else if (game.pause == PAUSE_HELP) answer = "help-back";
        if (answer) {
            deliver(answer, false);
        } else if (settled() && play_runs()) {
            return READY_PLAY;
        }
        pass_after(PASS_STEP_MS);
    }
}

// A selection the script left: a click on its first block cuts it back to
// that block, a second one submits one block, which is never a word.
void selection_drop(void)
{
    for (int i = 0; i < 2 && game.selection.count; i++) click_cell(*array_item<Cell>(&game.selection, 0));
}

enum wait_end { WAIT_DONE, WAIT_TURN_OUT, WAIT_STOPPED };

// Waits ms in passes, watching the action clock: a turn that runs out starts
// the next one, so turn_left goes up.
wait_end wait_watching(uint32_t ms)
{
    uint32_t left = game.turn_left;
    for (uint32_t t = 0; t < ms; t += PASS_STEP_MS) {
        pass_after(PASS_STEP_MS);
        if (game.turn_left > left) return WAIT_TURN_OUT;
        if (!play_runs()) return WAIT_STOPPED;
        left = game.turn_left;
    }
    return WAIT_DONE;
}

// Action mode: thinks, then WAIT_DONE when enough of the turn is left to
// click the word's blocks and submit; otherwise waits the turn out.
wait_end think(unsigned blocks)
{
    wait_end end = wait_watching(rng_below(THINK_MAX_MS + 1));
    if (end == WAIT_DONE && game.turn_left > (blocks + 1) * CLICK_MS + 2 * PASS_STEP_MS) return WAIT_DONE;
    if (end == WAIT_DONE) end = wait_watching(TURN_WAIT_LIMIT_MS);
    return end == WAIT_DONE ? WAIT_STOPPED : end;
}

zeb_array found;
RulesAi steady_ai;

// The steady player's choice on the game as it stands: false when it has
// none, else the word (in *word) or the key or scrambler (*kind).
bool steady_choice(rules_move_kind *kind, FoundWord *word)
{
    RulesMove m;
    if (!rules_ai_steady(moves_state(), vell_rules_dict, RulesParams{}, steady_ai, m)) return false;
    *kind = m.kind;
    if (m.kind != MOVE_WORD) return true;
    for (const RulesFound &f : steady_ai.found) {
        if (f.count != m.count || std::memcmp(f.cells, m.cells, m.count) != 0) continue;
        *word = FoundWord{};
        size_t len = strnlen(f.word, sizeof word->word - 1);
        std::memcpy(word->word, f.word, len);
        word->word[len] = '\0';
        word->score = f.score;
        word->count = f.count;
        for (unsigned i = 0; i < f.count; i++)
            word->cells[i] = Cell{uint8_t(f.cells[i] / RULES_ROWS), uint8_t(f.cells[i] % RULES_ROWS)};
        return true;
    }
    return false;
}

}  // namespace

void play_find(void)
{
    zeb_array found;
    array_init(&found);
    uint32_t n = finder_run_game(&found);
    for (uint32_t i = 0; i < n; i++) {
        const FoundWord *f = array_item<FoundWord>(&found, i);
        print_found(*f, f->score);
    }
    finder_free(&found);
}

void play_hint(void)
{
    hint_forget();
    press_key(SDLK_F1);
    if (const FoundWord *f = hint_last()) print_found(*f, f->score);
    else std::printf("-\n");
}

autoplay_step autoplay_one(unsigned line, play_pick pick, FoundWord *played)
{
    ready_state ready = get_ready(line);
    if (ready != READY_PLAY) return ready == READY_OVER ? STEP_OVER : STEP_GONE;
    selection_drop();
    if (!play_runs()) return STEP_AGAIN;
    FoundWord word;
    uint32_t n = 1;
    if (pick == PLAY_PICK_STEADY) {
        rules_move_kind kind = MOVE_WORD;
        if (!steady_choice(&kind, &word)) n = 0;
        else if (kind == MOVE_KEY || kind == MOVE_SCRAMBLER) {
            deliver(kind == MOVE_KEY ? "key-shield-clicked" : "scrambler-shield-clicked", false);
            pass_after(1);
            return kind == MOVE_KEY ? STEP_KEY : STEP_SCRAMBLER;
        }
    } else {
        n = finder_run_game(&found);
        if (n) word = *array_item<FoundWord>(&found, pick == PLAY_PICK_BEST ? 0 : rng_below(n));
    }
    if (n == 0) {
        if (game.scrambler_icon) {
            deliver("scrambler-shield-clicked", false);
            pass_after(1);
            return STEP_SCRAMBLER;
        }
        if (!game.action_mode) return STEP_STUCK;
        return wait_watching(TURN_WAIT_LIMIT_MS) == WAIT_TURN_OUT ? STEP_TIMEOUT : STEP_AGAIN;
    }
    if (game.action_mode) {
        wait_end end = think(word.count);
        if (end != WAIT_DONE) return end == WAIT_TURN_OUT ? STEP_TIMEOUT : STEP_AGAIN;
    }
    uint32_t before = game.played_words.count;
    for (unsigned i = 0; i < word.count; i++) click_cell(word.cells[i]);
    press_key(SDLK_RETURN);
    settle(line);
    char why[160];
    if (game.played_words.count != before + 1) {
        std::snprintf(why, sizeof why, "autoplay: %s was not played", word.word);
        script_error(line, why);
    }
    const PlayedWord *p = array_item<PlayedWord>(&game.played_words, before);
    if (std::strcmp(p->word, word.word) != 0 || p->score != word.score) {
        std::snprintf(why, sizeof why, "autoplay: the game credited %s %u for the finder's %s %u", p->word, p->score,
                      word.word, word.score);
        script_error(line, why);
    }
    *played = word;
    return STEP_WORD;
}

void autoplay_release(void)
{
    finder_free(&found);
}

void print_found(const FoundWord &f, uint32_t score)
{
    std::printf("%s %u", f.word, score);
    for (unsigned i = 0; i < f.count; i++) std::printf(" %u,%u", unsigned(f.cells[i].c), unsigned(f.cells[i].r));
    std::printf("\n");
}

void print_final_state(void)
{
    std::printf("score %u castle %u stage %u bars %u\n", game.score, game.castle, game.stage, bars_counted());
}

void play_autoplay(unsigned line, uint32_t count, play_pick pick)
{
    const char *stop = nullptr;
    for (uint32_t played = 0; played < count && !stop;) {
        FoundWord word;
        switch (autoplay_one(line, pick, &word)) {
        case STEP_WORD:
            print_found(word, word.score);
            played++;
            break;
        case STEP_SCRAMBLER: std::printf("scrambler\n"); break;
        case STEP_KEY: std::printf("key\n"); break;
        case STEP_TIMEOUT: std::printf("timeout\n"); break;
        case STEP_AGAIN: break;
        case STEP_STUCK: stop = "no word left"; break;
        case STEP_OVER: stop = "game over"; break;
        case STEP_GONE: stop = "no game"; break;
        }
    }
    autoplay_release();
    if (stop) std::printf("%s\n", stop);
    print_final_state();
}
