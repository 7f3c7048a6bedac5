// zeb-movie: checks and prints movie files.
//
//   zeb-movie check FILE...       parse each file as the loader does and print
//                                 every load problem, one per line
//   zeb-movie check --wad ARCHIVE load every movie file of the archive as
//                                 start-up does, resolve references over all
//                                 of them and print the problems
//   zeb-movie export FILE...      parse each file and print its movies back
//                                 (problems on standard error)
//
// check exits 0 when nothing was recorded and 1 otherwise; a "[" or "]" outside
// strings, comments and glyph keywords ends the run with status 2, as it ends
// the game; usage errors exit with 2 too.
#include <cstdio>
#include <cstring>
#include <string>

#include "zeb_movie_export.h"
#include "zeb_movie_lang.h"
#include "zeb_wad.h"

namespace {

const char USAGE[] =
    "usage: zeb-movie check FILE...\n"
    "       zeb-movie check --wad ARCHIVE\n"
    "       zeb-movie export FILE...\n";

int usage()
{
    std::fputs(USAGE, stderr);
    return 2;
}

// The whole file, or false when it cannot be read.
bool read_file(const char *path, std::string *out)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Prints every recorded problem, one per line; returns how many there were.
uint32_t print_problems(FILE *out)
{
    uint32_t n = load_problem_count();
    for (uint32_t i = 0; i < n; i++) {
        const char *msg = load_problem_get(i)->message;
        size_t len = std::strlen(msg);
        std::fputs(msg, out);
        if (len == 0 || msg[len - 1] != '\n') std::fputc('\n', out);
    }
    return n;
}

void free_list(zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
    array_free(list);
}

// Parses one file named as given; none when it was abandoned or unreadable.
zeb_array *parse_file(const char *path, int *unreadable)
{
    std::string text;
    if (!read_file(path, &text)) {
        std::fprintf(stderr, "zeb-movie: cannot read %s\n", path);
        *unreadable = 1;
        return nullptr;
    }
    return movie_parse_text(text.data(), text.size(), path);
}

int check_files(int count, char **files)
{
    int unreadable = 0;
    for (int i = 0; i < count; i++) {
        if (zeb_array *list = parse_file(files[i], &unreadable)) free_list(list);
    }
    return (print_problems(stdout) || unreadable) ? 1 : 0;
}

int check_wad(const char *path)
{
    zeb_wad *wad = wad_open(path);
    if (!wad) {
        std::fprintf(stderr, "zeb-movie: cannot open %s\n", path);
        return 1;
    }
    zeb_array all;
    array_init(&all);
    zeb_array *files = wad_list(wad, "mvs/.+\\.vud$");
    for (uint32_t i = 0; i < files->count; i++) {
        auto *entry = static_cast<zeb_wad_entry *>(array_get(files, i));
        if (zeb_array *list = movie_parse_wad_entry(wad, entry)) {
            array_append_all(list, &all);
            array_free(list);
        }
    }
    array_free(files);
    movie_resolve_refs(&all, nullptr, nullptr);
    int status = print_problems(stdout) ? 1 : 0;
    for (uint32_t i = 0; i < all.count; i++) movie_tree_free(static_cast<Movie *>(array_get(&all, i)));
    array_free_storage(&all);
    wad_close(wad);
    wad_free(wad);
    return status;
}

int export_files(int count, char **files)
{
    int unreadable = 0;
    movie_export_reset();
    for (int i = 0; i < count; i++) {
        if (zeb_array *list = parse_file(files[i], &unreadable)) {
            movie_list_export(list, stdout);
            free_list(list);
        }
    }
    std::fflush(stdout);
    return (print_problems(stderr) || unreadable) ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    std::string command = argv[1];
    if (command == "check" && std::strcmp(argv[2], "--wad") == 0) return argc == 4 ? check_wad(argv[3]) : usage();
    if (command == "check") return check_files(argc - 2, argv + 2);
    if (command == "export") return export_files(argc - 2, argv + 2);
    return usage();
}
