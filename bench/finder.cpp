// The word finder on random full boards with the shipped word list: letters
// drawn by the game's frequency table, one in twelve blocks with a bonus.
// Target: under 2 ms per board. The counter "words" is the average number of
// words found on a board.
//
// The boards are the game record's grid with bare blocks (a letter movie
// whose char_code is all the rules read); only the word list comes from the
// archive.
#include <SDL_rwops.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "rules.h"
#include "vell_dict.h"
#include "vell_game.h"
#include "vell_finder.h"
#include "vell_select.h"
#include "vell_state.h"
#include "zeb_wad.h"

#ifndef VELL_BENCH_WAD
#define VELL_BENCH_WAD "data.wad"
#endif

namespace {

// The word list the game ships, from the archive this build makes.
Dictionary *shipped_dictionary(void)
{
    static Dictionary *dict = nullptr;
    if (dict) return dict;
    zeb_wad *wad = wad_open(VELL_BENCH_WAD);
    zeb_wad_entry *entry = wad ? wad_find(wad, VELL_WORD_LIST) : nullptr;
    SDL_RWops *stream = entry ? wad_stream(entry) : nullptr;
    if (stream) {
        dict = dict_load(stream);
        SDL_RWclose(stream);
    } else {
        std::fprintf(stderr, "finder: no %s in %s\n", VELL_WORD_LIST, VELL_BENCH_WAD);
    }
    if (wad) {
        wad_close(wad);
        wad_free(wad);
    }
    return dict;
}

constexpr unsigned BOARDS = 64;

struct Boards {
    std::vector<Block> blocks;  // BOARDS * 100
    std::vector<Movie> letters;
    std::vector<BonusKind> bonuses;

    Boards() : blocks(BOARDS * BOARD_CELLS), letters(BOARDS * BOARD_CELLS), bonuses(BOARDS * BOARD_CELLS)
    {
        uint32_t seed = 2024;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
        for (size_t i = 0; i < blocks.size(); i++) {
            letters[i] = Movie{};
            letters[i].char_code = rules_letter_for_value(next() % 144);
            blocks[i] = Block{};
            blocks[i].letter = &letters[i];
            if (next() % 12 == 0) {
                bonuses[i] = bonus_kinds[next() % BONUS_KINDS];
                blocks[i].bonus = &bonuses[i];
            }
        }
    }

    void deal(unsigned k)
    {
        for (unsigned i = 0; i < BOARD_CELLS; i++) game.grid[i] = &blocks[k * BOARD_CELLS + i];
    }
};

void BM_FinderFullBoard(benchmark::State &state)
{
    Dictionary *dict = shipped_dictionary();
    if (!dict) {
        state.SkipWithError("no word list");
        return;
    }
    static Boards boards;
    game.reversed_words = int(state.range(0));
    zeb_array found;
    array_init(&found);
    unsigned k = 0;
    double words = 0;
    for (auto _ : state) {
        boards.deal(k++ % BOARDS);
        words += finder_run(dict, &found);
    }
    for (Block *&b : game.grid) b = nullptr;
    game.reversed_words = 0;
    finder_free(&found);
    state.counters["words"] = words / double(state.iterations());
}
BENCHMARK(BM_FinderFullBoard)->Arg(0)->Arg(1)->ArgName("reversed")->Unit(benchmark::kMillisecond);

}  // namespace
