// Fuzz target: the word list loader, then a few lookups on whatever it built.
#include "vell_dict.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Dictionary *d = nullptr;
    char error[160];
    if (!dict_parse(data, size, &d, error, sizeof error))
        return 0;
    static const char *const probes[] = {"a", "castle", "qzx", "c.stle", "....", ".", "zzzzzzzzzzzzzzz"};
    unsigned count;
    for (const char *p : probes) {
        size_t n = 0;
        while (p[n]) ++n;
        dict_lookup(d, p, n, &count);
    }
    dict_free(d);
    return 0;
}
