// vell_coach: what the play screen tells a player about the words.
#include "vell_coach.h"

#include <SDL/SDL.h>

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
constexpr unsigned PANEL_ROWS = 10;
// One text a row for the marks, whose glyphs are smaller than the words'.
constexpr const char *PANEL_MARKS[PANEL_ROWS] = {
    "%Words-Panel-Mark-0", "%Words-Panel-Mark-1", "%Words-Panel-Mark-2", "%Words-Panel-Mark-3",
    "%Words-Panel-Mark-4", "%Words-Panel-Mark-5", "%Words-Panel-Mark-6", "%Words-Panel-Mark-7",
    "%Words-Panel-Mark-8", "%Words-Panel-Mark-9"};
constexpr float PANEL_HALF_W = 145, PANEL_HALF_H = 165;  // half the scroll's image

struct CoachCache {
    // The word count starts at all ones, a count never reached, so the first call always computes
    // the threshold.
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
    // Both lines are removed first, so at most one coach line shows; kind 0 only removes.
    coach_remove();
    shown = {kind, below};
    if (!kind) return;
    Movie *m = movie_instantiate(require_movie(kind == 2 ? COACH_WEAK : COACH_LINE));
    char text[64];
    std::snprintf(text, sizeof text, kind == 2 ? "Weak: under %u" : "Under %u is weak", below);
    if (Movie *t = movie_find(m, "%Coach-Text")) text_set(t, text);
    play_effect(m);
}

uint32_t panel_first = 0;  // the newest-first index of the top row shown

uint32_t panel_last_first(void)
{
    uint32_t n = game.played_words.count;
    // The top row can go down to ten rows before the oldest word: with 40 words, the last top row
    // is 30.
    return n > PANEL_ROWS ? n - PANEL_ROWS : 0;
}

std::string panel_marked;  // the rows marked weak, newest-first indexes

// The played words as the rule judged them, from the top row shown: weak
// words marked; the heading counts them all, the foot says which are shown.
void panel_fill(Movie *panel)
{
    std::string words, points;
    bool weak[PANEL_ROWS] = {};
    panel_marked.clear();
    uint32_t n = game.played_words.count;
    // The top row is clamped again here, since the list may have changed since it was set.
    if (panel_first > panel_last_first()) panel_first = panel_last_first();
    const PlayedWord *all = n ? array_item<PlayedWord>(&game.played_words, 0) : nullptr;
    for (uint32_t k = panel_first; k < n && k < panel_first + PANEL_ROWS; k++) {
        // k counts from the newest word and i from the oldest: with 40 words, k = 0 is i = 39.
        uint32_t i = n - 1 - k;
        const PlayedWord &w = all[i];
        words += std::string(w.word ? w.word : "") + "\n";
        points += std::to_string(w.score) + "\n";
        // Each word is judged against the words up to and including itself; nothing is marked in
        // the action mode.
        weak[k - panel_first] = !game.action_mode && word_is_weak(all, i + 1, w.castle);
        if (weak[k - panel_first]) panel_marked += (panel_marked.empty() ? "" : ",") + std::to_string(k);
    }
    if (!n) words = "No words yet";
    char head[48], foot[48] = "";
    if (n) std::snprintf(head, sizeof head, n == 1 ? "1 word played" : "%u words played", n);
    else std::snprintf(head, sizeof head, "Words played");
    if (n > PANEL_ROWS) {
        uint32_t last = panel_first + PANEL_ROWS;
        // With 40 words and a top row of 10, the foot reads "11-20 of 40".
        std::snprintf(foot, sizeof foot, "%u-%u of %u", panel_first + 1, last, n);
    }
    // The arrows show only when there are rows above or below the ten in view.
    if (Movie *t = movie_find(panel, "%Words-Panel-More-Up")) t->alpha = panel_first ? 1.0f : 0.0f;
    if (Movie *t = movie_find(panel, "%Words-Panel-More-Down")) t->alpha = panel_first + PANEL_ROWS < n ? 1.0f : 0.0f;
    if (Movie *t = movie_find(panel, "%Words-Panel-Head")) text_set(t, head);
    if (Movie *t = movie_find(panel, "%Words-Panel-Foot")) text_set(t, foot);
    if (Movie *t = movie_find(panel, "%Words-Panel-Words")) text_set(t, words.c_str());
    if (Movie *t = movie_find(panel, "%Words-Panel-Points")) text_set(t, points.c_str());
    for (unsigned r = 0; r < PANEL_ROWS; r++)
        if (Movie *t = movie_find(panel, PANEL_MARKS[r])) text_set(t, weak[r] ? "weak" : "");
}

uint32_t panel_words = 0xFFFFFFFFu;  // the words the open panel lists

Vec2 panel_place(void) { return param_pos("%Words-Panel-Place"); }

void panel_open_now(void)
{
    Movie *panel = movie_instantiate(require_movie(PANEL));
    panel_first = 0;
    panel_fill(panel);
    panel_words = game.played_words.count;
    Vec2 to = panel_place();
    // The copy slides in from one panel width to the right. The real panel, which carries the name
    // the open check looks for, appears at the destination once the slide's delay has passed, so
    // the list counts as open from the start of the slide.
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
    // rules_weak_below runs only when the word count, the castle or the mode changed; otherwise
    // the cached threshold is returned.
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
    // A word is weak (kind 2) only with a nonzero worth below the threshold. A selection with no
    // threshold, or with play not running, shows nothing.
    if (below && game.selection.count && play_runs()) kind = game.possible_score && game.possible_score < below ? 2 : 1;
    bool up = movie_list_find(&game.effect_movies, kind == 2 ? COACH_WEAK : COACH_LINE) != nullptr;
    // The line is redrawn whenever its kind or figure changes, or when its movie has gone from the
    // effects.
    if (kind != shown.kind || below != shown.below || (kind && !up)) coach_show(kind, below);
    // The open list follows the words played.
    if (panel_words != game.played_words.count && words_panel_open()) {
        // A scrolled list keeps its rows; at the top the newest word shows.
        if (panel_first && game.played_words.count > panel_words) panel_first += game.played_words.count - panel_words;
        // Indexes count from the newest, so a scrolled list moves its top row down by the words
        // added: a top row of 5 becomes 7 after two more words.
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

const char *words_panel_marked(void)
{
    return panel_marked.empty() ? "-" : panel_marked.c_str();
}

uint32_t words_panel_first(void)
{
    return panel_first;
}

void words_panel_scroll(int rows)
{
    Movie *out = movie_list_find(&game.effect_movies, PANEL_OUT);
    if (!out) return;
    int64_t to = int64_t(panel_first) + rows;
    // The sum is taken in 64 bits so that a negative or large scroll cannot wrap, then clamped to
    // the range from 0 to the last top row. An unchanged top row skips the refill.
    uint32_t first = to < 0 ? 0 : to > int64_t(panel_last_first()) ? panel_last_first() : uint32_t(to);
    if (first == panel_first) return;
    panel_first = first;
    panel_fill(out);
}

int words_panel_key(int key)
{
    if (!words_panel_open()) return 0;
    switch (key) {
    case SDLK_UP: words_panel_scroll(-1); return 1;
    case SDLK_DOWN: words_panel_scroll(1); return 1;
    case SDLK_PAGEUP: words_panel_scroll(-int(PANEL_ROWS)); return 1;
    case SDLK_PAGEDOWN: words_panel_scroll(int(PANEL_ROWS)); return 1;
    // Home and End scroll by the whole count, which the clamp turns into the top or the bottom of
    // the list.
    case SDLK_HOME: words_panel_scroll(-int(game.played_words.count)); return 1;
    case SDLK_END: words_panel_scroll(int(game.played_words.count)); return 1;
    default: return 0;
    }
}

int words_panel_wheel(float x, float y, int rows)
{
    if (!words_panel_open()) return 0;
    Vec2 at = panel_place();
    // The wheel is taken only inside the panel's image, centred on its place.
    if (x < at.x - PANEL_HALF_W || x > at.x + PANEL_HALF_W || y < at.y - PANEL_HALF_H || y > at.y + PANEL_HALF_H) return 0;
    words_panel_scroll(rows);
    return 1;
}
