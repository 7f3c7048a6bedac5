// Any bytes as a movie file: they parse, or record load problems and give
// nothing, or jam the scanner (caught here instead of ending the process).
// Both entry points are driven: the loader's (high bits cleared) and the raw
// buffer (8-bit bytes reach the scanner). The scanner alone must always make
// progress and never count lines backwards.
#include <cstdint>
#include <cstring>

#include "zeb_movie_lang.h"

namespace {

bool jammed;
void note_jam(const char *text)
{
    if (std::strcmp(text, MOVIE_SCAN_JAMMED) != 0) __builtin_trap();
    jammed = true;
}

void free_list(zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
}

// The problems a file still loads with.
bool loads_with(const char *message)
{
    return std::strstr(message, "Movies not allowed in cargo") || std::strstr(message, "is over the limit of") ||
           std::strstr(message, "is below 0");
}

void check(zeb_array *list)
{
    uint32_t problems = load_problem_count();
    if (jammed) {
        if (list || problems) __builtin_trap();  // a jam records nothing
    } else if (list) {
        if (list->count == 0) __builtin_trap();
        for (uint32_t i = 0; i < problems; i++)  // only the cargo check and the limits let a file through
            if (!loads_with(load_problem_get(i)->message)) __builtin_trap();
    } else if (problems == 0) {
        __builtin_trap();  // an abandoned file always says why
    }
    if (list) free_list(list);
    load_problems_clear();
    jammed = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    movie_scan_fatal = note_jam;
    const char *text = reinterpret_cast<const char *>(data);

    check(movie_parse_text(text, size, "fuzz.vud"));

    char *raw = static_cast<char *>(zeb_alloc(size + 2, 1));
    if (size) std::memcpy(raw, data, size);
    raw[size] = raw[size + 1] = 0;
    movie_parse_set_name(nullptr);
    check(movie_parse_buffer(raw, size + 2));

    MovieScanner s;
    movie_scan_init(&s, raw, size);
    MovieToken t;
    const unsigned char *last = nullptr;
    int line = 1;
    for (;;) {
        movie_scan_next(&s, &t);
        if (t.kind == TOK_END || t.kind == TOK_JAM) break;
        if (s.p == last || s.line < line || s.p > s.end) __builtin_trap();
        last = s.p;
        line = s.line;
    }
    zeb_free(raw);
    return 0;
}
