// vell-words ARCHIVE WORD...
//
// Looks words up in the archive's word list ("words/wordlist.dat") the way
// the game does and prints one line per word: the word, a space, then "word"
// (in the dictionary and not blocked), "blocked" (on the block-list) or "no".
#include "vell_dict.h"
#include "zeb_wad.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vell-words ARCHIVE WORD...\n");
        return 2;
    }
    zeb_wad *wad = wad_open(argv[1]);
    if (!wad) {
        fprintf(stderr, "vell-words: cannot open archive %s\n", argv[1]);
        return 1;
    }
    zeb_wad_entry *entry = wad_find(wad, "words/wordlist.dat");
    SDL_RWops *stream = entry ? wad_stream(entry) : nullptr;
    if (!stream) {
        fprintf(stderr, "vell-words: %s has no words/wordlist.dat\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (int got; (got = SDL_RWread(stream, chunk, 1, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    SDL_RWclose(stream);
    wad_close(wad);
    wad_free(wad);

    Dictionary *dict = nullptr;
    char error[160];
    if (!dict_parse(bytes.data(), bytes.size(), &dict, error, sizeof error)) {
        fprintf(stderr, "vell-words: malformed word list in %s: %s\n", argv[1], error);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const char *word = argv[i];
        const char *verdict = "no";
        if (word_is_blocked(word))
            verdict = "blocked";
        else if (dict_lookup(dict, word, strlen(word), nullptr))
            verdict = "word";
        printf("%s %s\n", word, verdict);
    }
    dict_free(dict);
    return 0;
}
