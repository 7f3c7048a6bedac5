// vell_screen_scores: the high-score screen.
#include "vell_screen_scores.h"

#include <SDL/SDL.h>

#include <cstring>

#include "vell_extras.h"
#include "vell_files.h"
#include "vell_scores.h"
#include "vell_start.h"
#include "vell_state.h"
#include "vell_store_scores.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"

namespace {

// rows holds the name and figure movie lists and the cursor that scores_rows_build makes and
// scores_rows_free releases.
struct ScoresScreen {
    int up;
    Movie *dialog;      // a box around the dialog movie
    ScoreRows rows;
};
ScoresScreen screen = {};

void scores_update(zeb_frame_state *fs)
{
    movie_update(screen.dialog, fs);
    // A finished dialog movie closes the screen, and the update returns because closing frees the
    // rows it would otherwise update.
    if (screen.dialog && movie_is_done(screen.dialog)) {
        scores_screen_close();
        return;
    }
    movie_list_update(&screen.rows.names, fs);
    movie_list_update(&screen.rows.figures, fs);
    movie_update(screen.rows.cursor, fs);
    movie_update(tilde_movie(TILDE_SCORES), fs);
}

void scores_draw(SurfaceEntry *target)
{
    if (screen.dialog) movie_draw_at(screen.dialog, target, ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2);
    movie_list_draw(&screen.rows.names, target);
    movie_list_draw(&screen.rows.figures, target);
    movie_draw(screen.rows.cursor, target);
    movie_draw(tilde_movie(TILDE_SCORES), target);
}

void scores_report(zeb_array *reports)
{
    if (!reports) return;
    for (uint32_t i = 0; i < reports->count; i++) {
        const char *cmd = static_cast<const char *>(array_get(reports, i));
        if (!cmd) continue;
        if (std::strcmp(cmd, "highscores/back") == 0) scores_screen_close();
        else if (std::strcmp(cmd, "highscores-tilde") == 0) tilde_toggle(TILDE_SCORES);
        else zeb_warn("Received unrecognized command \"%s\"", cmd);
        // Later commands in the batch are dropped once the screens change or this screen has
        // closed.
        if (screens_changed || !screen.up) return;
    }
}

}  // namespace

void scores_screen_open(int entry_mode, uint32_t cursor_row)
{
    // Entry mode uses the scroll and lays it as an overlay over the running game screen. View mode
    // pushes a screen of its own below.
    const char *movie = entry_mode ? "HIGHSCORESSCROLL" : "HIGHSCORESDIALOG";
    Movie *def = require_movie(movie);
    // Every opening starts from a zeroed state, so no row or dialog from an earlier opening
    // carries over.
    screen = ScoresScreen{};
    screen.up = 1;
    screen.dialog = movie_boxed_instance(def);
    screen.dialog->body.pos = screen.dialog->body.cur_pos = Vec2{0, 0};
    movie_start(screen.dialog, &frame_clock);
    screen.rows.entry_mode = entry_mode;
    screen.rows.cursor_row = cursor_row;
    // The rows take their depth from the dialog definition's z.
    screen.rows.depth = def->z;
    scores_rows_build(&screen.rows, -1);
    zeb_handler *h = handler_new(scores_event, scores_update, scores_draw, scores_report);
    if (entry_mode) overlay_push(h);
    else screen_push(screen_new(h));
}

void scores_screen_close(void)
{
    if (!screen.up) return;
    // The mode is copied to a local because the struct is torn down below, and entry mode saves
    // the table, with the typed name, before the rows are freed.
    int entry_mode = screen.rows.entry_mode;
    if (entry_mode) scores_save();
    held_free(&screen.dialog);
    scores_rows_free(&screen.rows);
    screen.up = 0;
    if (entry_mode) {
        overlay_pop();
        // Leaving entry mode starts a fresh game, with no saved game to resume.
        game_start(nullptr);
    } else {
        screen_pop();
    }
}

int scores_screen_up(void)
{
    return screen.up;
}

int scores_screen_entry_mode(void)
{
    return screen.up && screen.rows.entry_mode;
}

void scores_event(SDL_Event *event)
{
    if (event->type == SDL_QUIT) {
        game_methods->request_quit();
        return;
    }
    if (event->type != SDL_KEYDOWN) return;
    // In entry mode every key goes to name typing, and a nonzero result from score_name_key means
    // the name is finished.
    if (screen.rows.entry_mode) {
        if (score_name_key(&screen.rows, event)) scores_screen_close();
        return;
    }
    SDLKey k = event->key.keysym.sym;
    // Outside entry mode only Escape and Space do anything.
    if (k == SDLK_ESCAPE || k == SDLK_SPACE) scores_screen_close();
}
