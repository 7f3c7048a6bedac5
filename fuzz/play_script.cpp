// Fuzz target: vell-play's command reader over arbitrary scripts, line by
// line. A line that parses must give a known command with arguments in range.
#include "play_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    size_t start = 0;
    // The test is <= so the piece after a final newline, or an empty input, is still parsed as one
    // empty line; for "a\n" (size 2) the lines are "a" and then the empty one at 2, after which
    // start becomes 3 and the loop ends.
    while (start <= size) {
        const void *nl = std::memchr(text + start, '\n', size - start);
        // end is the newline's offset, or size for the last line, so the line passed never holds
        // its newline.
        size_t end = nl ? size_t(static_cast<const char *>(nl) - text) : size;
        PlayCommand cmd;
        char error[160];
        if (play_parse_line(text + start, end - start, &cmd, error, sizeof error)) {
            if (cmd.verb > PLAY_VERB_LAST) std::abort();
            if ((cmd.verb == PLAY_AUTOPLAY || cmd.verb == PLAY_SOAK) &&
                (cmd.a < 1 || cmd.a > PLAY_AUTOPLAY_MAX || (cmd.b != PLAY_PICK_BEST && cmd.b != PLAY_PICK_RANDOM)))
                std::abort();
            if (cmd.verb == PLAY_SOAK && cmd.x != 0 && cmd.x != 1) std::abort();
            if (cmd.verb == PLAY_CELL && (cmd.a < 0 || cmd.a > 9 || cmd.b < 0 || cmd.b > 9)) std::abort();
            // An accepted command's text must end with a NUL within PLAY_TEXT_MAX bytes.
            if (std::memchr(cmd.text, '\0', PLAY_TEXT_MAX) == nullptr) std::abort();
        } else if (std::memchr(error, '\0', sizeof error) == nullptr) {
            std::abort();
        }
        start = end + 1;
    }
    return 0;
}
