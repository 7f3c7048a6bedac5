// Any bytes as movie-file text: the name scanner finds names inside the text
// only, and the table built from them holds each name in its own slot.
#include <cstdint>
#include <cstring>

#include "zeb_movie_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zeb_array names = {0, 0, 16, nullptr};
    movie_names_scan(reinterpret_cast<const char *>(data), size, &names);
    movie_name_table *t = movie_names_build(&names);
    for (uint32_t i = 0; i < names.count; i++) {
        const char *n = static_cast<const char *>(array_get(&names, i));
        if (!*n || std::strlen(n) > size) __builtin_trap();
        int32_t slot = movie_names_index(t, n);
        if (slot < 0 || std::strcmp(t->names[slot], n) != 0) __builtin_trap();
    }
    if (movie_names_index(t, "") >= 0) __builtin_trap();
    movie_names_free(t);
    array_free_items(&names);
    return 0;
}
