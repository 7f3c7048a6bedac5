// scored_words: what vell-scored knows of the game's words: the rules core's
// dictionary (rules_dict), read from the game's archive as the game reads it,
// its block-list, and the highest score a selection spelling a word could
// earn (the core's bound). No rule is restated here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RulesDict;

// The dictionary of the archive's "words/wordlist.dat"; none with a one-line
// reason in error when the archive or its word list cannot be read.
RulesDict *words_load(const char *wad_path, std::string *error);
void words_free(RulesDict *dict);

// The same, into a dictionary the caller holds; false with a reason in error.
bool words_load_rules(const char *wad_path, RulesDict *out, std::string *error);

// 1 when the word (lower-case letters) is in the dictionary and not on the
// block-list. The dictionary is only read, so threads may share it.
int words_known(const RulesDict *dict, const char *word, size_t length);

// The highest score any selection spelling word (lower-case letters) could
// earn: the rules core's own bound (rules_word_bound).
uint64_t words_score_bound(const char *word, size_t length);
