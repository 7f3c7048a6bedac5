// vell_clock: the action clock.
//
// In the action mode every turn has a time limit that shrinks with the
// castle and the stage: 15000 ms less 2500 a castle (at least 2000), less 500
// a stage (at least 2000). A bar beside the board empties as the turn runs
// and shifts from its normal colour towards the urgent one. When a turn runs
// out, slidey blocks advance and a new one appears, as a weak word does in
// the relaxed mode. Time passes only while play runs: paused or locked time
// is not charged.
#pragma once

#include <cstdint>

struct SurfaceEntry;

#include "vell_state.h"  // turn_period, turn_start

// Per update of the game screen.
void turn_tick(void);
// A turn that ran out.
void turn_timeout(void);
// Per draw of the game screen: the bar and its frame.
void action_bar_draw(SurfaceEntry *target);
