// Fuzz target: a statistics file ("stats.cnf"), as read at start-up. Whatever
// it holds, reading stays within the file and what it accepts is sound: no
// more recent games than kept or than games, none above the best game, words
// of lower-case letters only.
#include "vell_store_stats.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/fuzz-stats-" + std::to_string(getpid()) + ".cnf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    GameStats s = {};
    int got = stats_read_file(path.c_str(), &s);
    std::remove(path.c_str());
    if (got != 0 && got != 1) std::abort();
    if (got == 1) {
        if (s.recent_count > STATS_RECENT || s.recent_count > s.games) std::abort();
        for (uint32_t i = 0; i < s.recent_count; i++)
            if (s.recent[i] > s.best_game) std::abort();
        for (const char *w : {s.best_word, s.longest}) {
            if (std::strlen(w) > STATS_WORD_MAX) std::abort();
            for (const char *c = w; *c; c++)
                if (*c < 'a' || *c > 'z') std::abort();
        }
    }
    return 0;
}
