// The dictionary from the game's archive, and the score bound of a word.
#include "scored_words.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "rules.h"
#include "rules_dict.h"
#include "zeb_wad.h"

namespace {

// The entry's name inside the archive, used both to find the entry and in the error text.
constexpr const char *WORD_LIST = "words/wordlist.dat";

} // namespace

RulesDict *words_load(const char *wad_path, std::string *error)
{
    zeb_wad *wad = wad_open(wad_path);
    if (!wad) {
        *error = std::string("cannot open the archive ") + wad_path;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    zeb_wad_entry *entry = wad_find(wad, WORD_LIST);
    // A short read clears entry, so a truncated word list takes the same error path as a missing
    // one.
    if (entry) {
        bytes.resize(entry->size);
        if (std::fread(bytes.data(), 1, bytes.size(), entry->file) != bytes.size()) entry = nullptr;
    }
    // The archive is released before the result is checked, so no later return has to release it.
    wad_close(wad);
    wad_free(wad);
    if (!entry) {
        *error = std::string(wad_path) + " has no readable " + WORD_LIST;
        return nullptr;
    }
    // Heap-allocated so that it can be handed out; it belongs to the caller until words_free, and
    // is deleted here if parsing fails.
    auto *dict = new RulesDict;
    char reason[160] = "";
    if (!rules_dict_parse(bytes.data(), bytes.size(), *dict, reason, sizeof reason)) {
        *error = std::string("malformed word list in ") + wad_path + ": " + reason;
        delete dict;
        return nullptr;
    }
    return dict;
}

void words_free(RulesDict *dict)
{
    delete dict;
}

int words_known(const RulesDict *dict, const char *word, size_t length)
{
    if (!dict || !rules_dict_has(*dict, word, length)) return 0;
    // The block-list is checked only for words the dictionary has, and it needs a NUL-terminated
    // copy of the word.
    return !rules_word_blocked(std::string(word, length).c_str());
}

uint64_t words_score_bound(const char *word, size_t length)
{
    return rules_word_bound(word, length);
}

bool words_load_rules(const char *wad_path, RulesDict *out, std::string *error)
{
    RulesDict *dict = words_load(wad_path, error);
    if (!dict) return false;
    *out = std::move(*dict);
    words_free(dict);
    return true;
}
