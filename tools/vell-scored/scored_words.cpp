// The dictionary from the game's archive, and the score bound of a word.
#include "scored_words.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "vell_dict.h"
#include "vell_score.h"
#include "zeb_wad.h"

namespace {

constexpr const char *WORD_LIST = "words/wordlist.dat";
constexpr uint64_t LETTER_FACTOR = 15;

// What the bonus blocks of one selection can be: counts of each kind.
struct BonusCounts {
    unsigned letter3, letter2, add100, add50, word2, word3;
};

uint64_t score_with(const std::vector<uint64_t> &points, const BonusCounts &b, uint64_t line,
                    uint64_t length_factor)
{
    uint64_t letters = 0;
    for (size_t i = 0; i < points.size(); i++) {
        uint64_t mult = i < b.letter3 ? 3 : i < size_t(b.letter3) + b.letter2 ? 2 : 1;
        letters += points[i] * mult;
    }
    uint64_t word_mult = 1;
    for (unsigned i = 0; i < b.word2; i++) word_mult *= 2;
    for (unsigned i = 0; i < b.word3; i++) word_mult *= 3;
    return word_mult * (letters + 100u * b.add100 + 50u * b.add50) * line * length_factor;
}

// Tries every count of each kind up to its cap with at most `left` blocks.
void walk(const std::vector<uint64_t> &points, const unsigned caps[6], unsigned kind, unsigned left,
          unsigned c[6], uint64_t line, uint64_t length_factor, uint64_t *best)
{
    if (kind == 6) {
        BonusCounts b{c[0], c[1], c[2], c[3], c[4], c[5]};
        *best = std::max(*best, score_with(points, b, line, length_factor));
        return;
    }
    for (c[kind] = 0; c[kind] <= std::min(caps[kind], left); c[kind]++)
        walk(points, caps, kind + 1, left - c[kind], c, line, length_factor, best);
}

uint64_t best_over(const std::vector<uint64_t> &points, const unsigned caps[6], unsigned total,
                   uint64_t line, uint64_t length_factor)
{
    uint64_t best = 0;
    unsigned c[6];
    walk(points, caps, 0, total, c, line, length_factor, &best);
    return best;
}

} // namespace

Dictionary *words_load(const char *wad_path, std::string *error)
{
    zeb_wad *wad = wad_open(wad_path);
    if (!wad) {
        *error = std::string("cannot open the archive ") + wad_path;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    zeb_wad_entry *entry = wad_find(wad, WORD_LIST);
    if (entry) {
        bytes.resize(entry->size);
        if (std::fread(bytes.data(), 1, bytes.size(), entry->file) != bytes.size()) entry = nullptr;
    }
    wad_close(wad);
    wad_free(wad);
    if (!entry) {
        *error = std::string(wad_path) + " has no readable " + WORD_LIST;
        return nullptr;
    }
    Dictionary *dict = nullptr;
    char reason[160];
    if (!dict_parse(bytes.data(), bytes.size(), &dict, reason, sizeof reason)) {
        *error = std::string("malformed word list in ") + wad_path + ": " + reason;
        return nullptr;
    }
    return dict;
}

int words_known(Dictionary *dict, const char *word, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (word[i] < 'a' || word[i] > 'z') return 0;
    std::string text(word, length);
    return dict_lookup(dict, text.c_str(), length, nullptr) && !word_is_blocked(text.c_str());
}

uint64_t words_score_bound(const char *word, size_t length)
{
    std::vector<uint64_t> points;
    for (size_t i = 0; i < length; i++) {
        if (word[i] < 'a' || word[i] > 'z') return 0;
        points.push_back(letter_points(unsigned(word[i] - 'a')) * LETTER_FACTOR);
    }
    std::sort(points.begin(), points.end(), std::greater<>());
    uint64_t line = length >= 5 ? 2 : 1;
    uint64_t lf = length_factor(unsigned(length));
    unsigned blocks = unsigned(length);
    // Up to 8 bonus blocks of any kinds. On the same block 3x letter earns
    // more than 2x letter, +100 more than +50 and 3x word more than 2x word,
    // so the weaker kinds never make the highest score.
    const unsigned any[6] = {8, 0, 8, 0, 0, 8};
    uint64_t best = best_over(points, any, std::min(blocks, WORDS_BONUS_BLOCKS), line, lf);
    // What remains of the centre special's corner bonuses.
    const unsigned corners[6] = {WORDS_CORNER_EACH, WORDS_CORNER_EACH, WORDS_CORNER_EACH, 0, 0,
                                 WORDS_CORNER_EACH};
    best = std::max(best, best_over(points, corners, std::min(blocks, 4 * WORDS_CORNER_EACH), line, lf));
    return best;
}
