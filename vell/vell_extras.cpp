// vell_extras: the guidance layer and the extras of the game screen.
#include "vell_extras.h"

#include "vell_state.h"
#include "zeb_main_loop.h"
#include "zeb_movie_play.h"

void context_help_show(unsigned) {}

void zorbo_egg_start(void) {}

void toggle_display_set(const char *toggle, unsigned index)
{
    Movie *t = game.background ? movie_find(game.background, toggle) : nullptr;
    if (!t || t->type != MOVIE_SEQUENCE || index >= t->sequence.children.count) return;
    t->sequence.current = index;
    movie_start(static_cast<Movie *>(array_get(&t->sequence.children, index)), &frame_clock);
}

void toggle_display_flip(const char *toggle)
{
    Movie *t = game.background ? movie_find(game.background, toggle) : nullptr;
    if (!t || t->type != MOVIE_SEQUENCE) return;
    toggle_display_set(toggle, (t->sequence.current - 1) & 1);
}

void hints_set(int on)
{
    for (int &shown : game.help_shown) shown = on ? 0 : 1;
    if (!on) movie_list_free(&game.help_queue);
    game.hints_on = on ? 1 : 0;
    toggle_display_set(HINTS_TOGGLE, on ? 0 : 1);
}
