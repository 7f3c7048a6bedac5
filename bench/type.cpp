// The path search behind spelling by typing (rules_type_paths) on full
// boards: the game's random boards (rules_new_game) with 15-letter texts read
// along random paths of each board, the same with the first 14 blocks given
// (a letter typed onto a selection), and a board of one repeated letter,
// where the search stops at its step budget. Target: under 1 ms for 15
// letters, so a typed letter updates the selection within a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules.h"
#include "rules_type.h"

namespace {

constexpr unsigned BOARDS = 64;

struct Typed {
    RulesTypeBoard board;
    std::string text;
    uint8_t cells[RULES_PATH_MAX];
};

// A random self-avoiding walk of 15 characters on each board (Q blocks
// avoided so every text is 15 characters long).
std::vector<Typed> typed_boards(void)
{
    std::vector<Typed> out;
    uint32_t rng = 99;
    for (uint32_t seed = 1; out.size() < BOARDS; seed++) {
        RulesState s = rules_new_game(seed, false);
        Typed t = {rules_type_board(s), {}, {}};
        uint64_t used[2] = {0, 0};
        unsigned cell = unsigned(rules_rand_int(rng, 100));
        unsigned n = 0;
        while (n < 15) {
            if ((s.blocks[cell] & CODE_LETTER) == 17 || (used[cell >> 6] >> (cell & 63) & 1)) break;
            used[cell >> 6] |= uint64_t(1) << (cell & 63);
            t.cells[n++] = uint8_t(cell);
            t.text += char('a' + (s.blocks[cell] & CODE_LETTER) - 1);
            unsigned next = cell;
            for (unsigned tries = 0; tries < 16 && next == cell; tries++) {
                int c = int(cell / 10) + rules_rand_int(rng, 3) - 1, r = int(cell % 10) + rules_rand_int(rng, 3) - 1;
                unsigned k = unsigned(c) * 10 + unsigned(r);
                if (c >= 0 && c < 10 && r >= 0 && r < 10 && !(used[k >> 6] >> (k & 63) & 1)) next = k;
            }
            if (next == cell) break;
            cell = next;
        }
        if (n == 15) out.push_back(t);
    }
    return out;
}

void BM_TypeWhole(benchmark::State &state)
{
    static const std::vector<Typed> boards = typed_boards();
    std::vector<RulesTyped> out;
    size_t i = 0, paths = 0;
    for (auto _ : state) {
        const Typed &t = boards[i++ % boards.size()];
        paths += rules_type_paths(t.board, t.text, nullptr, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["paths"] = benchmark::Counter(double(paths), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypeWhole)->Unit(benchmark::kMicrosecond);

void BM_TypeOnSelection(benchmark::State &state)
{
    static const std::vector<Typed> boards = typed_boards();
    std::vector<RulesTyped> out;
    size_t i = 0;
    for (auto _ : state) {
        const Typed &t = boards[i++ % boards.size()];
        rules_type_paths(t.board, t.text, t.cells, 14, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TypeOnSelection)->Unit(benchmark::kMicrosecond);

void BM_TypeOneLetterBoard(benchmark::State &state)
{
    RulesTypeBoard b = {};
    for (uint16_t &code : b.blocks) code = 'e' - 'a' + 1;
    std::vector<RulesTyped> out;
    for (auto _ : state) {
        rules_type_paths(b, std::string(15, 'e'), nullptr, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TypeOneLetterBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
