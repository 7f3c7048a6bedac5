// vell_hint: the hint behind the key H.
//
// While play runs, H flashes the selection of one good word on the board,
// block after block in the order to click them, twice, with a short chime
// ("Hint-Chime"; each block flashes with "Inline-Bonus-Flash"), a block every
// HINT_STEP_MS (HINT_STEP_SLOW_MS with the preference "slow"), so the eye can
// follow the word. The word is
// drawn at random from the best HINT_CHOICES words the finder lists that are
// not weak (a weak word brings a slidey block), so a hint nudges rather than
// always giving the best play away; on a board of weak words only, from the
// best HINT_CHOICES of those. In the action
// mode a hint costs HINT_COST_MS off the turn; a turn with no more than that
// left runs out at the next update. With no word on the board the
// not-a-word sound answers and nothing flashes.
#pragma once

#include <cstdint>

struct FoundWord;

constexpr unsigned HINT_CHOICES = 5;
constexpr uint32_t HINT_COST_MS = 2000;
constexpr uint32_t HINT_STEP_MS = 260;
constexpr uint32_t HINT_STEP_SLOW_MS = 520;
// The time from one flashed block to the next at the current preference.
uint32_t hint_step_ms(void);

// The key H on the game screen (does nothing unless play runs).
void hint_show(void);
// The word the last H showed, or none (none since hint_forget, or the last H
// found no word or came while play did not run).
const FoundWord *hint_last(void);
void hint_forget(void);
