// vell_coach: what the play screen tells a player about the words.
//
// The coach: while a word is selected, a small line under the score says
// the points below which a word is weak now ("Under 240 is weak", from the
// weak-word rule through rules_weak_below), and when the selected word
// would be weak the line says so and the word's worth is underlined red.
// Nothing shows while no word can be weak (the first ten words, the action
// mode).
//
// The words played: a scroll that slides out over the hill on F2 or the
// Words button ("words-toggle") and back on the same, listing this game's
// words newest first with their points, weak words marked "weak".
#pragma once

#include <cstdint>

// The points below which the next word would be weak; 0 while none can be.
uint32_t coach_weak_below(void);
// Every frame: the coach line follows the selection.
void coach_update(void);
// Opens or closes the words played; 1 when open after the call.
int words_panel_toggle(void);
// 1 while the words played are out.
int words_panel_open(void);
