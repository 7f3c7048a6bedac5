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
// words newest first with their points, weak words marked "weak", ten rows
// at a time: the heading counts the words, the foot says which are shown
// ("11-20 of 40"); the mouse wheel over it, Up/Down, PageUp/PageDown and
// Home/End scroll it while it is out.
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
// The newest-first index of the top row the open list shows.
uint32_t words_panel_first(void);
// The rows the list shows marked weak, as newest-first indexes ("3,7"), or "-".
const char *words_panel_marked(void);
// Scrolls the open list by rows (negative: towards the newest), clamped.
void words_panel_scroll(int rows);
// A key while the list is out: 1 when it scrolled it (the key is taken).
int words_panel_key(int key);
// A wheel turn at (x, y) in view coordinates: 1 when over the open list.
int words_panel_wheel(float x, float y, int rows);
