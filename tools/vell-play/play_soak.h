// play_soak: vell-play's soak, autoplay over many games with the game's
// invariants checked after every word.
//
//   soak N words [best|random]   plays N words, over as many games as it takes
//   soak N games [best|random]   plays N whole games, each to its game over
//
// A game that ends goes on the way a player goes on: Continue on the
// game-over scroll, a name for a high score; a relaxed game with no word and
// no scrambler left is ended with New Game. New games take the mode of the
// preferences (pref-action). After every word the soak checks:
//
// - the score is the sum of the played words' scores;
// - no block in a cell locked by iron bars is special (bonus, shield, slide);
// - input_lock came back to 0, and equals the blocking movies' count;
// - the saved game written to a file and read back is the record of the game
//   as it stands; every RESTORE_EVERY words of a game it is also loaded back
//   into the game, which must then give the same record again.
//
// It prints "game G words W score S castle C stage T" as each game ends,
// "words W games G rss KB" every 1,000 words (the resident memory from
// /proc/self/status), and at the end "soak W words G games" and the state
// line of autoplay. A broken invariant prints "soak: word W (TEXT) of game
// G: what" on standard error and ends the tool with status 1.
#pragma once

#include <cstdint>

#include "play_script.h"

constexpr uint32_t RESTORE_EVERY = 10;

void play_soak(unsigned line, uint32_t count, bool games, play_pick pick);
