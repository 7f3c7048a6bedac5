// The dictionary from the game's archive, and the score bound of a word.
#include "scored_words.h"

#include <cstdio>
#include <vector>

#include "rules.h"
#include "rules_dict.h"
#include "vell_dict.h"
#include "zeb_wad.h"

namespace {

constexpr const char *WORD_LIST = "words/wordlist.dat";

// The word list's bytes from the archive.
bool list_bytes(const char *wad_path, std::vector<uint8_t> &bytes, std::string *error)
{
    zeb_wad *wad = wad_open(wad_path);
    if (!wad) {
        *error = std::string("cannot open the archive ") + wad_path;
        return false;
    }
    zeb_wad_entry *entry = wad_find(wad, WORD_LIST);
    if (entry) {
        bytes.resize(entry->size);
        if (std::fread(bytes.data(), 1, bytes.size(), entry->file) != bytes.size()) entry = nullptr;
    }
    wad_close(wad);
    wad_free(wad);
    if (!entry) {
        *error = std::string(wad_path) + " has no readable " + WORD_LIST;
        return false;
    }
    return true;
}

} // namespace

bool words_load_rules(const char *wad_path, RulesDict *out, std::string *error)
{
    std::vector<uint8_t> bytes;
    if (!list_bytes(wad_path, bytes, error)) return false;
    char reason[160];
    if (!rules_dict_parse(bytes.data(), bytes.size(), *out, reason, sizeof reason)) {
        *error = std::string("malformed word list in ") + wad_path + ": " + reason;
        return false;
    }
    return true;
}

Dictionary *words_load(const char *wad_path, std::string *error)
{
    std::vector<uint8_t> bytes;
    if (!list_bytes(wad_path, bytes, error)) return nullptr;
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
    return dict_lookup(dict, text.c_str(), length, nullptr) && !rules_word_blocked(text.c_str());
}

uint64_t words_score_bound(const char *word, size_t length)
{
    return rules_word_bound(word, length);
}
