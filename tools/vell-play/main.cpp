// vell-play: runs the real game headless and plays a script against it.
//
//   vell-play [--wad PATH] [--data-dir DIR] [--seed N] [--daily] [SCRIPT]
//
// The engine and the game start as in vell-castle, with SDL's dummy video
// and audio drivers, no sound, a virtual clock that only the script moves,
// and a fresh temporary folder as the application-data folder unless
// --data-dir names one. The splash is skipped: the script starts at the title
// menu. Frames are drawn only when a shot looks at one. Commands are read from SCRIPT or standard input, one per line; their
// answers go to standard output. A bad command stops the tool with status 2
// and "line N: reason" on standard error.
#include <SDL/SDL.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "play_drive.h"
#include "play_replay.h"
#include "play_script.h"
#include "play_soak.h"
#include "play_words.h"
#include "png_write.h"
#include "vell_moves.h"
#include "vell_bars.h"
#include "vell_board.h"
#include "vell_coach.h"
#include "vell_daily.h"
#include "vell_daily_ui.h"
#include "vell_extras.h"
#include "vell_game.h"
#include "vell_menu.h"
#include "vell_online.h"
#include "vell_tnet.h"
#include "vell_scores.h"
#include "vell_screen_credits.h"
#include "vell_screen_options.h"
#include "vell_screen_scores.h"
#include "vell_screen_stats.h"
#include "vell_store_save.h"
#include "vell_screen_game.h"
#include "vell_select.h"
#include "vell_start.h"
#include "vell_record.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "vell_store_stats.h"
#include "zeb_snd.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_names.h"
#include "zeb_screen.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

extern const movie_name_table vell_movie_names;

namespace {

constexpr uint32_t SETTLE_LIMIT_MS = 120000;
constexpr int NETWAIT_LIMIT_S = 30;

struct PlayOptions {
    const char *wad = "data.wad";
    const char *data_dir = nullptr;
    const char *script = nullptr;
    bool seeded = false;
    uint32_t seed = 0;
};

PlayOptions options;
std::string temp_dir;  // removed at exit when we made it
uint32_t virtual_now = 0;
double longest_pass_ms = 0;  // real time, since the last timing command
FILE *script_file = nullptr;
void (*engine_process_end)(int) = nullptr;

uint32_t play_ticks(void)
{
    return virtual_now;
}

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr, "vell-play: %s\nusage: vell-play [--wad PATH] [--data-dir DIR] [--seed N] [--daily] [SCRIPT]\n", why);
    std::exit(2);
}

void remove_tree(const std::string &path)
{
    DIR *d = opendir(path.c_str());
    if (d) {
        while (dirent *e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            std::string p = path + "/" + e->d_name;
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(p);
            else unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

void cleanup(void)
{
    if (!temp_dir.empty()) remove_tree(temp_dir);
    temp_dir.clear();
}

void play_process_end(int abnormal)
{
    std::fflush(stdout);
    cleanup();
    engine_process_end(abnormal);
}

}  // namespace

[[noreturn]] void script_error(unsigned line, const char *why)
{
    std::fprintf(stderr, "line %u: %s\n", line, why);
    std::fflush(stdout);
    std::exit(2);
}

// ---------------------------------------------------------------------------
// Driving the engine

void pass_after(uint32_t ms)
{
    virtual_now += ms;
    auto start = std::chrono::steady_clock::now();
    zeb_main_pass();
    double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (spent > longest_pass_ms) longest_pass_ms = spent;
}

void advance(uint32_t ms)
{
    while (ms > 0) {
        uint32_t step = ms < PASS_STEP_MS ? ms : PASS_STEP_MS;
        pass_after(step);
        ms -= step;
    }
}

void click_at(float x, float y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = Uint16(x < 0 ? 0 : x);
    e.button.y = Uint16(y < 0 ? 0 : y);
    SDL_Event m = {};
    m.type = SDL_MOUSEMOTION;
    m.motion.type = SDL_MOUSEMOTION;
    m.motion.x = e.button.x;
    m.motion.y = e.button.y;
    SDL_PushEvent(&m);
    SDL_PushEvent(&e);
    pass_after(1);
    pass_after(1);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    pass_after(1);
    pass_after(1);
}

// The mouse wheel turned one notch at a view point: up (-1) or down (1).
void wheel_at(float x, float y, long way)
{
    SDL_Event e = {};
    e.type = e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = way < 0 ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN;
    e.button.state = SDL_PRESSED;
    e.button.x = Uint16(x < 0 ? 0 : x);
    e.button.y = Uint16(y < 0 ? 0 : y);
    SDL_PushEvent(&e);
    pass_after(1);
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    pass_after(1);
}

// SDL's name of the key, its spaces left out ("pagedown" for "page down").
SDLKey key_by_name(const char *name)
{
    for (int k = SDLK_FIRST; k < SDLK_LAST; k++) {
        const char *n = SDL_GetKeyName(SDLKey(k));
        if (!n || std::strcmp(n, "unknown key") == 0) continue;
        std::string joined;
        for (const char *p = n; *p; p++)
            if (*p != ' ') joined += *p;
        if (joined == name) return SDLKey(k);
    }
    return SDLK_UNKNOWN;
}

void press_key(SDLKey key)
{
    SDL_Event e = {};
    e.type = e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.unicode = key < 128 ? Uint16(key) : 0;
    SDL_PushEvent(&e);
    pass_after(1);
    e.type = e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    pass_after(1);
}

// The words of text, each a report, delivered to the top screen as one batch.
void deliver(const char *text, bool split)
{
    std::string all(text);
    std::vector<std::string> words;
    if (split) {
        size_t i = 0;
        while (i < all.size()) {
            while (i < all.size() && std::isspace(static_cast<unsigned char>(all[i]))) i++;
            size_t j = i;
            while (j < all.size() && !std::isspace(static_cast<unsigned char>(all[j]))) j++;
            if (j > i) words.push_back(all.substr(i, j - i));
            i = j;
        }
    } else {
        words.push_back(all);
    }
    zeb_array batch;
    array_init(&batch);
    for (std::string &w : words) array_push(&batch, w.data());
    screens_report(&batch);
    array_free_storage(&batch);
}

bool reports_pending(void)
{
    zeb_array *r = player_calls.reports ? player_calls.reports() : nullptr;
    return r && r->count > 0;
}

bool settled(void)
{
    return game.input_lock == 0 && game.shown_score == game.score && !reports_pending();
}

// A script delivered commands or batches of reports by hand.
bool hand_commands = false;

void settle(unsigned line)
{
    uint32_t spent = 0;
    while (!settled()) {
        if (spent >= SETTLE_LIMIT_MS) script_error(line, "the game did not settle within 120 s");
        pass_after(PASS_STEP_MS);
        spent += PASS_STEP_MS;
    }
    // What the game shows at rest is the rules' own state (the castle and
    // stage show a frame after the counter passes them). A script that sent
    // the game's own commands by hand made no move the rules know of.
    if (!game.in_progress || hand_commands) return;
    std::string differs = moves_in_step();
    if (!differs.empty()) {
        pass_after(1);
        differs = moves_in_step();
    }
    if (!differs.empty()) script_error(line, ("the game and its rules differ: " + differs).c_str());
}

uint32_t play_seed(void)
{
    return options.seed;
}

const char *top_screen_name(void)
{
    if (!screen_stack.count) return "none";
    const zeb_screen *s = static_cast<const zeb_screen *>(array_last(&screen_stack));
    auto on_event = s->base ? s->base->on_event : nullptr;
    if (on_event == menu_event) return "menu";
    if (on_event == options_event) return "options";
    if (on_event == scores_event) return "highscores";
    if (on_event == stats_event) return "stats";
    if (credits_screen_up() && on_event != game_event) return "credits";
    if (on_event == game_event) return scores_screen_entry_mode() ? "highscores" : "game";
    return "other";
}

namespace {

// ---------------------------------------------------------------------------
// Answers

void print_board(void)
{
    for (unsigned r = 0; r < BOARD_ROWS; r++) {
        char line[BOARD_COLUMNS + 1];
        for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
            const Block *b = block_at(c, r);
            line[c] = b ? char(block_letter(b) - 'a' + 'A') : '.';
        }
        line[BOARD_COLUMNS] = '\0';
        std::printf("%s\n", line);
    }
}

void print_codes(void)
{
    for (unsigned r = 0; r < BOARD_ROWS; r++) {
        for (unsigned c = 0; c < BOARD_COLUMNS; c++)
            std::printf("%s%04x", c ? " " : "", unsigned(block_code(block_at(c, r))));
        std::printf("\n");
    }
}

void print_state(void)
{
    unsigned slidey = 0, bonuses = 0;
    for (const Block *b : game.grid) {
        if (b && b->slide) slidey++;
        if (b && b->bonus) bonuses++;
    }
    static const char *const pauses[] = {"none", "overlay", "castle", "help"};
    char word[WORD_MAX + 8];
    size_t n = selection_word(word, sizeof word);
    std::printf("score %u\nshown %u\npossible %u\ncastle %u\nstage %u\n", game.score, game.shown_score,
                game.possible_score, game.castle, game.stage);
    std::printf("bars_formed %u\nbars_pending %u\nbars_forming %u\n", game.bars_formed, game.bars_pending,
                game.bars_forming);
    std::printf("key %d\nscrambler %d\nkey_pending %d\nscrambler_pending %d\n", game.key_icon ? 1 : 0,
                game.scrambler_icon ? 1 : 0, moves_state().key_pending, moves_state().scrambler_pending);
    std::printf("slidey %u\nbonuses %u\naction %d\nturn_left %u\npause %s\ninput_lock %u\n", slidey, bonuses,
                game.action_mode, game.turn_left, pauses[unsigned(game.pause) & 3], game.input_lock);
    std::printf("in_progress %d\ngame_over %d\nreversed %d\nselection %s\nwords %u\nscreen %s\n", game.in_progress,
                game.game_over_dialog ? 1 : 0, game.reversed_words, n ? word : "-", game.played_words.count,
                top_screen_name());
    // The castle number on display (none in the first castle).
    std::printf("castle_shown %u\n", game.castle_digits.count ? game.castle_shown + 1 : 0);
    // The coach's figure: the points below which the next word is weak.
    std::printf("weak_below %u\n", coach_weak_below());
    // The selected blocks in click order.
    std::printf("path");
    for (uint32_t i = 0; i < game.selection.count; i++) {
        const Cell *s = array_item<Cell>(&game.selection, i);
        std::printf(" %u,%u", s->c, s->r);
    }
    std::printf("%s\n", game.selection.count ? "" : " -");
    // The coach's line up under the score, by its movie's name, and whether
    // the words played are out.
    const char *coach = movie_list_find(&game.effect_movies, "Coach-Line-Weak") ? "Coach-Line-Weak"
                        : movie_list_find(&game.effect_movies, "Coach-Line") ? "Coach-Line" : "-";
    std::printf("coach %s\nwords_panel %d\nwords_first %u\nwords_marked %s\n", coach, words_panel_open(), words_panel_first(),
                words_panel_marked());
    // The tip (context help panel) up, by its movie's name.
    const Movie *tip = context_help_current();
    std::printf("tip %s\n", tip && tip->name ? tip->name : "-");
    // The daily castle: the day's number of the game in progress (0 when it is
    // not the day's game), whether the service said it is practice, the sign
    // over the board and the page's address on the game-over scroll.
    std::printf("daily %u\npractice %d\n", daily.active ? unsigned(daily.number) : 0u, daily.practice);
    const char *sign = daily_ui_sign_text();
    const char *page = daily_ui_page_text();
    std::printf("daily_sign %s\ndaily_page %s\n", *sign ? sign : "-", *page ? page : "-");
    // The note or question over the menu (the saved game, the daily castle
    // replacing it, no browser); the last line.
    const Movie *prompt = vell_menu.prompt;
    std::printf("prompt %s\n", prompt && prompt->name ? prompt->name : "-");
}

void print_scores(void)
{
    for (uint32_t i = 0; i < high_scores.entries.count; i++) {
        const ScoreEntry *e = score_entry(i);
        std::printf("%u %s %u %d\n", i, e->name ? e->name : "", e->score, e->action ? 1 : 0);
    }
}

// One line per figure; "-" for a word not yet played.
void print_stats(void)
{
    std::printf("games %u\nwords %u\nbest_game %u\nbest_word %s %u\naverage %u\nlongest %s\ncastles %u\n", stats.games,
                stats.words, stats.best_game, *stats.best_word ? stats.best_word : "-", stats.best_word_score,
                stats_average(), *stats.longest ? stats.longest : "-", stats.castles);
}

void print_prefs(void)
{
    std::printf("pref-bpp %d\npref-fullscreen %s\npref-hints %s\npref-audio %s\npref-action %s\n", prefs.bpp,
                zeb_full_screen ? "true" : "false", game.hints_on ? "true" : "false", audio_on ? "true" : "false",
                prefs.action ? "true" : "false");
    std::printf("pref-hint-speed %s\n", prefs.hint_slow ? "slow" : "normal");
    std::printf("pref-screen-name %s\npref-location %s\n", prefs.screen_name ? prefs.screen_name : "",
                prefs.location ? prefs.location : "");
}

// First line: the mode, whether signed in, and the dialog up with the text
// typed in it; then the rows of the current table.
void print_online(void)
{
    static const char *const modes[] = {"off", "full", "compact"};
    std::printf("%s %s", modes[unsigned(online.mode) % 3],
                tnet_signed_in(tnet_game_client) ? "signed-in" : "signed-out");
    if (const char *dialog = tnet_dialog_name()) {
        const char *text = tnet_dialog_text();
        std::printf(" dialog %s%s%s", dialog, text ? " " : "", text ? text : "");
    }
    std::printf("\n");
    for (uint32_t i = 0; i < online.current_rows.count; i++) {
        const tnet_row *r = array_item<tnet_row>(&online.current_rows, i);
        std::printf("%d %s %d %s%s\n", r->rank, r->name ? r->name : "", r->score, r->word ? r->word : "",
                    r->me ? " me" : "");
    }
}

// Passes (a virtual millisecond each, real time between them) until the
// game's online client has nothing queued or in flight and the pass after has
// taken the last answer.
void net_wait(unsigned line)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(NETWAIT_LIMIT_S);
    while (std::chrono::steady_clock::now() < until) {
        pass_after(1);
        if (!tnet_busy(tnet_game_client)) {
            pass_after(1);
            return;
        }
        tnet_wait(tnet_game_client, 10);
    }
    script_error(line, "the online service did not answer within 30 s");
}

void print_words(void)
{
    for (uint32_t i = 0; i < game.played_words.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&game.played_words, i);
        std::printf("%s %u %u %u\n", p->word ? p->word : "", p->score, p->castle, p->stage);
    }
}

// ---------------------------------------------------------------------------
// The script

void run_command(unsigned line, const PlayCommand &cmd)
{
    switch (cmd.verb) {
    case PLAY_NONE: break;
    case PLAY_NEW:
        if (std::strcmp(top_screen_name(), "menu") != 0) script_error(line, "new needs the menu on top");
        deliver("newgame/vellsplash", false);
        pass_after(1);
        break;
    case PLAY_DAILY: {
        if (std::strcmp(top_screen_name(), "menu") != 0 || vell_menu.in_game)
            script_error(line, "daily needs the title menu on top");
        const char *date = nullptr;
        if (cmd.text[0]) {
            if (std::strncmp(cmd.text, "--date ", 7) != 0) script_error(line, "daily takes --date YYYY-MM-DD");
            date = cmd.text + 7;
        }
        if (!daily_prepare(date)) script_error(line, "daily: not a day (YYYY-MM-DD)");
        std::printf("daily %s number %u\n", daily.date, unsigned(daily.number));
        // The title menu's Daily Castle button (which asks first when a saved
        // game waits).
        deliver("daily/vellsplash", false);
        pass_after(1);
        break;
    }
    case PLAY_LOAD: {
        SavedGame *s = save_read(cmd.text);
        if (!s) script_error(line, "cannot read the saved game");
        if (game_screen_open_now()) {
            while (screen_stack.count && std::strcmp(top_screen_name(), "game") != 0) screen_pop();
            game_start(s);
        } else {
            vell_menu.saved = s;
            menu_close();
        }
        pass_after(1);
        break;
    }
    case PLAY_CELL: {
        Vec2 p = cell_centre(unsigned(cmd.a), unsigned(cmd.b));
        click_at(p.x, p.y);
        break;
    }
    case PLAY_CLICK: click_at(cmd.x, cmd.y); break;
    case PLAY_WHEEL: wheel_at(cmd.x, cmd.y, cmd.a); break;
    case PLAY_KEY: {
        SDLKey k = key_by_name(cmd.text);
        if (k == SDLK_UNKNOWN) script_error(line, "unknown key name");
        press_key(k);
        break;
    }
    case PLAY_TYPE:
        for (const char *p = cmd.text; *p; p++)
            if (!std::isalpha(static_cast<unsigned char>(*p))) script_error(line, "type takes letters only");
        for (const char *p = cmd.text; *p; p++) press_key(SDLKey(SDLK_a + (std::tolower(static_cast<unsigned char>(*p)) - 'a')));
        break;
    case PLAY_COMMAND:
    case PLAY_BATCH:
        hand_commands = true;
        deliver(cmd.text, cmd.verb == PLAY_BATCH);
        pass_after(1);
        break;
    case PLAY_WAIT: advance(uint32_t(cmd.a)); break;
    case PLAY_SETTLE: settle(line); break;
    case PLAY_BOARD: print_board(); break;
    case PLAY_CODES: print_codes(); break;
    case PLAY_STATE: print_state(); break;
    case PLAY_WORDS: print_words(); break;
    case PLAY_RECORD: {
        std::string text = record_text();
        if (text.empty()) script_error(line, "the game in progress has no record (resumed from a saved game)");
        FILE *f = std::fopen(cmd.text, "w");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) script_error(line, "cannot write the record");
        std::fclose(f);
        break;
    }
    case PLAY_REPLAY: play_replay(line, cmd.text); break;
    case PLAY_SAVE:
        if (!game.in_progress) script_error(line, "no game in progress to save");
        if (!save_write(cmd.text)) script_error(line, "cannot write the saved game");
        break;
    case PLAY_SHOT:
        zeb_render_now();
        if (!png_write_surface(screen_entry.pixels, cmd.text)) script_error(line, "cannot write the picture");
        break;
    case PLAY_SCORES: print_scores(); break;
    case PLAY_PREFS: print_prefs(); break;
    case PLAY_STATS: print_stats(); break;
    case PLAY_FIND: play_find(); break;
    case PLAY_HINT: play_hint(); break;
    case PLAY_AUTOPLAY: play_autoplay(line, uint32_t(cmd.a), play_pick(cmd.b)); break;
    case PLAY_SOAK: play_soak(line, uint32_t(cmd.a), cmd.x != 0, play_pick(cmd.b)); break;
    case PLAY_ONLINE: print_online(); break;
    case PLAY_NETWAIT: net_wait(line); break;
    case PLAY_TIMING:
        std::printf("longest_pass_ms %.1f\n", longest_pass_ms);
        longest_pass_ms = 0;
        break;
    case PLAY_WINDOW: {
        // What the window manager reports: the keyboard focus, or the window
        // shown or minimised.
        const struct {
            const char *name;
            Uint8 gain, state;
        } changes[] = {{"unfocused", 0, SDL_APPINPUTFOCUS},
                       {"focused", 1, SDL_APPINPUTFOCUS},
                       {"minimised", 0, SDL_APPACTIVE},
                       {"restored", 1, SDL_APPACTIVE}};
        const auto *change = std::find_if(std::begin(changes), std::end(changes),
                                          [&](const auto &c) { return !std::strcmp(c.name, cmd.text); });
        if (change == std::end(changes)) script_error(line, "window takes unfocused, focused, minimised or restored");
        SDL_Event e = {};
        e.type = e.active.type = SDL_ACTIVEEVENT;
        e.active.gain = change->gain;
        e.active.state = change->state;
        SDL_PushEvent(&e);
        pass_after(1);
        break;
    }
    case PLAY_CLOSE: {
        std::fflush(stdout);
        SDL_Event e = {};
        e.type = e.quit.type = SDL_QUIT;
        SDL_PushEvent(&e);
        pass_after(1);
        pass_after(1);
        break;
    }
    case PLAY_QUIT:
        std::fflush(stdout);
        game_methods->request_quit();
        break;
    }
    std::fflush(stdout);
}

void run_script(void)
{
    char *buf = nullptr;
    size_t cap = 0;
    unsigned line = 0;
    for (;;) {
        ssize_t n = getline(&buf, &cap, script_file);
        // A termination signal (which also ends a read that waits) leaves
        // through the game's quit at the next pass.
        if (zeb_quit_signal) pass_after(1);
        if (n < 0) break;
        line++;
        PlayCommand cmd;
        char why[160];
        if (!play_parse_line(buf, size_t(n), &cmd, why, sizeof why)) script_error(line, why);
        run_command(line, cmd);
        if (zeb_quit_signal) pass_after(1);
    }
    free(buf);
}

// ---------------------------------------------------------------------------
// Start-up: the game's own slots, with the archive from --wad and no splash.

void play_open_archive(void)
{
    zeb_archive = wad_open(options.wad);
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}

void (*engine_init_media)(void) = nullptr;

// The game's media start, then a 32-bit frame whatever the dummy driver's own
// depth, so that pictures show the colours a player's desktop shows.
void play_init_media(void)
{
    engine_init_media();
    if (SDL_Surface *screen = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE)) screen_entry.pixels = screen;
}

int play_run(void)
{
    game_methods->prepare();
    zeb_seed_given = options.seeded;
    zeb_seed = options.seed;
    uint32_t seed = options.seeded ? options.seed : uint32_t(time(nullptr));
    options.seed = seed;
    zeb_rand_seed(seed);
    std::srand(seed);
    zeb_signals_install();
    game_methods->load_settings();
    game_methods->load_scores();
    game_methods->open_archive();
    game_methods->configure();
    game_methods->init_media();
    game_methods->load_data();
    game_methods->load_movies();
    clock_set_time(zeb_ticks());
    game_methods->preload_main();
    game_methods->bind_movies();
    game_methods->begin();
    // Frames are drawn only for a shot.
    zeb_render_on = 0;
    pass_after(1);
    run_script();
    zeb_shutdown(0);
}

void parse_options(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        auto value = [&](const char *what) {
            if (i + 1 >= argc) usage(what);
            return argv[++i];
        };
        if (!std::strcmp(a, "--wad")) options.wad = value("--wad needs a path");
        else if (!std::strcmp(a, "--data-dir")) options.data_dir = value("--data-dir needs a folder");
        else if (!std::strcmp(a, "--seed")) {
            const char *v = value("--seed needs a number");
            char *end = nullptr;
            errno = 0;
            unsigned long n = std::strtoul(v, &end, 10);
            if (errno || !*v || *end || n > 0xFFFFFFFFul) usage("--seed needs a number from 0 to 4294967295");
            options.seed = uint32_t(n);
            options.seeded = true;
        } else if (!std::strcmp(a, "--daily")) {
            // As vell-castle --daily: today's daily castle at the start.
            vell_daily_asked = 1;
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::printf("usage: vell-play [--wad PATH] [--data-dir DIR] [--seed N] [--daily] [SCRIPT]\n");
            std::exit(0);
        } else if (a[0] == '-' && a[1]) {
            usage("unknown option");
        } else if (!options.script) {
            options.script = a;
        } else {
            usage("only one script");
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    parse_options(argc, argv);
    script_file = stdin;
    if (options.script && std::strcmp(options.script, "-") != 0) {
        script_file = std::fopen(options.script, "r");
        if (!script_file) usage("cannot open the script");
    }
    if (!options.data_dir) {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vell-play.XXXXXX";
        std::string buf = pattern;
        if (!mkdtemp(buf.data())) usage("cannot make a temporary folder");
        temp_dir = buf;
        options.data_dir = temp_dir.c_str();
    } else {
        mkdir(options.data_dir, 0700);
    }
    setenv("XDG_DATA_HOME", options.data_dir, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    engine_process_end = zeb_process_end;
    zeb_process_end = play_process_end;
    zeb_ticks = play_ticks;

    static zeb_game_methods table = {};
    vell_methods_init(&table);
    vell_engine_install();
    movie_names = &vell_movie_names;
    table.run = play_run;
    table.open_archive = play_open_archive;
    zeb_full_screen = 0;
    zeb_requested_mode.depth = 32;
    no_audio = 1;
    audio_disabled = 1;
    char name[] = "vell-play";
    char *args[] = {name, nullptr};
    engine_init_media = table.init_media ? table.init_media : zeb_default_methods.init_media;
    table.init_media = play_init_media;
    return zeb_main(1, args, &table);
}
