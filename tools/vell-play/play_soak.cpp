// play_soak: vell-play's soak, autoplay over many games with the game's
// invariants checked after every word.
#include "play_soak.h"

#include <SDL/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "play_drive.h"
#include "play_words.h"
#include "rules_record.h"
#include "vell_bars.h"
#include "vell_board.h"
#include "vell_bridge.h"
#include "vell_finder.h"
#include "vell_game.h"
#include "vell_record.h"
#include "vell_screen_game.h"
#include "vell_start.h"
#include "vell_state.h"
#include "vell_store_save.h"
#include "zeb_util.h"

namespace {

// A progress line every 1000 words, counted over all games together.
constexpr uint32_t REPORT_EVERY = 1000;

// Counters and the last word feed soak_fail's message; save_path is the file for the save round
// trip.
struct Soak {
    uint32_t words;       // words played in all
    uint32_t games;       // games begun (the first counts from the start)
    uint32_t game_words;  // words of the current game
    FoundWord last;       // the last word played
    std::string save_path;
};

// The format attribute lets the compiler check the arguments against fmt.
[[noreturn]] void soak_fail(const Soak &s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void soak_fail(const Soak &s, const char *fmt, ...)
{
    char what[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    // Flushing stdout first keeps progress lines already printed ahead of the failure when both
    // streams go to one place.
    std::fflush(stdout);
    // Status 1 sets a broken invariant apart from script_error's status 2.
    std::fprintf(stderr, "soak: word %u (%s) of game %u: %s\n", s.words, s.last.word, s.games, what);
    std::exit(1);
}

// Resident memory in kB from the VmRSS line, or -1 when the file does not open or no line matches.
long rss_kb(void)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// The record words that describe the game (the list's capacity is storage).
const char *record_differs(const SavedGame *a, const SavedGame *b)
{
    // Compares every record word except the word-list capacity; a difference among the cell codes
    // is reported as a block.
    for (unsigned i = 0; i < SAVE_RECORD_WORDS; i++) {
        if (i == SAVE_W_WORD_CAPACITY) continue;
        if (a->words[i] != b->words[i]) {
            // Static, so the text outlives the call; each call that finds a difference overwrites
            // it.
            static char what[96];
            std::snprintf(what, sizeof what, "%s %u (%u, then %u)",
                          i >= SAVE_W_CODES && i < SAVE_W_CODES + BOARD_CELLS ? "the block of record word" : "record word",
                          i, unsigned(a->words[i]), unsigned(b->words[i]));
            return what;
        }
    }
    if (a->played.count != b->played.count) return "the number of played words";
    for (uint32_t i = 0; i < a->played.count; i++) {
        const PlayedWord *x = array_item<PlayedWord>(&a->played, i), *y = array_item<PlayedWord>(&b->played, i);
        // A null word compares as an empty one.
        if (std::strcmp(x->word ? x->word : "", y->word ? y->word : "") != 0 || x->score != y->score ||
            x->castle != y->castle || x->stage != y->stage)
            return "a played word";
    }
    return nullptr;
}

void check_invariants(Soak &s)
{
    // Summed in 64 bits so a long game's total cannot wrap before the comparison.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < game.played_words.count; i++) sum += array_item<PlayedWord>(&game.played_words, i)->score;
    if (sum != game.score) soak_fail(s, "score %u, but the played words add up to %llu", game.score, (unsigned long long)sum);
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            // Empty cells give no block and are skipped.
            const Block *b = block_at(c, r);
            if (b && cell_locked(c, r) && !block_is_plain(b))
                soak_fail(s, "the block at %u,%u is locked and special (code %04x)", c, r, unsigned(block_code(b)));
        }
    if (game.input_lock != 0 || game.blocking_movies.count != 0)
        soak_fail(s, "input_lock %u with %u blocking movies", game.input_lock, game.blocking_movies.count);

    // The game's record now, written to the file and read back; the two must match.
    SavedGame *now = save_from_game();
    if (!save_write(s.save_path.c_str())) soak_fail(s, "cannot write %s", s.save_path.c_str());
    SavedGame *back = save_read(s.save_path.c_str());
    if (!back) soak_fail(s, "the saved game does not read back");
    if (const char *what = record_differs(now, back)) soak_fail(s, "the saved game read back differs in %s", what);
    // Every RESTORE_EVERY words of a game (10, 20, …); game_words is at least 1 here, since it is
    // counted before the check.
    if (s.game_words % RESTORE_EVERY == 0) {
        // The game's record replayed through the rules must give the saved
        // game (board, score, words, shields held, bars) to be kept.
        bool had_record = !record_text().empty();
        // back is set to null next so save_free below does not free it a second time.
        game_start(back);  // frees it
        back = nullptr;
        pass_after(1);
        if (had_record && record_text().empty())
            soak_fail(s, "its record replayed through the rules no longer gave the saved game at the resume");
        SavedGame *restored = save_from_game();
        const char *what = record_differs(now, restored);
        save_free(restored);
        if (what) soak_fail(s, "the game loaded from its saved game differs in %s", what);
    }
    save_free(back);
    save_free(now);
}

// After a game ended: Continue, a name if it ranks, and the new game.
void next_game(unsigned line, Soak &s)
{
    deliver("continue/game-over-dialog", false);
    pass_after(1);
    if (std::strcmp(top_screen_name(), "highscores") == 0) {
        // The keys s, o, a, k type the name and Return confirms it.
        for (SDLKey k : {SDLK_s, SDLK_o, SDLK_a, SDLK_k, SDLK_RETURN}) press_key(k);
    }
    settle(line);
    // After Continue, a fresh game must be running with no words and the game screen on top.
    if (!game.in_progress || game.played_words.count != 0 || std::strcmp(top_screen_name(), "game") != 0)
        soak_fail(s, "no new game after the game-over scroll (screen %s)", top_screen_name());
    s.games++;
    s.game_words = 0;
}

// The game's record replayed through the rules alone must end on the
// game's own board, score and words. A game with no record (resumed from a
// board before the soak began) is named on a line of its own.
void core_check(const Soak &s)
{
    std::string text = record_text();
    if (text.empty()) {
        std::printf("game %u: no record\n", s.games);
        return;
    }
    RulesRecord rec;
    std::string error;
    if (!rules_record_read(text, rec, error)) soak_fail(s, "its record does not read back: %s", error.c_str());
    RulesState core;
    std::vector<std::string> words;
    // Returns how many moves were applied; fewer than the record holds means the move at index
    // applied was refused, reported counting from 1.
    size_t applied = rules_replay(rec, &vell_rules_dict, RulesParams{}, core, &words);
    if (applied != rec.moves.size()) soak_fail(s, "the rules refused move %zu of its record", applied + 1);
    RulesResult caught_up;
    // The counter is caught up so the rules state matches a game that has already settled.
    rules_counter_catch_up(core, RulesParams{}, caught_up);  // the game settled before this
    RulesState now = bridge_state();
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (core.blocks[i] != now.blocks[i])
            soak_fail(s, "replayed through the rules, cell %u,%u holds %04x, the game %04x", i / RULES_ROWS,
                      i % RULES_ROWS, unsigned(core.blocks[i]), unsigned(now.blocks[i]));
    if (core.score != game.score || words.size() != game.played_words.count)
        soak_fail(s, "replayed through the rules: score %u and %zu words, the game %u and %u", core.score,
                  words.size(), game.score, game.played_words.count);
}

void game_ended(const Soak &s)
{
    core_check(s);
    std::printf("game %u words %u score %u castle %u stage %u\n", s.games, s.game_words, game.score, game.castle,
                game.stage);
}

}  // namespace

void play_soak(unsigned line, uint32_t count, bool games, play_pick pick)
{
    Soak s = {};
    // Starts at 1 because the game already on counts as the first.
    s.games = 1;
    const char *dir = std::getenv("XDG_DATA_HOME");
    // The save file goes under XDG_DATA_HOME when it is set and non-empty, else under /tmp.
    s.save_path = std::string(dir && *dir ? dir : "/tmp") + "/soak.save";
    bool done = false;
    // In games mode the loop ends only through done; in words mode it ends when count words have
    // been played.
    while (!done && (games || s.words < count)) {
        autoplay_step step = autoplay_one(line, pick, &s.last);
        switch (step) {
        case STEP_WORD:
            s.words++;
            s.game_words++;
            check_invariants(s);
            if (s.words % REPORT_EVERY == 0) std::printf("words %u games %u rss %ld\n", s.words, s.games, rss_kb());
            break;
        case STEP_SCRAMBLER:
        case STEP_KEY:
        case STEP_TIMEOUT:
        case STEP_AGAIN:
            // These steps play no word, so nothing is counted or checked.
            break;
        case STEP_STUCK:
            // A player with nothing to play starts again.
            deliver("newgame-button-clicked", false);
            pass_after(1);
            deliver("confirm/newgame", false);
            pass_after(1);
            // The abandoned game is then checked and reported like one that ended.
            [[fallthrough]];
        case STEP_OVER:
            game_ended(s);
            // In games mode the soak stops once the count-th game has ended; otherwise the next
            // game begins.
            if (games && s.games == count) done = true;
            else next_game(line, s);
            break;
        case STEP_GONE:
            soak_fail(s, "the game screen is gone (screen %s)", top_screen_name());
        }
        // Flushed after every step so the progress shows even when stdout is a pipe.
        std::fflush(stdout);
    }
    // Frees the finder's word list that autoplay keeps between steps.
    autoplay_release();
    std::printf("soak %u words %u games\n", s.words, s.games);
    print_final_state();
    std::remove(s.save_path.c_str());
}
