// scored_words: what vell-scored knows of the game's words: the dictionary,
// read from the game's archive as the game reads it, and the highest score a
// selection spelling a word could earn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Dictionary;

// The dictionary of the archive's "words/wordlist.dat"; none with a one-line
// reason in error when the archive or its word list cannot be read.
Dictionary *words_load(const char *wad_path, std::string *error);

// 1 when the word (lower-case letters) is in the dictionary and not on the
// block-list. The dictionary is only read, so threads may share it.
int words_known(Dictionary *dict, const char *word, size_t length);

// Bonus blocks on the board at once: bonuses are placed only while fewer
// than 8 carry one; the centre special deals 16 (4 each of 3x word, +100,
// 2x letter and 3x letter into the corner rings) after stripping the board.
constexpr unsigned WORDS_BONUS_BLOCKS = 8;
constexpr unsigned WORDS_CORNER_EACH = 4;

// The highest score any selection spelling word (lower-case letters) could
// earn: every character its own block worth its letter's points (a Q block,
// "qu", is worth less than q and u apart, a wildcard block nothing), at most
// 8 bonus blocks of any kinds, or a part of the centre special's 16, put
// where they count most, a straight line when the word has 5 or more
// characters, and the length factor. 0 for text that is not lower-case
// letters.
uint64_t words_score_bound(const char *word, size_t length);
