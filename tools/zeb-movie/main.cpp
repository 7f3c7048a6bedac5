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
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file's text as the parser reads it: its bytes as 7-bit text, then the two
// zero bytes that end a scan buffer. A plain file of 7-bit text is mapped
// and read in place when the zero bytes after its end fall in its last page
// (the system fills the rest of that page with zeros); anything else is read
// into one buffer allocated once at its size and turned into 7-bit text
// there. No growing copies either way.
struct FileText {
    const char *text = nullptr;
    size_t length = 0;  // the two zero bytes included
    std::unique_ptr<char[]> copy;
    void *mapped = nullptr;
    size_t mapped_length = 0;
    FileText() = default;
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;
    ~FileText()
    {
        if (mapped) munmap(mapped, mapped_length);
    }
};

constexpr uint64_t HIGH_BITS = 0x8080808080808080u;

bool has_high_bit(const char *p, size_t n)
{
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        seen |= w;
    }
    for (; i < n; i++) seen |= uint8_t(p[i]);
    return (seen & HIGH_BITS) != 0;
}

void clear_high_bits(char *p, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        w &= ~HIGH_BITS;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; i++) p[i] = char(p[i] & 0x7F);
}

bool map_file(int fd, size_t size, FileText *out)
{
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Both zero bytes must lie in the file's last page.
    if (size == 0 || size % page == 0 || size % page > page - 2) return false;
    void *p = mmap(nullptr, size + 2, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) return false;
    if (has_high_bit(static_cast<const char *>(p), size)) {
        munmap(p, size + 2);
        return false;
    }
    out->mapped = p;
    out->mapped_length = size + 2;
    out->text = static_cast<const char *>(p);
    out->length = size + 2;
    return true;
}

bool read_file(const char *path, FileText *out)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    std::string piped;
    size_t n = 0;
    bool ok;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size_t size = size_t(st.st_size);
        if (map_file(fd, size, out)) {
            close(fd);
            return true;
        }
        out->copy.reset(new char[size + 2]);
        while (n < size) {
            ssize_t got = read(fd, out->copy.get() + n, size - n);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            n += size_t(got);
        }
        ok = n == size;
    } else {
        // Not a plain file (a pipe): read until its end.
        char buf[65536];
        ssize_t got;
        while ((got = read(fd, buf, sizeof buf)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) piped.append(buf, size_t(got));
        ok = got == 0;
        n = piped.size();
        out->copy.reset(new char[n + 2]);
        std::memcpy(out->copy.get(), piped.data(), n);
    }
    close(fd);
    char *text = out->copy.get();
    clear_high_bits(text, n);
    text[n] = text[n + 1] = 0;
    out->text = text;
    out->length = n + 2;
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
    FileText text;
    if (!read_file(path, &text)) {
        std::fprintf(stderr, "zeb-movie: cannot read %s\n", path);
        *unreadable = 1;
        return nullptr;
    }
    movie_parse_set_name(path);
    return movie_parse_buffer(text.text, text.length);
}

// The checked movies are kept, reachable, until the process ends, which
// gives their memory back at once: freeing tens of thousands of trees one
// block at a time would cost a seventh of a check.
zeb_array checked = {0, 0, 16, nullptr};

int check_files(int count, char **files)
{
    int unreadable = 0;
    for (int i = 0; i < count; i++) {
        if (zeb_array *list = parse_file(files[i], &unreadable)) array_push(&checked, list);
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
    // Parsing a large file allocates tens of megabytes: the heap grows in
    // large steps (fewer system calls) and keeps what it has.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (argc < 3) return usage();
    std::string command = argv[1];
    if (command == "check" && std::strcmp(argv[2], "--wad") == 0) return argc == 4 ? check_wad(argv[3]) : usage();
    if (command == "check") return check_files(argc - 2, argv + 2);
    if (command == "export") return export_files(argc - 2, argv + 2);
    return usage();
}
