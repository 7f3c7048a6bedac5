// rules_record: game records, the seed, the mode and the moves of a game,
// as a small text (docs/GAME-RECORDS.md); pure text in and out.
//
//   vell-record 1
//   seed 5
//   mode relaxed            (or action)
//   reversed 1              (optional: the reversed words mode was on)
//   word 00 01 12           (cells "cr": column then row, click order)
//   word 33 34 44 shown 950 after 1012 at 61250
//   key                     (the key spent on the last bar)
//   scrambler
//   timeout at 75000        (an action turn ran out)
//   resume                  (the game was saved and resumed)
//
// "shown N" and "after N" are the counter on display when the move was made
// and when its falls ended (a timeout's: the refill after its slide-offs),
// where it had not caught up with the score; "at
// MS" the game time of the move (kept in the action mode). Lines starting
// with '#' and blank lines are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules.h"

// The rules' version: a record replays the same game only through rules of
// the same version (raised whenever a rule changes what a move does).
constexpr unsigned RULES_VERSION = 2;

struct RulesRecord {
    uint32_t seed = 0;
    bool action = false;
    bool reversed = false;
    std::vector<RulesMove> moves;   // words, keys, scramblers, timeouts
};

std::string rules_record_write(const RulesRecord &rec);
// Reads a record; false with a reason (and its line number) in error.
bool rules_record_read(std::string_view text, RulesRecord &rec, std::string &error);

// Plays a record through the rules from its seed. Returns the number of
// moves applied; a refused move stops the replay there. words (when given)
// receives the accepted words in order.
size_t rules_replay(const RulesRecord &rec, const RulesDict *dict, const RulesParams &p, RulesState &out,
                    std::vector<std::string> *words = nullptr);
