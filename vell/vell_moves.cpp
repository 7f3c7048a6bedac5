// vell_moves: the rules state of the game in progress and the moves applied to it.
#include "vell_moves.h"

#include <cstdio>

#include "vell_bridge.h"
#include "vell_dict.h"
#include "vell_record.h"
#include "vell_replay_moves.h"
#include "vell_state.h"
#include "vell_store_save.h"

namespace {

RulesState held = {};
RulesResult last;

// The counter as the record and the rules read it.
uint32_t shown_now(void)
{
    return game.shown_score == game.score ? RULES_SHOWN_CAUGHT_UP : game.shown_score;
}

// The counter's value a move of kind (or a part of it) carries: the
// display's, or in a replay the record's own, which the game's animations
// in a window need not meet to the step. recorded: the record's move.
uint32_t shown_for(const RulesMove *recorded, rules_move_kind kind, uint32_t RulesMove::*value)
{
    if (recorded && recorded->kind == kind) return recorded->*value;
    return shown_now();
}

// The kind of the move waiting in parts.
rules_move_kind settling_kind(void)
{
    return held.settling == MOVE_SETTLED && replay_last() ? replay_last()->kind : rules_move_kind(held.settling);
}

bool apply(const RulesMove &m)
{
    RulesState next;
    RulesResult r;
    rules_apply(held, &vell_rules_dict, m, RulesParams{}, next, r);
    if (!r.ok) return false;
    held = next;
    last = std::move(r);
    return true;
}

}  // namespace

const RulesState &moves_new_game(uint32_t seed, bool action, bool reversed)
{
    held = rules_new_game(seed, action);
    held.reversed = reversed;
    last = RulesResult{};
    return held;
}

void moves_resume(const SavedGame *saved, uint32_t rng)
{
    // The board, score and words as the game set them up from the saved
    // game; the bars it held form again and nothing else is pending.
    held = bridge_state();
    held.shown = held.score;
    held.bars_formed = held.bars_forming = 0;
    held.bars_pending = saved->words[SAVE_W_BARS];
    held.key_held = saved->words[SAVE_W_KEY] != 0;
    held.scrambler_held = saved->words[SAVE_W_SCRAMBLER] != 0;
    held.key_pending = held.scrambler_pending = 0;
    held.bonus_pending = held.slidey_pending = 0;
    held.rng = rng;
    RulesMove m = {};
    m.kind = MOVE_RESUME;
    last = RulesResult{};
    apply(m);
}

const RulesState &moves_state(void)
{
    return held;
}

RulesMove moves_now(rules_move_kind kind)
{
    RulesMove m = {};
    m.kind = kind;
    m.shown = m.shown_open = shown_for(replay_next(), kind, &RulesMove::shown);
    return m;
}

bool moves_apply(const RulesMove &m)
{
    // The board took input again this frame, before the update that
    // completes the last move came round.
    moves_open();
    if (!apply(m)) return false;
    record_move(m);
    return true;
}

bool moves_word(const uint8_t *cells, unsigned count)
{
    RulesMove m = {};
    m.kind = MOVE_WORD;
    for (unsigned i = 0; i < count && i < RULES_PATH_MAX; i++) m.cells[m.count++] = cells[i];
    m.shown = shown_for(replay_next(), MOVE_WORD, &RulesMove::shown);
    m.shown_after = m.shown_open = RULES_SHOWN_LATER;
    return moves_apply(m);
}

bool moves_timeout(void)
{
    RulesMove m = {};
    m.kind = MOVE_TIMEOUT;
    m.shown = shown_for(replay_next(), MOVE_TIMEOUT, &RulesMove::shown);
    m.shown_after = m.shown_open = RULES_SHOWN_LATER;
    return moves_apply(m);
}

namespace {

// The counter when the falls of the move waiting began.
uint32_t fall_shown = RULES_SHOWN_CAUGHT_UP;

bool falls_running(void)
{
    return held.settling == MOVE_WORD || held.settling == MOVE_TIMEOUT;
}

}  // namespace

void moves_falling(void)
{
    if (!falls_running()) return;
    fall_shown = shown_for(replay_last(), settling_kind(), &RulesMove::shown_fall);
    record_falling(fall_shown);
}

bool moves_settled(void)
{
    if (!falls_running()) return false;
    RulesMove m = {};
    m.kind = MOVE_SETTLED;
    m.shown_fall = fall_shown;
    m.shown_after = shown_for(replay_last(), settling_kind(), &RulesMove::shown_after);
    m.shown_open = RULES_SHOWN_LATER;
    fall_shown = RULES_SHOWN_CAUGHT_UP;
    if (!apply(m)) return false;
    record_settled(m.shown_after);
    return true;
}

bool moves_open(void)
{
    RulesMove m = {};
    m.kind = MOVE_SETTLED;
    m.shown_open = held.settling == MOVE_SETTLED ? shown_for(replay_last(), settling_kind(), &RulesMove::shown_open)
                                                 : shown_now();
    record_board_open(m.shown_open);
    return held.settling == MOVE_SETTLED && apply(m);
}

bool moves_counter(uint32_t shown)
{
    // A replay's counter goes no further than the record's next move had it.
    const RulesMove *next = replay_next();
    if (next && next->shown != RULES_SHOWN_CAUGHT_UP && next->shown < shown) shown = next->shown;
    if (shown <= held.shown) return false;
    RulesResult r;
    rules_counter_idle(held, shown, RulesParams{}, r);
    if (!r.ok) return false;
    last = std::move(r);
    return true;
}

const std::vector<RulesEvent> &moves_events(void)
{
    return last.events;
}

std::vector<uint16_t> moves_dropped(rules_phase phase)
{
    std::vector<uint16_t> codes;
    bool in = false;
    for (const RulesEvent &e : last.events) {
        if (e.kind == EV_PHASE) in = e.value == phase;
        else if (in && e.kind == EV_DROPPED) codes.push_back(e.code);
    }
    return codes;
}

std::string moves_in_step(void)
{
    RulesState g = bridge_state();
    char text[160];
    for (unsigned i = 0; i < RULES_CELLS; i++)
        if (g.blocks[i] != held.blocks[i]) {
            std::snprintf(text, sizeof text, "cell %u,%u: the board %04x, the rules %04x", i / RULES_ROWS,
                          i % RULES_ROWS, unsigned(g.blocks[i]), unsigned(held.blocks[i]));
            return text;
        }
    struct Field {
        const char *name;
        uint32_t board, rules;
    };
    bool same_counter = g.shown == held.shown;
    const Field fields[] = {
        {"score", g.score, held.score},
        {"words", g.words, held.words},
        // The castle and stage follow the counter, which the rules follow
        // while the board is open and nothing pauses the game; a castle
        // completed shows its last stage until its scroll is closed.
        {"castle", g.castle, same_counter ? held.castle : g.castle},
        {"stage", g.stage, same_counter && game.pause != PAUSE_CASTLE_COMPLETE ? held.stage : g.stage},
        {"bars", rules_bars_counted(g), rules_bars_counted(held)},
        {"key", g.key_held, held.key_held},
        {"scrambler", g.scrambler_held, held.scrambler_held},
        {"centre", g.centre_used, held.centre_used},
    };
    for (const Field &f : fields)
        if (f.board != f.rules) {
            std::snprintf(text, sizeof text, "%s: the game %u, the rules %u", f.name, f.board, f.rules);
            return text;
        }
    return {};
}
