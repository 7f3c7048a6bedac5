// vell_coach: what the play screen tells a player about the words.
#include "vell_coach.h"

#include <cstdio>
#include <string>

#include "rules_type.h"
#include "vell_bridge.h"
#include "vell_falls.h"
#include "vell_params.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_text.h"

namespace {

constexpr const char *COACH_LINE = "Coach-Line";
constexpr const char *COACH_WEAK = "Coach-Line-Weak";
constexpr const char *PANEL = "Words-Panel";
constexpr const char *PANEL_OUT = "Words-Panel-Out";
constexpr unsigned PANEL_ROWS = 11;

struct CoachCache {
    uint32_t words = 0xFFFFFFFFu, castle = 0, action = 0, below = 0;
};
CoachCache cache;

// What shows now: 0 nothing, 1 the line, 2 the line of a weak word; and the figure.
struct CoachShown {
    int kind;
    uint32_t below;
};
CoachShown shown = {0, 0};

void coach_remove(void)
{
    movie_list_remove(&game.effect_movies, COACH_LINE);
    movie_list_remove(&game.effect_movies, COACH_WEAK);
    array_compact(&game.effect_movies);
}

void coach_show(int kind, uint32_t below)
{
    coach_remove();
    shown = {kind, below};
    if (!kind) return;
    Movie *m = movie_instantiate(require_movie(kind == 2 ? COACH_WEAK : COACH_LINE));
    char text[64];
    std::snprintf(text, sizeof text, kind == 2 ? "Weak: under %u" : "Under %u is weak", below);
    if (Movie *t = movie_find(m, "%Coach-Text")) text_set(t, text);
    play_effect(m);
}

// The played words as the rule judged them: weak words marked.
void panel_fill(Movie *panel)
{
    std::string words, points, marks;
    uint32_t n = game.played_words.count;
    const PlayedWord *all = n ? array_item<PlayedWord>(&game.played_words, 0) : nullptr;
    for (uint32_t k = 0; k < n && k < PANEL_ROWS; k++) {
        uint32_t i = n - 1 - k;
        const PlayedWord &w = all[i];
        words += std::string(w.word ? w.word : "") + "\n";
        points += std::to_string(w.score) + "\n";
        marks += !game.action_mode && word_is_weak(all, i + 1, w.castle) ? "weak\n" : "\n";
    }
    if (!n) words = "No words yet";
    if (Movie *t = movie_find(panel, "%Words-Panel-Words")) text_set(t, words.c_str());
    if (Movie *t = movie_find(panel, "%Words-Panel-Points")) text_set(t, points.c_str());
    if (Movie *t = movie_find(panel, "%Words-Panel-Marks")) text_set(t, marks.c_str());
}

uint32_t panel_words = 0xFFFFFFFFu;  // the words the open panel lists

Vec2 panel_place(void) { return param_pos("%Words-Panel-Place"); }

void panel_open_now(void)
{
    Movie *panel = movie_instantiate(require_movie(PANEL));
    panel_fill(panel);
    panel_words = game.played_words.count;
    Vec2 to = panel_place();
    Vec2 from = {to.x + param_rect("%Words-Panel-Place").x, to.y};
    uint32_t slide = param_dur("%Words-Panel-Place");
    Movie *copy = movie_instantiate(panel);
    play_effect(movie_make_tween_linear(from.x, from.y, to.x, to.y, slide, copy, (Movie *)nullptr));
    Movie *seq = movie_make_sequence(to.x, to.y, 0, movie_make_delay(slide), panel, (Movie *)nullptr);
    seq->name = str_dup(PANEL_OUT);
    play_effect(seq);
}

}  // namespace

uint32_t coach_weak_below(void)
{
    if (!game.in_progress) return 0;
    uint32_t words = game.played_words.count;
    if (words != cache.words || game.castle != cache.castle || uint32_t(game.action_mode) != cache.action) {
        cache.words = words;
        cache.castle = game.castle;
        cache.action = uint32_t(game.action_mode);
        cache.below = rules_weak_below(bridge_state());
    }
    return cache.below;
}

void coach_update(void)
{
    uint32_t below = coach_weak_below();
    int kind = 0;
    if (below && game.selection.count && play_runs()) kind = game.possible_score && game.possible_score < below ? 2 : 1;
    bool up = movie_list_find(&game.effect_movies, kind == 2 ? COACH_WEAK : COACH_LINE) != nullptr;
    if (kind != shown.kind || below != shown.below || (kind && !up)) coach_show(kind, below);
    // The open list follows the words played.
    if (panel_words != game.played_words.count && words_panel_open()) {
        if (Movie *out = movie_list_find(&game.effect_movies, PANEL_OUT)) panel_fill(out);
        panel_words = game.played_words.count;
    }
}

int words_panel_open(void)
{
    return movie_list_find(&game.effect_movies, PANEL_OUT) != nullptr;
}

int words_panel_toggle(void)
{
    if (words_panel_open()) {
        movie_list_remove(&game.effect_movies, PANEL_OUT);
        array_compact(&game.effect_movies);
        return 0;
    }
    panel_open_now();
    return 1;
}
