// movie-names: writes the fast lookup table of the movie names that movie
// files define, as C++ source.
//
//   movie-names OUTPUT SYMBOL [FILE.vud ...]
//
// No files give an empty table.
#include <cstdio>
#include <cstring>

#include "zeb_movie_names.h"
#include "zeb_util.h"

// Reads the whole file into a growing array, then returns a NUL-terminated copy from zeb_alloc
// that the caller frees with zeb_free; returns null if the file cannot be opened or a read fails.
static char *read_file(const char *path, size_t *length)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) return nullptr;
    zeb_array text = {0, 0, 4096, nullptr};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text_append_bytes(&text, buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    *length = text.count;
    // One byte more than the text for the closing NUL, so an empty file gives a one-byte empty
    // string.
    char *result = failed ? nullptr : static_cast<char *>(zeb_alloc(text.count + 1, 1));
    if (result) {
        if (text.count) std::memcpy(result, text.items, text.count);
        result[text.count] = 0;
    }
    array_free_storage(&text);
    return result;
}

int main(int argc, char **argv)
{
    // Wrong usage exits with status 2; unreadable input or unwritable output exits with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: movie-names OUTPUT SYMBOL [FILE.vud ...]\n");
        return 2;
    }
    zeb_array names = {0, 0, 256, nullptr};
    // Names from every file build up in one array, so a single table covers them all.
    for (int i = 3; i < argc; i++) {
        size_t length = 0;
        char *text = read_file(argv[i], &length);
        if (!text) {
            std::fprintf(stderr, "movie-names: cannot read %s\n", argv[i]);
            return 1;
        }
        // Movie files are 7-bit text.
        str_clear_high_bits(text, length);
        movie_names_scan(text, length, &names);
        zeb_free(text);
    }
    movie_name_table *table = movie_names_build(&names);
    char *source = movie_names_source(table, argv[2]);
    int status = 0;
    FILE *out = std::fopen(argv[1], "wb");
    // Any failure to open, write or close the output gives status 1.
    if (!out || std::fputs(source, out) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "movie-names: cannot write %s\n", argv[1]);
        status = 1;
    }
    zeb_free(source);
    movie_names_free(table);
    array_free_items(&names);
    return status;
}
