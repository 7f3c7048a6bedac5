// vell_hooks: what the rule modules tell the views above them.
//
// The board, bars, shields, falls and score modules sit below the views and
// screens that show their effects: the selection and its bottom letters, the
// submit button, the context help panels, the backdrop's toggles and the
// online tables. Rather than call up into them, they call through this
// table, which the game fills from above when it builds its method table
// (vell_methods_init). An empty slot does nothing.
#pragma once

// The context help panels (vell_extras).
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

// The backdrop's toggles (vell_extras).
constexpr const char *AUDIO_TOGGLE = "%Audio-Toggle";
constexpr const char *HINTS_TOGGLE = "%Hints-Toggle";

struct GameHooks {
    void (*on_new_thing)(unsigned panel);                 // a context help panel's thing turned up
    void (*on_selection_gone)(void);                      // the selection goes
    void (*on_bottom_letters_gone)(void);                 // the letters under the board go
    void (*on_submit_state)(int valid);                   // the submit button and masks
    void (*on_toggle_set)(const char *toggle, unsigned face);
    void (*on_toggle_flip)(const char *toggle);
    void (*on_word_scored)(void);                         // a word's score was added
    void (*on_scroll_covers)(void);                       // a scroll covers the play screen
};

extern GameHooks game_hooks;

// Each calls its slot when it is filled.
void hook_context_help(unsigned panel);
void hook_selection_clear(void);
void hook_bottom_letters_clear(void);
void hook_submit_display(int valid);
void hook_toggle_set(const char *toggle, unsigned face);
void hook_toggle_flip(const char *toggle);
void hook_word_played(void);
void hook_info_text_hold(void);
