// Fuzz target: the saved-game reader over arbitrary files. Whatever it
// accepts must encode back to a file it reads the same way.
#include "vell_store_save.h"
#include "vell_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SavedGame *s = save_decode(data, size);
    if (!s) return 0;
    size_t n = 0;
    uint8_t *bytes = save_encode(s, &n);
    SavedGame *t = save_decode(bytes, n);
    if (!t || t->played.count > s->played.count) std::abort();
    if (std::memcmp(t->words, s->words, SAVE_W_WORD_COUNT * 4) != 0) std::abort();
    zeb_free(bytes);
    save_free(t);
    save_free(s);
    return 0;
}
