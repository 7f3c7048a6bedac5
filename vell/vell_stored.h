// vell_stored: texts the program keeps with the high bit of every character
// set (the title, the game's folder name, the web site's address and the
// game's identifier there), turned back into text when first used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeb_util.h"

template <size_t N>
struct StoredText {
    char bytes[N];
    constexpr explicit StoredText(const char (&s)[N]) : bytes{}
    {
        for (size_t i = 0; i < N; i++) bytes[i] = s[i] ? char(uint8_t(s[i]) | 0x80) : 0;
    }
    // The plain text, a new string (zeb_free).
    char *text(void) const { return str_copy_clear_high_bits(bytes, N - 1); }
    static constexpr size_t length = N - 1;
};
