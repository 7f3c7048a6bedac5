// The table the rule modules call the views through.
#include "vell_hooks.h"

// Zero-initialised, so every hook does nothing until vell_methods_init fills the table.
GameHooks game_hooks = {};

void hook_context_help(unsigned panel)
{
    if (game_hooks.on_new_thing) game_hooks.on_new_thing(panel);
}

void hook_selection_clear(void)
{
    if (game_hooks.on_selection_gone) game_hooks.on_selection_gone();
}

void hook_bottom_letters_clear(void)
{
    if (game_hooks.on_bottom_letters_gone) game_hooks.on_bottom_letters_gone();
}

void hook_submit_display(int valid)
{
    // valid is handed on unchanged; what each value shows is left to the filled slot.
    if (game_hooks.on_submit_state) game_hooks.on_submit_state(valid);
}

void hook_toggle_set(const char *toggle, unsigned face)
{
    if (game_hooks.on_toggle_set) game_hooks.on_toggle_set(toggle, face);
}

void hook_toggle_flip(const char *toggle)
{
    if (game_hooks.on_toggle_flip) game_hooks.on_toggle_flip(toggle);
}

void hook_word_played(void)
{
    if (game_hooks.on_word_scored) game_hooks.on_word_scored();
}

void hook_info_text_hold(void)
{
    if (game_hooks.on_scroll_covers) game_hooks.on_scroll_covers();
}
