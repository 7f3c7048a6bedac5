// Fuzz target: an answer of the score service as the game's client receives
// it: Base64 decoded in place, unscrambled with the key, parsed as a form,
// then the fields the online tables read, list items included.
#include "vell_tnet_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char *body = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(body, data, size);
    body[size] = '\0';
    size_t n = tnet_decode_body(body, TNET_DEFAULT_KEY);
    if (n > size || body[n] != '\0') std::abort();
    KeyedTable fields;
    keyed_init(&fields, KEYED_DEFAULT_BUCKETS);
    tnet_form_parse(body, &fields);
    static const char *const names[] = {"tnet_error", "T", "pn", "pcs", "pr", "pcw", "pl",
                                        "cpr", "pbn", "pbw", "pbs", "pbl"};
    for (const char *name : names) {
        int count = tnet_field_int(&fields, name);
        if (count < 0) std::abort();
        for (int i = 0; i < count && i < 40; i++) {
            char *item = tnet_field_item(&fields, name, unsigned(i));
            if (item && std::strchr(item, ',')) std::abort();
            zeb_free(item);
        }
    }
    tnet_fields_free(&fields);
    std::free(body);
    return 0;
}
