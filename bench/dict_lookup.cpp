// Dictionary lookups over the shipped word list: a mix of words and
// non-words as the selection produces them while the player clicks.
#include "vell_dict.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>


namespace {

// Encodes a plain list into the word list file: 26 trees, children in
// alphabetical order, depth-first.
struct Node {
    bool terminal = false;
    std::vector<char> letters;  // kids[i] follows letters[i]
    std::vector<Node> kids;
};

Node &node_kid(Node &n, char c)
{
    for (size_t i = 0; i < n.letters.size(); ++i)
        if (n.letters[i] == c) return n.kids[i];
    n.letters.push_back(c);
    n.kids.emplace_back();
    return n.kids.back();
}

void encode(const Node &n, uint8_t code, bool sibling, std::vector<uint8_t> &out)
{
    out.push_back(uint8_t(code | (sibling ? 0x20 : 0) | (n.kids.empty() ? 0 : 0x40) |
                          (n.terminal ? 0x80 : 0)));
    for (size_t i = 0; i < n.kids.size(); ++i)
        encode(n.kids[i], uint8_t(n.letters[i] - 'a'), i + 1 < n.kids.size(), out);
}

struct Fixture {
    Dictionary *dict = nullptr;
    std::vector<std::string> probes;

    Fixture()
    {
        // The list sits in the source tree next to this file's folder.
        std::string source = __FILE__;
        source = source.substr(0, source.rfind('/') + 1) + "../data/words/words.txt";
        std::ifstream in(source);
        std::vector<std::string> words;
        for (std::string w; std::getline(in, w);)
            if (!w.empty()) words.push_back(w);
        if (words.empty()) {
            fprintf(stderr, "dict_lookup: no words in %s\n", source.c_str());
            return;
        }
        Node roots[26];
        for (const std::string &w : words) {  // the list is sorted, so kids are too
            Node *n = &roots[w[0] - 'a'];
            for (size_t i = 1; i < w.size(); ++i) n = &node_kid(*n, w[i]);
            n->terminal = true;
        }
        std::vector<uint8_t> nodes;
        for (int i = 0; i < 26; ++i) encode(roots[i], uint8_t(i), false, nodes);
        std::vector<uint8_t> file = {0, 0, 0, 1};
        uint32_t n = uint32_t(nodes.size());
        for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(n >> s));
        file.insert(file.end(), nodes.begin(), nodes.end());
        char error[160];
        if (!dict_parse(file.data(), file.size(), &dict, error, sizeof error)) {
            fprintf(stderr, "dict_lookup: %s\n", error);
            return;
        }
        // Half real words, half near misses (a letter swapped or changed), as
        // a player's selections mostly are; lengths follow the list.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
        for (int i = 0; i < 4096; ++i) {
            std::string w = words[next() % words.size()];
            if (i & 1) {
                size_t at = next() % w.size();
                w[at] = char('a' + next() % 26);
                if (w.size() > 3) std::swap(w[0], w[w.size() - 1]);
            }
            probes.push_back(w);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_DictLookupMix(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.dict) {
        state.SkipWithError("no dictionary");
        return;
    }
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string &w = f.probes[i++ & 4095];
        found += dict_lookup(f.dict, w.data(), w.size(), nullptr) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_DictLookupMix);

void BM_DictLookupWildcard(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.dict) {
        state.SkipWithError("no dictionary");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        std::string w = f.probes[i++ & 4095];
        w[w.size() / 2] = '.';
        benchmark::DoNotOptimize(dict_lookup(f.dict, w.data(), w.size(), nullptr));
    }
}
BENCHMARK(BM_DictLookupWildcard);

}  // namespace
