// vell_bars: iron bars and the cells they lock.
//
// Every slidey block that slides off adds an iron bar. With t bars counted
// (formed, waiting to form and forming), the cells outside the inner square
// t <= c < 10 - t, t <= r < 10 - t are locked: each bar locks one more outer
// ring, and four bars lock the whole board, which ends the game. Bars form
// one at a time (a blocking animation reporting "iron-bars-form-end"); a
// special block in a newly locked cell loses its special.
#pragma once

#include <cstdint>

#include "vell_state.h"  // bars_counted, bars_full, cell_locked
// The bars waiting to form as the last part of a move left them (a stage-3
// slidey block outside the word, or outside the last word when a turn runs
// out, adds one; never more than the board can take).
void bars_pending_show(void);
// Forms the next waiting bar, if any.
void bar_form_next(void);
// "iron-bars-form-end": the forming bar stands.
void bar_formed(void);
// The key lifted the last formed bar: formed bars are left (the rules'
// count); its bar comes down.
void bar_unform(uint32_t formed);
