// vell_screen_options: the options screen.
#include "vell_screen_options.h"

#include <SDL/SDL.h>

#include <cstring>
#include <initializer_list>

#include "vell_args.h"
#include "vell_extras.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_snd.h"
#include "zeb_video.h"

namespace {

struct OptionsScreen {
    int up;
    Movie *movie;        // a box around "VELLOPTIONS"
    Movie *fullscreen;   // the marks, made once and kept
    Movie *audio;
    Movie *hints;
    Movie *action;       // made while the action mode is chosen
    Movie *hint_slow;    // made while slow hints are chosen
};
OptionsScreen screen = {};

Movie *mark_make(const char *name)
{
    Movie *m = movie_instantiate(require_movie(name));
    m->body.pos = m->body.cur_pos = Vec2{0, 0};
    return m;
}

void mark_show(Movie *m, int on)
{
    if (on) movie_start(m, &frame_clock);
    else movie_stop(m);
}

// The marks made only while their option is on.
void mark_set(Movie **slot, const char *name, int on)
{
    held_free(slot);
    if (on) {
        *slot = mark_make(name);
        movie_start(*slot, &frame_clock);
    }
}

void toggle_fullscreen(void)
{
    SDL_Surface *s = SDL_GetVideoSurface();
    // The window keeps its current size, or takes 800 by 600 when there is no video surface, and
    // only the full-screen flag flips; the mark is set after video_change so that it reads the new
    // value of zeb_full_screen.
    video_change(s ? s->w : 800, s ? s->h : 600, 0, !zeb_full_screen);
    mark_show(screen.fullscreen, zeb_full_screen);
    // The player's own choice, saved from now on whatever the command line said.
    vell_args.full_screen = 0;
}

void toggle_audio(void)
{
    // The sound state changes only while the mixer is open; the mark follows audio_on either way,
    // so with the mixer closed it just shows the unchanged state again.
    if (audio_open) audio_set(!audio_on);
    mark_show(screen.audio, audio_on);
    toggle_display_flip(AUDIO_TOGGLE);
}

void toggle_hints(void)
{
    // The new state is worked out before hints_set, and the mark follows that value rather than
    // reading game.hints_on back.
    int on = !game.hints_on;
    hints_set(on);
    mark_show(screen.hints, on);
}

void toggle_action(void)
{
    // The preference changes in memory only; it is written to disk when the screen is accepted.
    prefs.action = !prefs.action;
    mark_set(&screen.action, "CHECKACTION", prefs.action);
}

void toggle_hint_speed(void)
{
    prefs.hint_slow = !prefs.hint_slow;
    mark_set(&screen.hint_slow, "CHECKHINTSLOW", prefs.hint_slow);
}

void accept(void)
{
    // The preferences are saved before the screen closes, so every toggle made on it is kept.
    prefs_save();
    options_screen_close();
}

void options_update(zeb_frame_state *fs)
{
    // When the box movie finishes, the screen closes and returns at once, because closing frees
    // the box and the remade marks that the rest of this update would touch.
    movie_update(screen.movie, fs);
    if (screen.movie && movie_is_done(screen.movie)) {
        options_screen_close();
        return;
    }
    // The tilde movie is updated along with the marks, and the two remade marks may be empty while
    // their options are off.
    Movie *marks[] = {screen.fullscreen, screen.audio,  screen.hints, tilde_movie(TILDE_OPTIONS),
                      screen.action,     screen.hint_slow};
    for (Movie *m : marks) movie_update(m, fs);
}

void options_draw(SurfaceEntry *target)
{
    // The box and the three kept marks are drawn centred on the view. The remade marks and the
    // tilde movie are drawn at their own positions.
    float cx = ViewRect.x + ViewRect.w / 2, cy = ViewRect.y + ViewRect.h / 2;
    for (Movie *m : {screen.movie, screen.fullscreen, screen.audio, screen.hints})
        if (m) movie_draw_at(m, target, cx, cy);
    movie_draw(screen.action, target);
    movie_draw(screen.hint_slow, target);
    movie_draw(tilde_movie(TILDE_OPTIONS), target);
}

void options_report(zeb_array *reports)
{
    // The loop stops as soon as the screens change or this screen closes, so later commands in the
    // batch never run against a screen that is gone.
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (cmd && !options_command(cmd)) zeb_warn("Received unrecognized command \"%s\"", cmd);
        if (screens_changed || !screen.up) return;
    }
}

}  // namespace

int options_command(const char *cmd)
{
    // Commands are matched on their exact text. A command that matches no entry returns 0, and the
    // report operation then warns about it.
    static constexpr struct {
        const char *text;
        void (*run)(void);
    } commands[] = {
        {"toggle-fullscreen/options", toggle_fullscreen},
        {"toggle-audio/options", toggle_audio},
        {"toggle-hints/options", toggle_hints},
        {"toggle-action/options", toggle_action},
        {"toggle-hintspeed/options", toggle_hint_speed},
        {"options-tilde", [] { tilde_toggle(TILDE_OPTIONS); }},
        {"accept/options", accept},
    };
    for (const auto &c : commands) {
        if (std::strcmp(c.text, cmd) == 0) {
            c.run();
            return 1;
        }
    }
    return 0;
}

void options_screen_open(void)
{
    // Reopening frees and remakes the box. The three kept marks are made only on the first open,
    // and the full-screen slot being empty stands for all three; on every later open they are only
    // started or stopped.
    screen.up = 1;
    held_free(&screen.movie);
    screen.movie = movie_boxed_instance(require_movie("VELLOPTIONS"));
    screen.movie->body.pos = screen.movie->body.cur_pos = Vec2{0, 0};
    movie_start(screen.movie, &frame_clock);
    if (!screen.fullscreen) {
        screen.fullscreen = mark_make("CHECKFULLSCREEN");
        screen.audio = mark_make("CHECKAUDIOON");
        screen.hints = mark_make("CHECKHINTS");
    }
    mark_show(screen.fullscreen, zeb_full_screen);
    mark_show(screen.audio, audio_on);
    mark_show(screen.hints, game.hints_on);
    mark_set(&screen.action, "CHECKACTION", prefs.action);
    mark_set(&screen.hint_slow, "CHECKHINTSLOW", prefs.hint_slow);
    // The handler is pushed last, once the box and every mark exist for its update and draw.
    screen_push(screen_new(handler_new(options_event, options_update, options_draw, options_report)));
}

void options_screen_close(void)
{
    // Closing twice does nothing. The three kept marks stay allocated for the next open.
    if (!screen.up) return;
    screen.up = 0;
    held_free(&screen.movie);
    held_free(&screen.action);
    held_free(&screen.hint_slow);
    screen_pop();
}

int options_screen_up(void)
{
    return screen.up;
}

void options_event(SDL_Event *event)
{
    // Closing the window asks the game to quit. Escape or Space works as accept, so it also saves
    // the preferences.
    if (event->type == SDL_QUIT) {
        game_methods->request_quit();
        return;
    }
    if (event->type == SDL_KEYDOWN && (event->key.keysym.sym == SDLK_ESCAPE || event->key.keysym.sym == SDLK_SPACE))
        accept();
}
