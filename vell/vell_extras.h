// vell_extras: context help panels and the easter eggs.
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
