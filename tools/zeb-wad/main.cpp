// zeb-wad: builds and inspects resource archives.
//
//   zeb-wad pack OUT DIR         every regular file under DIR, named by its path
//                                relative to DIR, in byte order of the names
//   zeb-wad list ARCHIVE [REGEX] entry names in index order
//   zeb-wad cat ARCHIVE NAME     an entry's bytes on standard output
//
// Exit status: 0 on success, 1 on a failure, 2 on bad arguments.
#include "zeb_wad.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char USAGE[] = "usage: zeb-wad pack OUT DIR\n"
                     "       zeb-wad list ARCHIVE [REGEX]\n"
                     "       zeb-wad cat ARCHIVE NAME\n";

int usage(void)
{
    std::fputs(USAGE, stderr);
    return 2;
}

// Reports a failure on standard error; returns the exit status 1.
__attribute__((format(printf, 1, 2))) int fail(const char *fmt, ...)
{
    std::fputs("zeb-wad: ", stderr);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
    return 1;
}

// ---------------------------------------------------------------------------
// pack

struct Source {
    std::string name; // relative path with "/" separators
    fs::path path;
};

// The regular files under dir (symbolic links to files count; linked folders
// are not entered), sorted by name bytes. The archive being written is left
// out when it lies inside dir.
bool collect(const fs::path &dir, const fs::path &out, std::vector<Source> *found)
{
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) {
        fail("cannot read folder %s: %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        if (fs::equivalent(it->path(), out, ignored)) continue;
        found->push_back({it->path().lexically_relative(dir).generic_string(), it->path()});
    }
    if (ec) {
        fail("cannot read folder %s: %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(found->begin(), found->end(), [](const Source &a, const Source &b) { return a.name < b.name; });
    return true;
}

void put32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xff));
}

void pad(std::string &out)
{
    out.append((8 - out.size() % 8) % 8, '\0');
}

// Writes one entry (word 0) to file, whose current offset is *at and a
// multiple of 8; *at becomes the next multiple of 8 after the data.
bool write_entry(FILE *file, uint64_t *at, const Source &src)
{
    FILE *in = std::fopen(src.path.c_str(), "rb");
    if (!in) {
        fail("cannot read %s: %s", src.path.c_str(), std::strerror(errno));
        return false;
    }
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
    bool read_ok = !std::ferror(in);
    std::fclose(in);
    if (!read_ok) {
        fail("cannot read %s: %s", src.path.c_str(), std::strerror(errno));
        return false;
    }
    if (data.size() > UINT32_MAX) {
        fail("%s is too large for an archive entry", src.path.c_str());
        return false;
    }

    std::string head;
    put32(head, 0);
    put32(head, uint32_t(data.size()));
    put32(head, uint32_t(src.name.size() + 1));
    head += src.name;
    head.push_back('\0');
    pad(head);
    uint64_t data_at = *at + head.size();
    // Entry offsets are 32-bit: an archive cannot place data past 4 GiB.
    if (data_at > UINT32_MAX) {
        fail("archive too large at %s", src.name.c_str());
        return false;
    }
    data.append((8 - data.size() % 8) % 8, '\0');
    if (std::fwrite(head.data(), 1, head.size(), file) != head.size() ||
        std::fwrite(data.data(), 1, data.size(), file) != data.size()) {
        fail("cannot write the archive: %s", std::strerror(errno));
        return false;
    }
    *at = data_at + data.size();
    return true;
}

int pack(const char *out, const char *dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail("%s is not a folder", dir);
    std::vector<Source> sources;
    if (!collect(dir, out, &sources)) return 1;

    // Written to a temporary file beside OUT and renamed over it at the end,
    // so that a failed pack leaves no half archive behind.
    std::string temp = std::string(out) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a file beside %s: %s", out, std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return fail("cannot write %s: %s", temp.c_str(), std::strerror(errno));
    }

    std::string header;
    put32(header, 0);
    pad(header);
    uint64_t at = header.size();
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    for (size_t i = 0; ok && i < sources.size(); i++) ok = write_entry(file, &at, sources[i]);
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
        ok = !fail("cannot write the archive: %s", std::strerror(errno));
    if (std::fclose(file) != 0 && ok) ok = !fail("cannot write the archive: %s", std::strerror(errno));
    if (ok && std::rename(temp.c_str(), out) != 0) ok = !fail("cannot create %s: %s", out, std::strerror(errno));
    if (!ok) {
        unlink(temp.c_str());
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// list and cat

zeb_wad_entry *entry_at(const zeb_array *list, uint32_t i)
{
    return static_cast<zeb_wad_entry *>(array_get(list, i));
}

void done(zeb_wad *wad)
{
    wad_close(wad);
    wad_free(wad);
}

int list(const char *archive, const char *pattern)
{
    zeb_wad *wad = wad_open(archive);
    if (!wad) return fail("cannot open archive %s: %s", archive, std::strerror(errno));
    zeb_array *entries = pattern ? wad_list(wad, pattern) : wad->entries;
    for (uint32_t i = 0; i < entries->count; i++) std::printf("%s\n", entry_at(entries, i)->name);
    if (pattern) array_free(entries);
    done(wad);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("cannot write the list: %s", std::strerror(errno));
    return 0;
}

int cat(const char *archive, const char *name)
{
    zeb_wad *wad = wad_open(archive);
    if (!wad) return fail("cannot open archive %s: %s", archive, std::strerror(errno));
    zeb_wad_entry *entry = wad_find(wad, name);
    if (!entry) {
        done(wad);
        return fail("no entry named \"%s\" in %s", name, archive);
    }
    SDL_RWops *rw = wad_stream(entry);
    if (!rw) {
        done(wad);
        return fail("cannot read entry \"%s\": %s", name, SDL_GetError());
    }
    char buf[65536];
    int n;
    bool ok = true;
    while (ok && (n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) ok = std::fwrite(buf, 1, size_t(n), stdout) == size_t(n);
    // A short entry means the file changed under us.
    bool whole = SDL_RWtell(rw) == int(entry->size);
    SDL_RWclose(rw);
    done(wad);
    if (!ok || std::fflush(stdout) != 0) return fail("cannot write entry \"%s\": %s", name, std::strerror(errno));
    if (!whole) return fail("entry \"%s\" is cut short in %s", name, archive);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "pack" && argc == 4) return pack(argv[2], argv[3]);
    if (command == "list" && (argc == 3 || argc == 4)) return list(argv[2], argc == 4 ? argv[3] : nullptr);
    if (command == "cat" && argc == 4) return cat(argv[2], argv[3]);
    if (command == "-h" || command == "--help") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    return usage();
}
