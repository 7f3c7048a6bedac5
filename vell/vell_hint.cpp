// vell_hint: the hint behind the key F1.
#include "vell_hint.h"

#include "rules_ai.h"
#include "vell_board.h"
#include "vell_moves.h"
#include "vell_finder.h"
#include "vell_select.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "zeb_game.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"

namespace {

constexpr const char *HINT_SEQUENCE = "#<Hint-Sequence>";
constexpr unsigned HINT_PASSES = 2;  // the flash runs along the word twice
constexpr uint32_t FLASH_MS = 60;    // "Inline-Bonus-Flash" hands on after this

FoundWord last;
bool have_last = false;

Movie *boxed_at(const char *name, Vec2 p)
{
    Movie *box = movie_boxed_instance(require_movie(name));
    box->body.pos = box->body.cur_pos = p;
    return box;
}

void flash(const FoundWord &w)
{
    Movie *seq = movie_make_sequence(0, 0, 0, movie_instantiate(require_movie("Hint-Chime")), (Movie *)nullptr);
    seq->name = str_dup(HINT_SEQUENCE);
    uint32_t step = hint_step_ms();
    for (unsigned pass = 0; pass < HINT_PASSES; pass++) {
        // A breath between the passes, so the second reads as a new start.
        if (pass) array_push(movie_children(seq), movie_make_delay(step * 2));
        for (unsigned i = 0; i < w.count; i++) {
            array_push(movie_children(seq), boxed_at("Inline-Bonus-Flash", cell_centre(w.cells[i].c, w.cells[i].r)));
            array_push(movie_children(seq), movie_make_delay(step - FLASH_MS));
        }
    }
    movie_list_remove(&game.effect_movies, HINT_SEQUENCE);
    array_compact(&game.effect_movies);
    play_effect(seq);
}

}  // namespace

uint32_t hint_step_ms(void)
{
    return prefs.hint_slow ? HINT_STEP_SLOW_MS : HINT_STEP_MS;
}

void hint_show(void)
{
    have_last = false;
    if (!play_runs()) return;
    zeb_array found;
    array_init(&found);
    uint32_t n = finder_run_game(&found);
    if (n == 0) {
        finder_free(&found);
        not_a_word_sound();
        return;
    }
    // The best few words that are not weak (the list runs best first, so they
    // lead it); on a board of weak words only, the best few of those.
    const RulesState &state = moves_state();
    uint32_t strong = 0;
    while (strong < n && strong < HINT_CHOICES && !rules_ai_weak(state, array_item<FoundWord>(&found, strong)->score))
        strong++;
    uint32_t choices = strong ? strong : (n < HINT_CHOICES ? n : HINT_CHOICES);
    last = *array_item<FoundWord>(&found, uint32_t(rand_int(int(choices))));
    have_last = true;
    finder_free(&found);
    flash(last);
    if (game.action_mode) game.turn_left = game.turn_left > HINT_COST_MS ? game.turn_left - HINT_COST_MS : 1;
}

const FoundWord *hint_last(void)
{
    return have_last ? &last : nullptr;
}

void hint_forget(void)
{
    have_last = false;
}
