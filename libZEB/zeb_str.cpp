// Allocator-owned strings.
#include "zeb_util.h"

#include <cctype>
#include <cstdio>
#include <cstring>

char *str_dup(const char *s)
{
    return s ? str_dup_n(s, std::strlen(s)) : nullptr;
}

char *str_dup_n(const char *s, size_t n)
{
    if (!s) return nullptr;
    // strnlen stops at the first NUL or after n bytes, so ("abcdef", 3) gives "abc" and ("abc",
    // 10) gives "abc".
    size_t len = strnlen(s, n);
    char *d = static_cast<char *>(zeb_alloc(len + 1, 1));
    std::memcpy(d, s, len);
    d[len] = '\0';
    return d;
}

int str_compare(const char *a, const char *b)
{
    // The same pointer, including two nulls, compares equal; a null sorts before any string.
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    int c = std::strcmp(a, b); // strcmp compares as unsigned char
    // The strcmp result is reduced to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

size_t str_length(const char *s)
{
    return s ? std::strlen(s) : 0;
}

char *str_concat_v(const char *first, ...)
{
    size_t total = 0;
    va_list ap;
    va_start(ap, first);
    // The argument list must end with a null pointer. The first pass sums the lengths; the second
    // copies into the single allocation. A null first argument gives "".
    for (const char *s = first; s; s = va_arg(ap, const char *)) total += std::strlen(s);
    va_end(ap);

    char *d = static_cast<char *>(zeb_alloc(total + 1, 1));
    char *p = d;
    va_start(ap, first);
    for (const char *s = first; s; s = va_arg(ap, const char *)) {
        size_t n = std::strlen(s);
        std::memcpy(p, s, n);
        p += n;
    }
    va_end(ap);
    *p = '\0';
    return d;
}

unsigned str_digits(uint32_t n)
{
    unsigned d = 1;
    // Zero still counts as one digit; 12345 divides down four times and gives 5.
    while (n >= 10) {
        n /= 10;
        d++;
    }
    return d;
}

int str_ends_with(const char *s, const char *suffix)
{
    if (!s || !suffix) return 0;
    size_t ls = std::strlen(s), lx = std::strlen(suffix);
    // An empty suffix always matches; a suffix longer than the string never does.
    return lx <= ls && std::memcmp(s + ls - lx, suffix, lx) == 0;
}

void str_remove_chars(char *s, const char *set)
{
    if (!s || !set) return;
    char *d = s;
    for (; *s; s++)
        if (!std::strchr(set, *s)) *d++ = *s;
    *d = '\0';
}

static bool is_space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void str_trim_left(char *s)
{
    if (!s) return;
    char *p = s;
    while (*p && is_space(*p)) p++;
    if (p != s) std::memmove(s, p, std::strlen(p) + 1);
}

void str_trim_right(char *s)
{
    if (!s) return;
    size_t n = std::strlen(s);
    while (n > 0 && is_space(s[n - 1])) n--;
    s[n] = '\0';
}

void str_trim(char *s)
{
    // Trimming the right side first means the left trim's memmove copies fewer bytes.
    str_trim_right(s);
    str_trim_left(s);
}

void str_reverse(char *s)
{
    if (!s) return;
    size_t n = std::strlen(s);
    for (size_t i = 0; i < n / 2; i++) {
        char t = s[i];
        s[i] = s[n - 1 - i];
        s[n - 1 - i] = t;
    }
}

void str_capitalise_words(char *s)
{
    if (!s) return;
    bool word_start = true;
    for (; *s; s++) {
        unsigned char c = static_cast<unsigned char>(*s);
        // Uppercases the first letter of each word and lowercases the rest, so "hELLO wORLD"
        // becomes "Hello World".
        if (word_start) *s = char(std::toupper(c));
        else *s = char(std::tolower(c));
        // A word starts after any whitespace character, judged on the character before it was
        // changed.
        word_start = std::isspace(c) != 0;
    }
}

void str_truncate(char *s, size_t n)
{
    if (s && std::strlen(s) > n) s[n] = '\0';
}

void str_clear_high_bits(char *s, size_t n)
{
    if (!s) return;
    // Works on exactly n bytes and does not stop at a NUL, so n must not exceed the buffer.
    for (size_t i = 0; i < n; i++) s[i] = char(static_cast<unsigned char>(s[i]) & 0x7f);
}

char *str_copy_clear_high_bits(const char *s, size_t n)
{
    char *d = str_dup_n(s, n);
    // Clears only up to the copy's own length, which str_dup_n has already limited to at most n.
    if (d) str_clear_high_bits(d, std::strlen(d));
    return d;
}

char *str_replace_all(const char *s, const char *pattern, const char *replacement)
{
    if (!s) return nullptr;
    // An empty pattern cannot match, so the result is an unchanged copy.
    if (!pattern || !*pattern) return str_dup(s);
    if (!replacement) replacement = "";
    size_t lp = std::strlen(pattern);
    zeb_array out;
    array_init(&out);
    const char *p = s;
    // Matches are replaced left to right without overlap: "aaa" with pattern "aa" becomes the
    // replacement followed by "a".
    while (const char *hit = std::strstr(p, pattern)) {
        text_append_bytes(&out, p, size_t(hit - p));
        text_append(&out, replacement);
        p = hit + lp;
    }
    text_append(&out, p);
    char *result = str_dup(text_c_str(&out));
    array_free_storage(&out);
    return result;
}

char *str_replace_number(const char *s, const char *pattern, uint32_t n)
{
    char digits[16];
    // Sixteen bytes hold any 32-bit unsigned value, which has at most 10 digits.
    std::snprintf(digits, sizeof digits, "%u", n);
    return str_replace_all(s, pattern, digits);
}

char *str_thousands(int32_t n)
{
    if (n == 0) return str_dup("0");
    // Widened to 64 bits so that negating INT32_MIN does not overflow.
    int64_t v = n;
    bool negative = v < 0;
    uint64_t u = uint64_t(negative ? -v : v);
    // Splits into billions, millions, thousands and units: 1234567 gives {0, 1, 234, 567}.
    unsigned groups[4] = {unsigned(u / 1000000000u), unsigned(u / 1000000u % 1000u),
                          unsigned(u / 1000u % 1000u), unsigned(u % 1000u)};
    char buf[32];
    char *p = buf;
    if (negative) *p++ = '-';
    bool started = false;
    for (unsigned g : groups) {
        // Leading zero groups are skipped. After the first nonzero group, each group prints as
        // three digits after a comma, so 1234567 becomes "1,234,567" and -5 becomes "-5".
        if (started) p += std::snprintf(p, size_t(buf + sizeof buf - p), ",%03u", g);
        else if (g != 0) {
            p += std::snprintf(p, size_t(buf + sizeof buf - p), "%u", g);
            started = true;
        }
    }
    return str_dup(buf);
}

char *str_printf(const char *fmt, ...)
{
    va_list ap, ap2;
    va_start(ap, fmt);
    // The copy is needed because the measuring call uses up ap; ap2 then drives the real write.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    // A formatting error gives a negative length, which becomes an empty string.
    if (n < 0) n = 0;
    char *d = static_cast<char *>(zeb_alloc(size_t(n) + 1, 1));
    std::vsnprintf(d, size_t(n) + 1, fmt, ap2);
    va_end(ap2);
    return d;
}
