// The rules core alone, with the shipped word list (read from this build's
// data.wad): applying a move, the word finder on full boards, the greedy
// player's games, and the replay of a 300-move record.
// Targets: a move under 20 us, the finder at most 0.25 ms a board, at least
// 2,000 words/s for the greedy player, a 300-move replay under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "rules.h"
#include "rules_ai.h"
#include "rules_finder.h"
#include "rules_record.h"
#include "vell_bridge.h"

#ifndef VELL_BENCH_WAD
#define VELL_BENCH_WAD "data.wad"
#endif

namespace {

const RulesDict &dict(void)
{
    static RulesDict d;
    static bool loaded = bridge_dict_from_wad(VELL_BENCH_WAD, d);
    (void)loaded;
    return d;
}

// States met in greedy games from several seeds, each with the move played.
struct Positions {
    std::vector<RulesState> states;
    std::vector<RulesMove> moves;
    Positions()
    {
        RulesAi ai;
        RulesParams p;
        RulesResult r;
        for (uint32_t seed = 1; states.size() < 256 && seed < 100; seed++) {
            RulesState s = rules_new_game(seed, false), next;
            RulesMove m;
            while (!s.game_over && states.size() < 256 && rules_ai_best(s, dict(), ai, m)) {
                rules_apply(s, &dict(), m, p, next, r);
                if (!r.ok) break;
                states.push_back(s);
                moves.push_back(m);
                s = next;
            }
        }
    }
};

const Positions &positions(void)
{
    static Positions p;
    return p;
}

void BM_RulesApplyWord(benchmark::State &state)
{
    const Positions &pos = positions();
    RulesParams p;
    RulesResult r;
    r.events.reserve(512);
    RulesState out;
    size_t i = 0;
    for (auto _ : state) {
        rules_apply(pos.states[i], &dict(), pos.moves[i], p, out, r);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % pos.states.size();
    }
}
BENCHMARK(BM_RulesApplyWord);

void BM_RulesFinder(benchmark::State &state)
{
    const Positions &pos = positions();
    RulesFinder f;
    std::vector<RulesFound> found;
    size_t i = 0, words = 0, boards = 0;
    for (auto _ : state) {
        words += rules_find(pos.states[i], dict(), f, found);
        boards++;
        i = (i + 1) % pos.states.size();
    }
    state.counters["words"] = double(words) / double(boards ? boards : 1);
}
BENCHMARK(BM_RulesFinder)->Unit(benchmark::kMicrosecond);

// The boards of the finder benchmark of the game (bench/finder.cpp): letters
// by the frequency table, one block in twelve with a bonus, same generator.
void BM_RulesFinderRandomBoards(benchmark::State &state)
{
    static std::vector<RulesState> boards = [] {
        std::vector<RulesState> out(64);
        uint32_t seed = 2024;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
        for (RulesState &s : out) {
            s = RulesState{};
            for (uint16_t &code : s.blocks) {
                code = uint16_t(rules_letter_for_value(next() % 144) + 1);
                if (next() % 12 == 0) code |= rules_bonus_kinds[next() % RULES_BONUS_KINDS].code_bit;
            }
        }
        return out;
    }();
    RulesFinder f;
    std::vector<RulesFound> found;
    size_t i = 0, words = 0, runs = 0;
    for (auto _ : state) {
        RulesState &s = boards[i++ % boards.size()];
        s.reversed = uint8_t(state.range(0));
        words += rules_find(s, dict(), f, found);
        runs++;
    }
    state.counters["words"] = double(words) / double(runs ? runs : 1);
}
BENCHMARK(BM_RulesFinderRandomBoards)->Arg(0)->Arg(1)->ArgName("reversed")->Unit(benchmark::kMicrosecond);

void BM_RulesAutoplayBest(benchmark::State &state)
{
    RulesAi ai;
    RulesParams p;
    RulesResult r;
    uint32_t seed = 1;
    RulesState s = rules_new_game(seed, false), next;
    size_t words = 0;
    for (auto _ : state) {
        RulesMove m;
        if (s.game_over || !rules_ai_best(s, dict(), ai, m)) {
            s = rules_new_game(++seed, false);
            continue;
        }
        rules_apply(s, &dict(), m, p, next, r);
        s = next;
        words++;
    }
    state.counters["words/s"] = benchmark::Counter(double(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RulesAutoplayBest)->Unit(benchmark::kMicrosecond);

// A record of 300 moves by the steady player (which lasts that long).
RulesRecord long_record(void)
{
    RulesRecord rec;
    rec.seed = 3;
    RulesAi ai;
    RulesParams p;
    RulesResult r;
    RulesState s = rules_new_game(rec.seed, false), next;
    RulesMove m;
    while (rec.moves.size() < 300 && !s.game_over && rules_ai_steady(s, dict(), p, ai, m)) {
        rules_apply(s, &dict(), m, p, next, r);
        if (!r.ok) break;
        rec.moves.push_back(m);
        s = next;
    }
    return rec;
}

void BM_RulesReplay300(benchmark::State &state)
{
    static const RulesRecord rec = long_record();
    RulesParams p;
    RulesState s;
    for (auto _ : state) {
        size_t n = rules_replay(rec, &dict(), p, s);
        benchmark::DoNotOptimize(n);
    }
    state.counters["moves"] = double(rec.moves.size());
}
BENCHMARK(BM_RulesReplay300)->Unit(benchmark::kMillisecond);

}  // namespace
