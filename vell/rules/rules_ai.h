// rules_ai: players that choose moves through the rules.
//
// best: the greedy player, the highest-scoring word on the board (none when
// the board has no word).
// steady: a player that lasts. Before each word it spends a held key on a
// formed bar; it plays a held scrambler when the board offers only poor
// words. It weighs the best few words, and every word that uses a slidey
// block or a shield, by applying each to the state and looking at the
// result: bars added and game over weigh most, then slidey blocks made (a
// weak word), slidey blocks left near their slide, shields earned, the
// points, and the best word the next board offers.
#pragma once

#include <vector>

#include "rules.h"
#include "rules_finder.h"

struct RulesAi {
    RulesFinder finder;
    RulesFinder look;                   // the lookahead's own scratch
    std::vector<RulesFound> found;
    std::vector<RulesFound> next_found;
    RulesResult result;
};

// The greedy choice; false when the board has no word.
bool rules_ai_best(const RulesState &s, const RulesDict &d, RulesAi &ai, RulesMove &out);
// The steady choice (a word, the key or the scrambler); false when there is
// no move at all.
bool rules_ai_steady(const RulesState &s, const RulesDict &d, const RulesParams &p, RulesAi &ai, RulesMove &out);
// 1 when the found word would be weak if played now (the weak-word rule over
// the played words' scores, at the current castle).
bool rules_ai_weak(const RulesState &s, uint32_t score);
