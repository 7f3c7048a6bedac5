// The word finder on random full boards with the shipped word list: letters
// drawn by the game's frequency table, one in twelve blocks with a bonus.
// Target: under 2 ms per board. The counter "words" is the average number of
// words found on a board.
//
// The boards are the game record's grid with bare blocks (a letter movie
// whose char_code is all the rules read), so no archive is needed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vell_dict.h"
#include "vell_finder.h"
#include "vell_select.h"
#include "vell_state.h"

namespace {

struct Node {
    bool terminal = false;
    std::map<char, Node> kids;
};

void encode(const std::map<char, Node> &list, std::vector<uint8_t> &out)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        uint8_t b = uint8_t(it->first - 'a');
        if (std::next(it) != list.end()) b |= DICT_SIBLING;
        if (!it->second.kids.empty()) b |= DICT_CHILD;
        if (it->second.terminal) b |= DICT_TERMINAL;
        out.push_back(b);
        encode(it->second.kids, out);
    }
}

Dictionary *shipped_dictionary(void)
{
    static Dictionary *dict = nullptr;
    if (dict) return dict;
    std::string source = __FILE__;
    source = source.substr(0, source.rfind('/') + 1) + "../data/words/words.txt";
    std::ifstream in(source);
    Node roots[26];
    size_t n = 0;
    for (std::string w; std::getline(in, w);) {
        if (w.empty()) continue;
        Node *node = &roots[w[0] - 'a'];
        for (size_t i = 1; i < w.size(); i++) node = &node->kids[w[i]];
        node->terminal = true;
        n++;
    }
    if (!n) {
        std::fprintf(stderr, "finder: no words in %s\n", source.c_str());
        return nullptr;
    }
    std::vector<uint8_t> nodes;
    for (int i = 0; i < 26; i++) {
        uint8_t b = uint8_t(i);
        if (!roots[i].kids.empty()) b |= DICT_CHILD;
        if (roots[i].terminal) b |= DICT_TERMINAL;
        nodes.push_back(b);
        encode(roots[i].kids, nodes);
    }
    std::vector<uint8_t> file = {0, 0, 0, 1, uint8_t(nodes.size() >> 24), uint8_t(nodes.size() >> 16),
                                 uint8_t(nodes.size() >> 8), uint8_t(nodes.size())};
    file.insert(file.end(), nodes.begin(), nodes.end());
    char error[160];
    if (!dict_parse(file.data(), file.size(), &dict, error, sizeof error)) std::fprintf(stderr, "finder: %s\n", error);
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
            letters[i].char_code = letter_for_value(next() % 144);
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
