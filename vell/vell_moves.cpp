// vell_moves: the player's moves, applied by the rules core.
#include "vell_moves.h"

#include "vell_bridge.h"
#include "vell_dict.h"
#include "vell_state.h"

RulesMove moves_now(rules_move_kind kind)
{
    RulesMove m = {};
    m.kind = kind;
    m.shown = m.shown_open = game.shown_score;
    return m;
}

bool moves_apply(const RulesMove &m, RulesState &next, RulesResult &r)
{
    RulesState s = bridge_state();
    s.rng = game.rules_rng;
    rules_apply(s, &vell_rules_dict, m, RulesParams{}, next, r);
    if (!r.ok) return false;
    game.rules_rng = next.rng;
    return true;
}
