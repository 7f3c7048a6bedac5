// vell_moves: the rules state of the game in progress, and the player's
// moves applied to it by the rules core.
//
// The game holds one RulesState, the rules' own: a new game deals it from
// its seed, a resumed game starts it from the saved game. Input makes a
// move; moves_apply hands it to the rules and keeps the new state and the
// events, which the views turn into animations. A word and a turn running
// out are applied in parts (rules.h): at once with the counter as it shows
// (the letters that will fall in are decided then), then as their falls end
// (moves_settled) and as the board takes input again (moves_open). While the
// board is idle the rolling counter steps the rules too (moves_counter), so
// a shield whose threshold it passes is placed at once.
//
// The views read what the rules decided from the events of the last part
// applied: the letters dropped in, the slidey blocks, shields and bonus
// blocks placed. The game's own fields are the display of this state; at
// rest they agree with it (moves_in_step).
#pragma once

#include <string>
#include <vector>

#include "rules.h"

struct SavedGame;

// A new game from seed: the state the board is dealt from.
const RulesState &moves_new_game(uint32_t seed, bool action, bool reversed);
// A game resumed from a saved game; rng the rules' generator to go on with.
void moves_resume(const SavedGame *saved, uint32_t rng);
// The rules state of the game in progress.
const RulesState &moves_state(void);

// A move of kind made now, with the counter as it shows (it stays so: the
// move holds the board through no falls).
RulesMove moves_now(rules_move_kind kind);
// Applies m to the game's state and adds it to the game's record
// (vell_record). False when the rules refused the move (nothing changed
// then, but a long word read the other way may switch the reversed mode).
bool moves_apply(const RulesMove &m);
// A word of the cells in click order, and a turn running out, with the
// counter as it shows: applied in parts.
bool moves_word(const uint8_t *cells, unsigned count);
bool moves_timeout(void);
// The blocks above a word's holes (or a timeout's) begin to fall: the
// counter now goes with the next part.
void moves_falling(void);
// A word or a timeout's falls end; then the board takes input again: the
// next parts of a move applied in parts, with the counter as it shows (and
// the record's values). Each does nothing (false) when no move waits for
// that part; moves_open runs on every update with the board open.
bool moves_settled(void);
bool moves_open(void);
// The counter on display stands at shown with the board idle: the rules'
// counter follows it. False when it had nothing to follow.
bool moves_counter(uint32_t shown);
// The events of the last part applied.
const std::vector<RulesEvent> &moves_events(void);
// The codes of the blocks a fall drops in, in the order of its holes: the
// word's refill (PHASE_FALL) or the refill after slide-offs
// (PHASE_SLIDE_FALL), from the events of the last part applied.
std::vector<uint16_t> moves_dropped(rules_phase phase);

// Empty when the game's board, score, words, castle, stage, bars and
// shields held agree with the rules state; else what differs first.
std::string moves_in_step(void);
