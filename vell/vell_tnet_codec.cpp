// The score service's wire format: scrambling, Base64, forms and list fields.
#include "vell_tnet_codec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zeb_platform.h"

namespace {

constexpr char BASE64_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A negative length means the bytes end at a terminator.
size_t byte_count(const char *bytes, long length)
{
    return length < 0 ? std::strlen(bytes) : size_t(length);
}

unsigned char swap_halves(unsigned char c)
{
    // Swaps the two halves of a byte: 0x4A becomes 0xA4.
    return static_cast<unsigned char>((c << 4) | (c >> 4));
}

int base64_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

uint32_t name_key_length(const char *name)
{
    return uint32_t(std::strlen(name) + 1);
}

} // namespace

void tnet_scramble(char *bytes, long length, const char *key)
{
    if (!bytes || !key) return;
    size_t n = byte_count(bytes, length);
    for (size_t i = 0; i < n; i++) {
        auto c = swap_halves(static_cast<unsigned char>(bytes[i]));
        // The key repeats every TNET_KEY_LENGTH bytes; with a key byte of 0x01, the byte 0x12
        // swaps to 0x21 and becomes 0x20.
        bytes[i] = static_cast<char>(c ^ static_cast<unsigned char>(key[i % TNET_KEY_LENGTH]));
    }
}

void tnet_unscramble(char *bytes, long length, const char *key)
{
    if (!bytes || !key) return;
    size_t n = byte_count(bytes, length);
    for (size_t i = 0; i < n; i++) {
        // Undoes tnet_scramble in the reverse order: 0x20 XOR 0x01 gives 0x21, which swaps back to
        // 0x12.
        auto c = static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>(key[i % TNET_KEY_LENGTH]);
        bytes[i] = static_cast<char>(swap_halves(static_cast<unsigned char>(c)));
    }
}

char *tnet_base64_encode(const void *bytes, size_t length)
{
    const auto *in = static_cast<const unsigned char *>(bytes);
    // Each three bytes need four characters; 4 bytes give 2 groups and 9 bytes with the
    // terminator.
    size_t groups = (length + 2) / 3;
    char *out = static_cast<char *>(zeb_alloc(groups * 4 + 1, 1));
    char *d = out;
    for (size_t i = 0; i < length; i += 3) {
        size_t left = length - i;
        uint32_t v = uint32_t(in[i]) << 16;
        if (left > 1) v |= uint32_t(in[i + 1]) << 8;
        if (left > 2) v |= in[i + 2];
        *d++ = BASE64_ALPHABET[(v >> 18) & 63];
        *d++ = BASE64_ALPHABET[(v >> 12) & 63];
        *d++ = left > 1 ? BASE64_ALPHABET[(v >> 6) & 63] : '=';
        *d++ = left > 2 ? BASE64_ALPHABET[v & 63] : '=';
    }
    *d = '\0';
    return out;
}

size_t tnet_base64_decode(char *text)
{
    if (!text) return 0;
    size_t out = 0;
    uint32_t bits = 0;
    unsigned held = 0;
    // Decoding stops at the first '=' and skips characters outside the alphabet, such as line
    // breaks.
    for (const char *p = text; *p && *p != '='; p++) {
        int v = base64_value(static_cast<unsigned char>(*p));
        if (v < 0) continue;
        // Only the low bits still held matter; older bits shifted out of the 32 are never read
        // again. "TWE=" decodes to the two bytes "Ma".
        bits = (bits << 6) | uint32_t(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Writing never overtakes reading: four characters give three bytes.
            text[out++] = static_cast<char>((bits >> held) & 0xFF);
        }
    }
    text[out] = '\0';
    // The decoded bytes may contain zeros, so the returned count, not strlen, gives their length.
    return out;
}

void tnet_form_add(zeb_array *form, const char *name, const char *value)
{
    if (!form || !name || !value) return;
    char *encoded_name = url_encode(name);
    char *encoded_value = url_encode(value);
    // '&' separates pairs only after the first one.
    if (form->count) text_append(form, "&");
    text_append(form, encoded_name);
    text_append(form, "=");
    text_append(form, encoded_value);
    zeb_free(encoded_name);
    zeb_free(encoded_value);
}

void tnet_form_add_int(zeb_array *form, const char *name, long n)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", n);
    tnet_form_add(form, name, digits);
}

// Splits text in place at '&' and '='; a piece without '=' is ignored.
void tnet_form_parse(char *text, KeyedTable *fields)
{
    if (!text || !fields) return;
    char *piece = text;
    for (;;) {
        char *end = std::strchr(piece, '&');
        if (end) *end = '\0';
        if (char *eq = std::strchr(piece, '=')) {
            *eq = '\0';
            url_decode_in_place(piece);
            // The name is decoded in place; the value becomes a new string owned by the table,
            // keyed with its terminator counted, as tnet_field looks it up.
            keyed_set_owned(fields, piece, name_key_length(piece), url_decode(eq + 1));
        }
        if (!end) break;
        piece = end + 1;
    }
}

void tnet_fields_free(KeyedTable *fields)
{
    if (fields) keyed_clear_owned(fields);
}

const char *tnet_field(const KeyedTable *fields, const char *name)
{
    if (!fields || !name) return nullptr;
    return static_cast<const char *>(keyed_get(fields, name, name_key_length(name)));
}

int tnet_field_int(const KeyedTable *fields, const char *name)
{
    const char *value = tnet_field(fields, name);
    if (!value) return 0;
    // errno is restored so a range error from strtol does not leak out.
    int saved = errno;
    long n = std::strtol(value, nullptr, 0);
    errno = saved;
    if (n < 0) return 0;
    // Missing, negative or non-numeric values give 0; large ones are clamped to INT_MAX.
    return n > INT_MAX ? INT_MAX : int(n);
}

char *tnet_field_item(const KeyedTable *fields, const char *name, unsigned index)
{
    const char *p = tnet_field(fields, name);
    if (!p) return nullptr;
    // Index 0 is the text after the first comma: in "3,a,b,c", index 0 gives "a", index 2 gives
    // "c" and index 3 gives null.
    for (unsigned skipped = 0; skipped <= index; skipped++) {
        p = std::strchr(p, ',');
        if (!p) return nullptr;
        p++;
    }
    // Returns a new string for the caller to free.
    return str_dup_n(p, std::strcspn(p, ","));
}

size_t tnet_decode_body(char *body, const char *key)
{
    size_t n = tnet_base64_decode(body);
    if (n) tnet_unscramble(body, long(n), key);
    return n;
}
