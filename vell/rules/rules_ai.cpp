// Players that choose moves through the rules.
#include "rules_ai.h"

#include <cstring>

namespace {

constexpr size_t STEADY_TOP = 16;  // best words weighed besides the special ones

// The counter fields keep their RULES_SHOWN_CAUGHT_UP defaults, so each word is applied as if the
// counter had caught up with the score.
RulesMove word_move(const RulesFound &f)
{
    RulesMove m = {};
    m.kind = MOVE_WORD;
    m.count = f.count;
    std::memcpy(m.cells, f.cells, f.count);
    return m;
}

unsigned slidey_at(const RulesState &s, uint16_t bit)
{
    unsigned n = 0;
    for (uint16_t code : s.blocks)
        if (code & bit) n++;
    return n;
}

bool uses_special(const RulesState &s, const RulesFound &f)
{
    for (unsigned i = 0; i < f.count; i++)
        if (s.blocks[f.cells[i]] & (CODE_SLIDES | CODE_KEY | CODE_SCRAMBLER)) return true;
    return false;
}

double weigh(const RulesState &before, const RulesState &after, const RulesResult &r, const RulesDict &d,
             RulesAi &ai)
{
    double v = double(after.score - before.score);
    if (after.game_over) v -= 1e9;
    v -= 50000.0 * double(rules_bars_counted(after) - rules_bars_counted(before));
    unsigned made = 0;
    for (const RulesEvent &e : r.events)
        if (e.kind == EV_SLIDEY_NEW) made++;
    v -= 4000.0 * made;
    // Stage 3 weighs most, as those blocks are the next to slide off.
    v -= 6000.0 * slidey_at(after, CODE_SLIDE3) + 1500.0 * slidey_at(after, CODE_SLIDE2) +
         300.0 * slidey_at(after, CODE_SLIDE1);
    if (after.key_held && !before.key_held) v += 3000;
    if (after.scrambler_held && !before.scrambler_held) v += 1500;
    // The lookahead uses its own finder and list, so ai.finder and ai.found, which rules_ai_steady
    // is looping over, stay intact.
    rules_find(after, d, ai.look, ai.next_found);
    // A next board with no word costs 20000; otherwise half the score of the first word found
    // there counts.
    if (ai.next_found.empty()) v -= 20000;
    else v += 0.5 * double(ai.next_found[0].score);
    return v;
}

}  // namespace

bool rules_ai_weak(const RulesState &s, uint32_t score)
{
    RulesState t = s;
    // Records the score as the newest word in the 26-slot ring, e.g. with 30 words played it goes
    // to slot 30 % 26 = 4.
    t.recent[t.words % (RULES_WEAK_WINDOW + 1)] = score;
    t.words++;
    return rules_word_is_weak(t);
}

bool rules_ai_best(const RulesState &s, const RulesDict &d, RulesAi &ai, RulesMove &out)
{
    if (!rules_find(s, d, ai.finder, ai.found)) return false;
    out = word_move(ai.found[0]);
    return true;
}

bool rules_ai_steady(const RulesState &s, const RulesDict &d, const RulesParams &p, RulesAi &ai, RulesMove &out)
{
    out = RulesMove{};
    // The key goes first, but only when a bar is formed and none is still forming.
    if (s.key_held && s.bars_formed > 0 && !s.bars_forming) {
        out.kind = MOVE_KEY;
        return true;
    }
    size_t n = rules_find(s, d, ai.finder, ai.found);
    if (s.scrambler_held) {
        uint32_t best = n ? ai.found[0].score : 0;
        // Poor means fewer than 8 words found, or, after 10 words, a best word that would be weak.
        bool poor = n < 8 || (s.words > 10 && rules_ai_weak(s, best));
        if (poor) {
            out.kind = MOVE_SCRAMBLER;
            return true;
        }
    }
    if (n == 0) return false;
    double best_value = 0;
    bool have = false;
    RulesState next;
    for (size_t i = 0; i < n; i++) {
        const RulesFound &f = ai.found[i];
        // Past the first 16 found, only words using a slidey block or a shield are weighed.
        if (i >= STEADY_TOP && !uses_special(s, f)) continue;
        RulesMove m = word_move(f);
        rules_apply(s, &d, m, p, next, ai.result);
        if (!ai.result.ok) continue;
        double v = weigh(s, next, ai.result, d, ai);
        // Ties keep the earlier word, as only a strictly higher value replaces it.
        if (!have || v > best_value) {
            best_value = v;
            out = m;
            have = true;
        }
    }
    return have;
}
