// vell_bars: iron bars and the cells they lock.
#include "vell_bars.h"

#include <cstdio>

#include "vell_board.h"
#include "vell_hooks.h"
#include "vell_moves.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"

void bars_pending_show(void)
{
    // Scans every event of the last move. Each EV_BAR_PENDING replaces the count rather than
    // adding to it, so the last such event wins.
    for (const RulesEvent &e : moves_events())
        if (e.kind == EV_BAR_PENDING) game.bars_pending = e.value;
}

void bar_form_next(void)
{
    // With no bar waiting, nothing plays and the forming count is unchanged.
    if (game.bars_pending == 0) return;
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            Block *b = block_at(c, r);
            // Visits every locked cell that holds a block. A special block gets a crumble effect,
            // and every such block loses its slide, bonus, mask and glows, keeping only its
            // letter.
            if (!b || !cell_locked(c, r)) continue;
            if (!block_is_plain(b)) {
                Movie *puff = movie_instantiate(require_movie("Bad-Crumble"));
                Vec2 p = cell_centre(c, r);
                puff->body.pos = puff->body.cur_pos = p;
                play_effect(puff);
            }
            held_free(&b->slide);
            block_clear_bonus(b);
            held_free(&b->mask);
            held_free(&b->key_glow);
            held_free(&b->scrambler_glow);
        }
    }
    char name[32];
    // The animation is named after the count of bars already formed: with none formed,
    // "Iron-Bars-Form-0" plays.
    std::snprintf(name, sizeof name, "Iron-Bars-Form-%u", game.bars_formed);
    play_blocking(movie_make_sequence(0, 0, 0, movie_instantiate(require_movie(name)),
                                      movie_make_report("iron-bars-form-end"), (Movie *)nullptr));
    // The bar moves from waiting to forming; bar_formed completes it once the "iron-bars-form-end"
    // report arrives.
    game.bars_pending--;
    game.bars_forming++;
}

void bar_formed(void)
{
    // A report that arrives while no bar is forming is ignored.
    if (game.bars_forming == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "Iron-Bars-%u", game.bars_formed);
    play_effect(movie_boxed_instance(require_movie(name)));
    game.bars_formed++;
    game.bars_forming--;
    // Each formed bar starts the next waiting one, so the turn starts only after the last bar
    // stands.
    if (game.bars_pending == 0) {
        if (bars_counted() < 3) hook_context_help(CONTEXT_HELP_FIRST_IRON_BARS);
        turn_start();
    } else {
        bar_form_next();
    }
}

void bar_unform(uint32_t formed)
{
    // Only lowers the count; a value equal to or above the formed count changes nothing.
    if (formed >= game.bars_formed) return;
    game.bars_formed = formed;
    char name[32];
    std::snprintf(name, sizeof name, "Iron-Bars-%u", game.bars_formed);
    // Removes the standing bar named after the new count: lowering the count to 2 removes
    // "Iron-Bars-2", the third bar.
    movie_list_remove(&game.effect_movies, name);
    array_compact(&game.effect_movies);
    std::snprintf(name, sizeof name, "Iron-Bars-Unform-%u", game.bars_formed);
    play_blocking(movie_make_sequence(0, 0, 0, movie_instantiate(require_movie(name)), (Movie *)nullptr));
}
