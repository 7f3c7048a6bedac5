// vell-save: writes and reads saved games ("vm.save") from plain text, for
// tests, bug reports and curious players.
//
//   vell-save write OUT < DESCRIPTION
//   vell-save dump FILE
//
// A description is one setting per line ("#" starts a comment):
//
//   score N | castle N | stage N | bars N | key 0|1 | scrambler 0|1
//   centre 0|1 | action 0|1 | extra N
//   row R LETTERS     the ten cells of row R, A..Z, "." for an empty cell
//   code C R HEX      the block_code of cell (C, R)
//   word TEXT SCORE CASTLE STAGE     a played word, in order of play
//
// Cells not set hold a plain A. dump prints a saved game in the same form
// (rows as codes), or exits with status 1 when the file is not a saved game.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vell_store_save.h"
#include "vell_state.h"

namespace {

[[noreturn]] void fail(unsigned line, const char *why)
{
    if (line) std::fprintf(stderr, "vell-save: line %u: %s\n", line, why);
    else std::fprintf(stderr, "vell-save: %s\n", why);
    std::exit(2);
}

bool number(const char *s, unsigned long max, unsigned long *out, int base = 10)
{
    if (!s || !*s) return false;
    char *end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(s, &end, base);
    if (errno || *end || v > max) return false;
    *out = v;
    return true;
}

const struct {
    const char *key;
    unsigned word;
    unsigned long max;
} SETTINGS[] = {
    {"score", SAVE_W_SCORE, 0xFFFFFFFFul}, {"castle", SAVE_W_CASTLE, 0xFFFFFFFFul},
    {"stage", SAVE_W_STAGE, 0xFFFFFFFFul}, {"bars", SAVE_W_BARS, 0xFFFFFFFFul},
    {"key", SAVE_W_KEY, 1},               {"scrambler", SAVE_W_SCRAMBLER, 1},
    {"centre", SAVE_W_CENTRE_USED, 1},    {"action", SAVE_W_ACTION, 1},
    {"extra", SAVE_W_EXTRA, 0xFFFFFFFFul},
};

int write_save(const char *out)
{
    SavedGame *s = zeb_new_zeroed<SavedGame>();
    s->words[SAVE_W_MAGIC] = SAVE_MAGIC;
    s->words[SAVE_W_VERSION] = SAVE_VERSION;
    s->words[SAVE_W_WORD_STEP] = 4;
    for (unsigned i = 0; i < BOARD_CELLS; i++) s->words[SAVE_W_CODES + i] = 1;
    s->played.step = 4;
    char buf[512];
    unsigned line = 0;
    while (std::fgets(buf, sizeof buf, stdin)) {
        line++;
        if (char *hash = std::strchr(buf, '#')) *hash = '\0';
        char *words[8] = {};
        unsigned n = 0;
        for (char *t = std::strtok(buf, " \t\r\n"); t && n < 8; t = std::strtok(nullptr, " \t\r\n")) words[n++] = t;
        if (n == 0) continue;
        unsigned long a, b, v;
        bool done = false;
        for (const auto &set : SETTINGS) {
            if (std::strcmp(words[0], set.key) != 0) continue;
            if (n != 2 || !number(words[1], set.max, &v)) fail(line, "bad value");
            s->words[set.word] = uint32_t(v);
            done = true;
        }
        if (done) continue;
        if (!std::strcmp(words[0], "row")) {
            if (n != 3 || !number(words[1], 9, &a) || std::strlen(words[2]) != BOARD_COLUMNS) fail(line, "row R LETTERS");
            for (unsigned c = 0; c < BOARD_COLUMNS; c++) {
                char ch = words[2][c];
                uint32_t code = ch == '.' ? 0 : (ch >= 'A' && ch <= 'Z') ? uint32_t(ch - 'A' + 1) : 0xFFFFFFFF;
                if (code == 0xFFFFFFFF) fail(line, "letters are A to Z or .");
                s->words[SAVE_W_CODES + c * BOARD_ROWS + a] = code;
            }
        } else if (!std::strcmp(words[0], "code")) {
            if (n != 4 || !number(words[1], 9, &a) || !number(words[2], 9, &b) || !number(words[3], 0xFFFF, &v, 16))
                fail(line, "code C R HEX");
            s->words[SAVE_W_CODES + a * BOARD_ROWS + b] = uint32_t(v);
        } else if (!std::strcmp(words[0], "word")) {
            unsigned long sc, ca, st;
            if (n != 5 || !number(words[2], 0xFFFFFFFFul, &sc) || !number(words[3], 0xFFFFFFFFul, &ca) ||
                !number(words[4], 0xFFFFFFFFul, &st))
                fail(line, "word TEXT SCORE CASTLE STAGE");
            PlayedWord p = {str_dup(words[1]), uint32_t(sc), uint32_t(ca), uint32_t(st)};
            array_push_copy(&s->played, &p, sizeof p);
        } else {
            fail(line, "unknown setting");
        }
    }
    s->words[SAVE_W_WORD_COUNT] = s->played.count;
    s->words[SAVE_W_WORD_CAPACITY] = s->played.capacity;
    size_t size = 0;
    uint8_t *bytes = save_encode(s, &size);
    FILE *f = std::fopen(out, "wb");
    bool ok = f && std::fwrite(bytes, 1, size, f) == size;
    ok = f && std::fclose(f) == 0 && ok;
    zeb_free(bytes);
    save_free(s);
    if (!ok) fail(0, "cannot write the file");
    return 0;
}

int dump_save(const char *path)
{
    SavedGame *s = save_read(path);
    if (!s) {
        std::fprintf(stderr, "vell-save: %s is not a saved game\n", path);
        return 1;
    }
    for (const auto &set : SETTINGS) std::printf("%s %u\n", set.key, s->words[set.word]);
    for (unsigned r = 0; r < BOARD_ROWS; r++)
        for (unsigned c = 0; c < BOARD_COLUMNS; c++)
            std::printf("code %u %u %04x\n", c, r, s->words[SAVE_W_CODES + c * BOARD_ROWS + r]);
    for (uint32_t i = 0; i < s->played.count; i++) {
        const PlayedWord *p = array_item<PlayedWord>(&s->played, i);
        std::printf("word %s %u %u %u\n", p->word, p->score, p->castle, p->stage);
    }
    save_free(s);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "write")) return write_save(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "dump")) return dump_save(argv[2]);
    std::fprintf(stderr, "usage: vell-save write OUT < DESCRIPTION\n       vell-save dump FILE\n");
    return 2;
}
