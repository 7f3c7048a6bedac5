// vell_extras: the guidance layer and the extras of the game screen.
#include "vell_extras.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vell_bars.h"
#include "vell_board.h"
#include "vell_castle.h"
#include "vell_score.h"
#include "vell_screen_credits.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "vell_stored.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_platform.h"
#include "zeb_text.h"
#include "zeb_video.h"

namespace {

// Indexed by the CONTEXT_HELP_* panel number k, so the order must follow those numbers.
constexpr const char *PANELS[CONTEXT_HELP_PANELS] = {
    "Context-Help-First-Play",       "Context-Help-First-Slidey",      "Context-Help-First-Iron-Bars",
    "Context-Help-First-Glow-Block", "Context-Help-First-Boner",       "Context-Help-First-Key-Shield",
    "Context-Help-First-Scrambler-Shield", "Context-Help-Key-No-Bars",
};
constexpr const char *SLIDEY_CLOCK_PANEL = "Context-Help-First-Slidey-Clock";
constexpr Vec2 PANEL_AT = {251.0f, 299.0f};
constexpr const char *HELP_BOX = "%Help";
constexpr const char *HELP_POINTS[] = {"Help-Pts-15", "Help-Pts-30", "Help-Pts-45", "Help-Pts-90"};
// The wait before the first information text; it uses the same delay units as INFO_RETRY_DELAY.
constexpr uint32_t INFO_FIRST_DELAY = 20000;
constexpr const char *TILDES[3] = {"Intro-Scroll-Tilde", "Options-Scroll-Tilde", "Highscores-Scroll-Tilde"};

// The help page's 8 by 6 letter grid, row by row ("tumbly" runs through it
// as a path of neighbours).
constexpr char GRID[] = "SCASTLER" "OWTUMENA" "ROAIBGDE" "DTYLNOHI" "EPRSAKEV" "NIGHTFUL";
// 8 columns times 6 rows is 48 letters, plus the terminating zero.
static_assert(sizeof GRID == 49);
// One cell is 150/8 = 18.75 wide and 113/6 ≈ 18.83 high; letter_grid_at divides by these values.
constexpr float GRID_X = 510, GRID_Y = 95, GRID_W = 150, GRID_H = 113;
constexpr const char *SUNSET_WORD = "tumbly";

// Settings, kept with the high bit of every character set.
constexpr StoredText WEB_BASE("https://www.tumblygames.example/go/");
constexpr StoredText GAME_ID("vellcastle");
// The texts are stored encoded and decoded only by text(), which returns a copy that the caller
// frees.
static_assert(WEB_BASE.length == 35 && GAME_ID.length == 10);

// Extras that live for the process, not a game.
struct ExtrasState {
    // Indexed by tilde_kind; a slot is non-null while that tilde is up.
    Movie *tildes[3];
    // Set once the sunset has played; the egg then never plays again in the process.
    int sunset_done;
};
ExtrasState extras = {};

Movie *instance(const char *name)
{
    return movie_instantiate(require_movie(name));
}

void effect_at(const char *name, Vec2 p)
{
    Movie *m = instance(name);
    // Both the position and the current position are set, so the effect appears at p from its
    // first frame.
    m->body.pos = m->body.cur_pos = p;
    play_effect(m);
}

}  // namespace

// ---------------------------------------------------------------------------
// Context help

void context_help_show(unsigned k)
{
    // A panel shows at most once, because help_shown is set before the panel starts. It is refused
    // under any pause, including the overlay that this call sets.
    if (k >= CONTEXT_HELP_PANELS || game.pause != PAUSE_NONE || game.help_shown[k]) return;
    game.help_shown[k] = 1;
    // Saved at once, so a panel already seen stays hidden in later sessions.
    prefs_write();
    // In the action mode slidey blocks come from the clock, not weak words.
    const char *movie = k == CONTEXT_HELP_FIRST_SLIDEY && game.action_mode ? SLIDEY_CLOCK_PANEL : PANELS[k];
    Movie *panel = instance(movie);
    panel->body.pos = panel->body.cur_pos = PANEL_AT;
    // Queued so that context_help_continue can show the panels in the order they arrived.
    array_push(&game.help_queue, panel);
    movie_start(panel, &frame_clock);
    set_pause(PAUSE_OVERLAY);
}

void context_help_continue(void)
{
    if (game.help_queue.count) {
        // The front panel is freed and every later entry is shifted down by one, which keeps the
        // queue in order.
        Movie *first = static_cast<Movie *>(array_get(&game.help_queue, 0));
        movie_free(first);
        for (uint32_t i = 1; i < game.help_queue.count; i++)
            array_set(&game.help_queue, i - 1, array_get(&game.help_queue, i));
        game.help_queue.count--;
    }
    // The overlay is shared with the new-game and game-over dialogs, so play resumes only when
    // neither is up.
    if (game.help_queue.count) movie_start(context_help_current(), &frame_clock);
    else if (game.pause == PAUSE_OVERLAY && !game.new_game_dialog && !game.game_over_dialog) set_pause(PAUSE_NONE);
}

void context_help_disable(void)
{
    // hints_set(0) has already freed the queue, so the call below only lifts the pause.
    hints_set(0);
    context_help_continue();
}

Movie *context_help_current(void)
{
    return game.help_queue.count ? static_cast<Movie *>(array_get(&game.help_queue, 0)) : nullptr;
}

// ---------------------------------------------------------------------------
// The help overlay

void help_open(void)
{
    set_pause(PAUSE_HELP);
    play_effect(movie_boxed_instance_named(require_movie("Help"), HELP_BOX));
    for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            const Block *b = block_at(c, r);
            if (!b) continue;
            unsigned p = letter_points(block_letter_index(b));
            // Buckets a letter's points, for example 3 points gives index 2 (Help-Pts-45), and 4
            // or more gives index 3.
            unsigned which = p <= 1 ? 0 : p == 2 ? 1 : p == 3 ? 2 : 3;
            effect_at(HELP_POINTS[which], cell_centre(c, r));
        }
    }
}

void help_close(void)
{
    if (game.pause != PAUSE_HELP) return;
    set_pause(PAUSE_NONE);
    // The point markers are stopped and freed, and their slots are set to null. The list is
    // compacted once at the end, so the indices do not shift during the loop.
    movie_list_remove(&game.effect_movies, HELP_BOX);
    for (uint32_t i = 0; i < game.effect_movies.count; i++) {
        Movie *m = static_cast<Movie *>(array_get(&game.effect_movies, i));
        if (!m || !m->name) continue;
        for (const char *name : HELP_POINTS) {
            if (std::strcmp(m->name, name) == 0) {
                movie_stop(m);
                movie_free(m);
                array_set(&game.effect_movies, i, nullptr);
                break;
            }
        }
    }
    array_compact(&game.effect_movies);
}

void help_button(void)
{
    // Opens only while play runs; it closes from the help pause whatever else holds.
    if (game.pause == PAUSE_HELP) help_close();
    else if (play_runs()) help_open();
}

// ---------------------------------------------------------------------------
// Toggles and hints

void toggle_display_set(const char *toggle, unsigned index)
{
    Movie *t = game.background ? movie_find(game.background, toggle) : nullptr;
    // A missing toggle, one that is not a sequence, or an index past its children is ignored.
    if (!t || t->type != MOVIE_SEQUENCE || index >= t->sequence.children.count) return;
    t->sequence.current = index;
    movie_start(static_cast<Movie *>(array_get(&t->sequence.children, index)), &frame_clock);
}

void toggle_display_flip(const char *toggle)
{
    Movie *t = game.background ? movie_find(game.background, toggle) : nullptr;
    if (!t || t->type != MOVIE_SEQUENCE) return;
    // Alternates between children 0 and 1. Current 1 gives (1-1)&1 = 0, and current 0 gives
    // (0-1)&1 = 1.
    toggle_display_set(toggle, (t->sequence.current - 1) & 1);
}

void hints_set(int on)
{
    // Turning hints on clears every panel's seen mark so all of them can show again. Turning hints
    // off marks them all seen and drops any queued panels.
    for (int &shown : game.help_shown) shown = on ? 0 : 1;
    if (!on) movie_list_free(&game.help_queue);
    game.hints_on = on ? 1 : 0;
    // Child 0 of the toggle shows hints on and child 1 shows hints off.
    toggle_display_set(HINTS_TOGGLE, on ? 0 : 1);
}

// ---------------------------------------------------------------------------
// Information texts

void info_texts_start(void)
{
    Movie *samples = require_movie("%Info-Text-Samples");
    if (zeb_array *children = movie_children(samples)) array_shuffle(children);
    // Reset to 0, so the first info_text_next shows child 1; child 0 comes only after the index
    // wraps.
    if (samples->type == MOVIE_SEQUENCE) samples->sequence.current = 0;
    // Any text still showing is removed before the chain is started again with its first delay.
    movie_list_remove(&game.effect_movies, "Info-Text");
    array_compact(&game.effect_movies);
    play_effect(movie_make_sequence(0, 0, 0, movie_make_delay(INFO_FIRST_DELAY), movie_make_report("info-text-done"),
                                    (Movie *)nullptr));
}

char *info_text_fill(const char *sample, int *special)
{
    // A sample counts as special when removing "%Special%" changes it. A null sample compares ""
    // with "", so it is never special.
    char *text = str_replace_all(sample ? sample : "", "%Special%", "");
    *special = std::strcmp(text, sample ? sample : "") != 0;
    const struct {
        const char *pattern;
        uint32_t value;
    } numbers[] = {
        {"%Next-Key%", next_key_at(game.shown_score)},
        {"%Next-Scrambler%", next_scrambler_at(game.shown_score)},
        {"%Next-Castle%", POINTS_PER_CASTLE * (game.castle + 1)},
    };
    // Only the first pattern found in the text is filled, and the copy without that pattern is
    // freed. The caller frees the string returned.
    for (const auto &n : numbers) {
        if (!std::strstr(text, n.pattern)) continue;
        char *filled = str_replace_number(text, n.pattern, n.value);
        zeb_free(text);
        return filled;
    }
    return text;
}

namespace {

constexpr uint32_t INFO_RETRY_DELAY = 1000;

// The next text is asked for again after a while.
void info_text_later(void)
{
    play_effect(movie_make_sequence(0, 0, 0, movie_make_delay(INFO_RETRY_DELAY), movie_make_report("info-text-done"),
                                    (Movie *)nullptr));
}

}  // namespace

void info_text_hold(void)
{
    // The text showing is removed, and the next one is asked for after the retry delay.
    movie_list_remove(&game.effect_movies, "Info-Text");
    array_compact(&game.effect_movies);
    info_text_later();
}

void info_text_next(void)
{
    // These returns schedule no further report, so the chain of texts stops here until
    // info_texts_start runs again.
    if (bars_full() || game.game_over_dialog || !game.in_progress) return;
    // Nothing types under a scroll, a tip or the help page: the next text
    // waits until play runs again.
    if (game.pause != PAUSE_NONE) {
        info_text_later();
        return;
    }
    Movie *samples = require_movie("%Info-Text-Samples");
    zeb_array *children = movie_children(samples);
    if (!children || !children->count || samples->type != MOVIE_SEQUENCE) return;
    // Steps round the shuffled samples: with 5 children, current 4 becomes 0.
    uint32_t index = (samples->sequence.current + 1) % children->count;
    samples->sequence.current = index;
    Movie *sample = static_cast<Movie *>(array_get(children, index));
    const char *sample_text = sample && sample->type == MOVIE_DISPLAY_TEXT ? sample->display_text.text : "";
    int special = 0;
    char *text = info_text_fill(sample_text, &special);
    Movie *slot = require_movie("%Info-Text");
    text_set(slot, text);
    zeb_free(text);
    Movie *glyphs = require_movie(special ? "%Info-Text-Special" : "%Info-Text-Normal");
    if (slot->type == MOVIE_DISPLAY_TEXT) {
        Movie *gs = slot->display_text.glyph_set;
        // When the glyph set is a reference, the reference is retargeted; otherwise the pointer
        // itself is replaced.
        if (gs && gs->type == MOVIE_REF) gs->ref.target = glyphs;
        else slot->display_text.glyph_set = glyphs;
    }
    Movie *box = movie_boxed_instance(require_movie("Info-Text"));
    box->body.pos = box->body.cur_pos = Vec2{ViewRect.x + ViewRect.w / 2, ViewRect.y + ViewRect.h / 2};
    play_effect(box);
}

// ---------------------------------------------------------------------------
// Web pages

char *web_page_address(const char *tag)
{
    // The site: VELL_WEB_BASE, else "web-base" in vm.cnf, else the maker's.
    const char *env = std::getenv("VELL_WEB_BASE");
    // An empty variable or setting is skipped, like an absent one. The order is the environment
    // variable, then the setting, then the built-in base.
    const char *set = env && *env ? env : prefs_get("web-base");
    char *base = set && *set ? str_dup(set) : WEB_BASE.text();
    char *id = GAME_ID.text();
    char *url = url_with_params(base, "x", "game", "t", id, "v", "1.07", "os", "win", "b", tag, (const char *)nullptr);
    zeb_free(base);
    zeb_free(id);
    // The caller frees the address; base and id are copies and are freed here.
    return url;
}

int web_page_open(const char *tag)
{
    char *url = web_page_address(tag);
    // No address means 0 and no page is opened.
    int started = url ? open_web_page(url, 0) : 0;
    zeb_free(url);
    return started;
}

// ---------------------------------------------------------------------------
// Easter eggs

void zorbo_egg_start(void)
{
    play_effect(instance("Easter-Egg-Zorbo"));
    play_effect(instance("Easter-Egg-Found"));
}

char letter_grid_at(float x, float y)
{
    // Outside the grid's rectangle the result is 0.
    if (!(x >= GRID_X && x < GRID_X + GRID_W && y >= GRID_Y && y < GRID_Y + GRID_H)) return 0;
    // For example, x = 550 and y = 115 give col = 40/18.75 = 2 and row = 20/18.83 = 1, which is
    // GRID[10], 'T'.
    int col = int((x - GRID_X) / 18.75f), row = int((y - GRID_Y) / 18.8333f);
    if (col < 0 || col > 7 || row < 0 || row > 5) return 0;
    return GRID[row * 8 + col];
}

void letter_grid_click(float x, float y)
{
    if (game.pause != PAUSE_HELP) return;
    char c = letter_grid_at(x, y);
    if (!c) return;
    // Grid letters are upper case; they are stored in lower case to match SUNSET_WORD.
    char lower = char(c - 'A' + 'a');
    text_append_bytes(&game.typed_letters, &lower, 1);
    size_t n = game.typed_letters.count, w = std::strlen(SUNSET_WORD);
    // Keep only what could still end in the word.
    if (n > 64) {
        // Past 64 letters only the last w are kept, which is all a match can still use.
        std::memmove(game.typed_letters.items, static_cast<char *>(game.typed_letters.items) + n - w, w);
        game.typed_letters.count = uint32_t(w);
        n = w;
    }
    if (n >= w && std::memcmp(static_cast<char *>(game.typed_letters.items) + n - w, SUNSET_WORD, w) == 0) {
        // Cleared on every match, including one after the sunset has already played.
        array_clear(&game.typed_letters);
        if (extras.sunset_done) return;
        extras.sunset_done = 1;
        held_free(&game.sunset);
        game.sunset = instance("Easter-Egg-Sunset");
        movie_start(game.sunset, &frame_clock);
        play_effect(instance("Easter-Egg-Found"));
    }
}

void tilde_toggle(tilde_kind which)
{
    Movie *&t = extras.tildes[which];
    if (t) {
        // Pressing the same tilde again takes it down.
        held_free(&t);
        return;
    }
    t = instance(TILDES[which]);
    movie_start(t, &frame_clock);
    // When all three tildes are up at once, they are all taken down and the credits open.
    if (extras.tildes[0] && extras.tildes[1] && extras.tildes[2]) {
        for (Movie *&each : extras.tildes) held_free(&each);
        credits_screen_open();
    }
}

Movie *tilde_movie(tilde_kind which)
{
    return extras.tildes[which];
}
