// vell_menu: the menu screen.
#include "vell_menu.h"

#include <SDL/SDL.h>

#include <cstring>

#include "vell_daily.h"
#include "vell_extras.h"
#include "vell_files.h"
#include "vell_record.h"
#include "vell_replay_moves.h"
#include "vell_screen_options.h"
#include "vell_screen_scores.h"
#include "vell_screen_stats.h"
#include "vell_state.h"
#include "vell_store_save.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_platform.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"

vell_menu_state vell_menu = {nullptr, nullptr, 0, nullptr, nullptr, {0, 0, 4, nullptr}, 0};
void (*menu_game_open)(void) = nullptr;

// ---------------------------------------------------------------------------
// Commands

namespace {

void free_movie(Movie **m)
{
    if (*m) movie_free(*m);
    *m = nullptr;
}

void prompt_show(const char *name)
{
    free_movie(&vell_menu.prompt);
    vell_menu.prompt = movie_instantiate(require_movie(name));
    movie_start(vell_menu.prompt, &frame_clock);
}

bool prompt_is(const char *name)
{
    return vell_menu.prompt && vell_menu.prompt->name && !std::strcmp(vell_menu.prompt->name, name);
}

void command_quit(void)
{
    game_methods->request_quit();
}

void command_close(void)
{
    menu_close();
}

void command_use_saved(void)
{
    if (!vell_menu.saved) return;
    free_movie(&vell_menu.prompt);
    menu_close();
}

void command_decline_saved(void)
{
    if (!vell_menu.prompt && !vell_menu.saved) return;
    free_movie(&vell_menu.prompt);
    save_free(vell_menu.saved);
    vell_menu.saved = nullptr;
    save_delete();
}

void command_castle_sound(void)
{
    Movie *m = movie_instantiate(require_movie("%castle-sound"));
    movie_start(m, &frame_clock);
    array_push(&vell_menu.effects, m);
}

// A web link of the title menu. When no handler can be started, or the one
// started ends with a failure within WEB_WATCH_MS (xdg-open finding no
// browser), a note says so.
constexpr uint32_t WEB_WATCH_MS = 10000;
constexpr const char *NO_BROWSER_NOTE = "Web-No-Browser";

void no_browser_note(void)
{
    if (vell_menu.prompt) return;
    vell_menu.prompt = movie_instantiate(require_movie(NO_BROWSER_NOTE));
    movie_start(vell_menu.prompt, &frame_clock);
}

void command_web(const char *tag)
{
    shell_failures_take();
    if (!web_page_open(tag)) no_browser_note();
    else vell_menu.web_watch_until = frame_clock.time + WEB_WATCH_MS;
}

void command_web_dialog_ok(void)
{
    if (prompt_is(NO_BROWSER_NOTE)) free_movie(&vell_menu.prompt);
}

// The daily castle (the title menu's "daily/vellsplash"; the day is today's
// unless one was prepared). With a saved game waiting, starting it would
// replace that game: the player is asked first. Replace deletes the saved
// game and starts the day's; Back brings the saved game's own question.
constexpr const char *DAILY_REPLACE_PROMPT = "Daily-Replace-Saved";

void command_daily(void)
{
    if (vell_menu.in_game) {
        zeb_warn("the daily castle starts from the title menu");
        return;
    }
    if (!daily.pending && !daily_prepare(nullptr)) return;
    if (vell_menu.saved) prompt_show(DAILY_REPLACE_PROMPT);
    else menu_close();
}

void command_daily_replace(void)
{
    if (!prompt_is(DAILY_REPLACE_PROMPT)) return;
    free_movie(&vell_menu.prompt);
    save_free(vell_menu.saved);
    vell_menu.saved = nullptr;
    save_delete();
    menu_close();
}

void command_daily_back(void)
{
    if (!prompt_is(DAILY_REPLACE_PROMPT)) return;
    daily.pending = 0;
    if (vell_menu.saved) prompt_show(MENU_SAVED_PROMPT);
    else free_movie(&vell_menu.prompt);
}

struct menu_command_entry {
    const char *text;
    void (*run)(void);
};

constexpr menu_command_entry menu_commands[] = {
    {"quit/vellsplash", command_quit},
    {"newgame/vellsplash", command_close},
    {"daily/vellsplash", command_daily},
    {"daily-replace", command_daily_replace},
    {"daily-back", command_daily_back},
    {"backtogame/vellsplash", command_close},
    {"highscores/vellsplash", [] { scores_screen_open(0, 0); }},
    {"options/vellsplash", options_screen_open},
    {"stats/vellsplash", stats_screen_open},
    {"intro-tilde", [] { tilde_toggle(TILDE_INTRO); }},
    {"tumblygames/vellsplash", [] { command_web("vell-home"); }},
    {"checkup/vellsplash", [] { command_web("vell-checkup"); }},
    {"web-dialog-ok", command_web_dialog_ok},
    {"useSavedGame", command_use_saved},
    {"IntroMenu", command_decline_saved},
    {"sound/castle-sound", command_castle_sound},
};

}  // namespace

int menu_command(const char *cmd)
{
    if (!cmd) return 0;
    for (const menu_command_entry &c : menu_commands) {
        if (std::strcmp(c.text, cmd) == 0) {
            c.run();
            return 1;
        }
    }
    zeb_warn("Received unrecognized command \"%s\"", cmd);
    return 0;
}

// ---------------------------------------------------------------------------
// Opening and closing

void menu_open(int in_game)
{
    vell_menu.in_game = in_game;
    if (!in_game && !game.in_progress && !vell_menu.saved && !replay_active()) {
        const char *path = game_file_path(SAVE_FILE);
        vell_menu.saved = path ? save_read(path) : nullptr;
        // No saved game but a record: the game did not quit cleanly, and
        // its record gives it back.
        if (!vell_menu.saved) vell_menu.saved = record_recover();
        if (vell_menu.saved) {
            free_movie(&vell_menu.prompt);
            vell_menu.prompt = movie_instantiate(require_movie(MENU_SAVED_PROMPT));
            movie_start(vell_menu.prompt, &frame_clock);
        }
    }
    if (!vell_menu.movie) {
        Movie *m = movie_instantiate(require_movie(in_game ? MENU_MOVIE_IN_GAME : MENU_MOVIE_NEW));
        m->body.pos = Vec2{0.0f, 0.0f};
        m->body.cur_pos = Vec2{0.0f, 0.0f};
        movie_start(m, &frame_clock);
        vell_menu.movie = m;
    }
    vell_menu.screen = screen_new(handler_new(menu_event, menu_update, menu_draw, menu_report));
    screen_push(vell_menu.screen);
}

int menu_close(void)
{
    bool last = screen_stack.count <= 1;
    if (last && !menu_game_open) {
        zeb_warn("no game screen to open");
        return 0;
    }
    free_movie(&vell_menu.prompt);
    free_movie(&vell_menu.movie);
    if (tilde_movie(TILDE_INTRO)) tilde_toggle(TILDE_INTRO);
    vell_menu.screen = nullptr;
    screen_pop();
    if (last) menu_game_open();
    save_free(vell_menu.saved);
    vell_menu.saved = nullptr;
    // Time spent in the menu is not charged to the turn.
    if (game.action_mode) game.turn_reference = frame_clock.time;
    return 1;
}

// ---------------------------------------------------------------------------
// Handlers

void menu_event(SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
        // Escape in the in-game menu goes back to the game; at the title
        // menu it quits (the game is saved either way).
        if (event->key.keysym.sym == SDLK_ESCAPE && !vell_menu.prompt) {
            if (vell_menu.in_game) menu_command("backtogame/vellsplash");
            else game_methods->request_quit();
        }
        break;
    case SDL_QUIT:
        game_methods->request_quit();
        break;
    default:
        // Pointer motion and buttons: the main loop keeps the input state.
        break;
    }
}

void menu_update(zeb_frame_state *fs)
{
    if (vell_menu.web_watch_until && fs->time <= vell_menu.web_watch_until) {
        shell_reap(0);
        if (shell_failures_take()) {
            vell_menu.web_watch_until = 0;
            no_browser_note();
        }
    }
    if (vell_menu.prompt) {
        movie_update(vell_menu.prompt, fs);
        return;
    }
    if (vell_menu.movie) {
        movie_update(vell_menu.movie, fs);
        if (movie_is_done(vell_menu.movie)) {
            menu_close();
            return;
        }
    }
    movie_update(tilde_movie(TILDE_INTRO), fs);
    movie_list_update(&vell_menu.effects, fs);
    movie_list_prune(&vell_menu.effects);
}

void menu_draw(SurfaceEntry *target)
{
    if (vell_menu.prompt) {
        movie_draw(vell_menu.prompt, target);
        return;
    }
    if (vell_menu.movie)
        movie_draw_at(vell_menu.movie, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
    movie_draw(tilde_movie(TILDE_INTRO), target);
}

void menu_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (cmd) menu_command(cmd);
        // A command that changed the screens ends this batch for the menu.
        if (screens_changed) return;
    }
}
