// vell_extras: the guidance layer and the extras of the game screen: the
// two toggles of the backdrop (sound, hints), context help panels and the
// easter eggs.
#pragma once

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

// Shows panel k the first time it is asked for while play runs.
void context_help_show(unsigned k);
// Submitting the letters "zorbo".
void zorbo_egg_start(void);

// The backdrop's toggles ("%Audio-Toggle", "%Hints-Toggle"): each a sequence
// whose current child is the face shown. Set shows face `index`; flip moves
// to the other face.
void toggle_display_set(const char *toggle, unsigned index);
void toggle_display_flip(const char *toggle);
constexpr const char *AUDIO_TOGGLE = "%Audio-Toggle";
constexpr const char *HINTS_TOGGLE = "%Hints-Toggle";
// Hints on: every panel may show again; off: none shows. Sets the toggle.
void hints_set(int on);
