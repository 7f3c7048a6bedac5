// Any bytes as a resource archive: read the index, then list, find and read
// every entry through both kinds of stream.
#include "zeb_wad.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *file = std::tmpfile();
    if (!file) return 0;
    if (size && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        return 0;
    }
    std::rewind(file);

    zeb_wad *wad = wad_read_index(file);
    zeb_array *all = wad_list(wad, "");
    zeb_array *movies = wad_list(wad, "mvs/.+\\.vud$");
    if (all->count != wad->entries->count || movies->count > all->count) __builtin_trap();

    char buf[97];
    for (uint32_t i = 0; i < all->count; i++) {
        zeb_wad_entry *entry = static_cast<zeb_wad_entry *>(array_get(all, i));
        // A find returns the first entry of that name; names hold no NUL before the end.
        zeb_wad_entry *found = wad_find(wad, entry->name);
        if (!found || found->in_use != 1) __builtin_trap();

        SDL_RWops *rw = wad_stream(wad_open_entry(wad, entry));
        if (rw) {
            uint64_t total = 0;
            int n;
            while ((n = SDL_RWread(rw, buf, 3, sizeof buf / 3)) > 0) total += uint64_t(n) * 3;
            if (total > entry->size) __builtin_trap();
            SDL_RWseek(rw, -1, RW_SEEK_END);
            SDL_RWread(rw, buf, 1, 1);
            SDL_RWclose(rw);
        }
        rw = wad_memory_stream(entry);
        if (rw) {
            if (SDL_RWseek(rw, 0, RW_SEEK_END) != int(entry->size)) __builtin_trap();
            SDL_RWclose(rw);
        }
    }
    array_free(movies);
    array_free(all);
    wad_close(wad);
    wad_free(wad);
    return 0;
}
