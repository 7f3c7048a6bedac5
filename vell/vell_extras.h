// vell_extras: the guidance layer and the extras of the game screen.
//
// - The help overlay ("Help"), with every block's letter value shown on it;
//   play pauses while it is up.
// - Context help: eight panels, each shown the first time something new
//   turns up (while hints are on); a queue of which only the first is shown,
//   play paused while it is up.
// - The two toggles of the backdrop, sound and hints.
// - The rotating information texts, with the distances to the next key,
//   scrambler and castle filled in.
// - Pages of our web site, opened in the desktop browser.
// - The easter eggs: reversed words (vell_select), "zorbo", the sunset
//   behind a word typed on the help page's letter grid, and the three tildes
//   (title menu, options, high scores) that together open the credits.
#pragma once

#include <cstdint>

struct Movie;
struct SurfaceEntry;

enum context_help_panel : unsigned {
    CONTEXT_HELP_FIRST_PLAY = 0,
    CONTEXT_HELP_FIRST_SLIDEY = 1,
    CONTEXT_HELP_FIRST_IRON_BARS = 2,
    CONTEXT_HELP_FIRST_GLOW_BLOCK = 3,
    CONTEXT_HELP_FIRST_BONER = 4,
    CONTEXT_HELP_FIRST_KEY_SHIELD = 5,
    CONTEXT_HELP_FIRST_SCRAMBLER_SHIELD = 6,
    CONTEXT_HELP_KEY_NO_BARS = 7,
};

// Shows panel k if play runs freely and it has not been shown.
void context_help_show(unsigned k);
// "continue-context-help": the first panel goes, the next (if any) shows.
void context_help_continue(void);
// "disable-context-help": hints off, then continue.
void context_help_disable(void);
// The panel on show, or none.
Movie *context_help_current(void);

// The help overlay: "help-button-clicked" and "help-back".
void help_open(void);
void help_close(void);
void help_button(void);

// The backdrop's toggles ("%Audio-Toggle", "%Hints-Toggle"): each a sequence
// whose current child is the face shown. Set shows face `index`; flip moves
// to the other face.
void toggle_display_set(const char *toggle, unsigned index);
void toggle_display_flip(const char *toggle);
constexpr const char *AUDIO_TOGGLE = "%Audio-Toggle";
constexpr const char *HINTS_TOGGLE = "%Hints-Toggle";
// Hints on: every panel may show again; off: none shows. Sets the toggle.
void hints_set(int on);

// Information texts: restarted by every game; "info-text-done" shows the next.
void info_texts_start(void);
void info_text_next(void);
// Takes the information line off while a scroll covers the play screen; the
// texts go on once play runs again.
void info_text_hold(void);
// The text of an information sample with its placeholders filled in (a new
// string); *special is set when the sample was marked "%Special%".
char *info_text_fill(const char *sample, int *special);

// Opens the page with the tag in the browser ("vell-home", "vell-checkup").
// Returns 1 when the desktop's handler was started. The site's address is
// VELL_WEB_BASE, else the setting "web-base" of vm.cnf, else the maker's.
int web_page_open(const char *tag);
// The address web_page_open opens (a new string).
char *web_page_address(const char *tag);

// Easter eggs.
void zorbo_egg_start(void);
// A click at a world point while the help overlay is up.
void letter_grid_click(float x, float y);
// The letter of the grid at a world point, or 0 off the grid.
char letter_grid_at(float x, float y);

enum tilde_kind : unsigned { TILDE_INTRO = 0, TILDE_OPTIONS = 1, TILDE_SCORES = 2 };
// Shows or hides the screen's tilde; all three shown at once open the credits.
void tilde_toggle(tilde_kind which);
Movie *tilde_movie(tilde_kind which);
