// The resource archive: index reading, lookups and entry streams.
#include "zeb_wad.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <SDL.h>
#include <pcre2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

constexpr uint32_t ENTRY_STEP = 32;
constexpr uint64_t ENTRY_HEAD = 12; // entry word, data size, name size

constexpr uint64_t align8(uint64_t x)
{
    return (x + 7) & ~uint64_t(7);
}
static_assert(align8(0) == 0 && align8(1) == 8 && align8(8) == 8 && align8(9) == 16);

uint32_t be32(const unsigned char *b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

bool seek_to(FILE *file, uint64_t pos)
{
    return pos <= uint64_t(INT64_MAX) && fseeko(file, off_t(pos), SEEK_SET) == 0;
}

// Size of the file behind the handle; 0 when it cannot be told (the index is
// then empty, which is all an unseekable handle can safely give).
uint64_t file_size(FILE *file)
{
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(file);
    return end > 0 ? uint64_t(end) : 0;
}

zeb_array *new_entry_list(void)
{
    zeb_array *list = array_new();
    list->step = ENTRY_STEP;
    return list;
}

// Reads the entry that starts at pos. None when the file does not hold a
// whole entry there; *next is then left alone.
zeb_wad_entry *read_entry(FILE *file, uint64_t pos, uint64_t end, uint64_t *next)
{
    unsigned char head[ENTRY_HEAD];
    if (pos > end || end - pos < ENTRY_HEAD) return nullptr;
    if (!seek_to(file, pos) || std::fread(head, 1, sizeof head, file) != sizeof head) return nullptr;
    uint32_t word = be32(head), size = be32(head + 4), name_size = be32(head + 8);

    // A name size of 0 leaves no room for the NUL; a name past the end of the
    // file is a corrupt or cut entry. Checked before anything is allocated.
    uint64_t name_at = pos + ENTRY_HEAD;
    if (name_size == 0 || name_size > end - name_at) return nullptr;
    uint64_t data = align8(name_at + name_size);
    if (data > UINT32_MAX) return nullptr;
    if (size > 0 && (data > end || size > end - data)) return nullptr;

    char *name = static_cast<char *>(zeb_alloc_zeroed(name_size, 1));
    if (std::fread(name, 1, name_size, file) != name_size) {
        zeb_free(name);
        return nullptr;
    }
    name[name_size - 1] = '\0';

    zeb_wad_entry *entry = zeb_new_zeroed<zeb_wad_entry>();
    entry->word = word;
    entry->size = size;
    entry->name_size = name_size;
    entry->name = name;
    entry->offset = uint32_t(data);
    *next = align8(data + size);
    return entry;
}

zeb_wad_entry *entry_of(SDL_RWops *rw)
{
    return static_cast<zeb_wad_entry *>(rw->hidden.unknown.data1);
}

int stream_seek(SDL_RWops *rw, int offset, int whence)
{
    zeb_wad_entry *entry = entry_of(rw);
    if (!entry->file) {
        SDL_SetError("The archive is closed");
        return -1;
    }
    int64_t base = entry->offset;
    int64_t target;
    switch (whence) {
    case RW_SEEK_SET:
        target = base + offset;
        break;
    case RW_SEEK_CUR:
        target = int64_t(ftello(entry->file));
        if (target < 0) {
            SDL_SetError("Could not tell the archive position");
            return -1;
        }
        target += offset;
        break;
    case RW_SEEK_END:
        target = base + int64_t(entry->size) + offset;
        break;
    default:
        SDL_SetError("Unknown value for 'whence'");
        return -1;
    }
    if (target < base || target - base > INT_MAX) {
        SDL_SetError("Seek outside the archive entry");
        return -1;
    }
    if (offset != 0 || whence != RW_SEEK_CUR) {
        if (fseeko(entry->file, off_t(target), SEEK_SET) != 0) {
            SDL_SetError("Seek failed in the archive");
            return -1;
        }
    }
    return int(target - base);
}

int stream_read(SDL_RWops *rw, void *buffer, int size, int count)
{
    zeb_wad_entry *entry = entry_of(rw);
    if (!entry->file || size <= 0 || count <= 0) return 0;
    int64_t base = entry->offset;
    int64_t at = int64_t(ftello(entry->file));
    // Reads stay inside the data even when the shared file has been moved.
    if (at < base) return 0;
    int64_t remaining = base + int64_t(entry->size) - at;
    if (remaining < size) return 0;
    int64_t n = remaining / size;
    if (n > count) n = count;
    return int(std::fread(buffer, size_t(size), size_t(n), entry->file));
}

int stream_write(SDL_RWops *, const void *, int, int)
{
    SDL_SetError("Archive entries are read-only");
    return -1;
}

int stream_close(SDL_RWops *rw)
{
    SDL_FreeRW(rw);
    return 0;
}

// Closing a memory stream also frees the copy it reads.
int memory_close(SDL_RWops *rw)
{
    zeb_free(rw->hidden.mem.base);
    SDL_FreeRW(rw);
    return 0;
}

bool streamable(const zeb_wad_entry *entry)
{
    if (!entry || !entry->file) {
        SDL_SetError("Archive entry not opened");
        return false;
    }
    if (entry->size > uint32_t(INT_MAX)) {
        SDL_SetError("Archive entry too large for a stream");
        return false;
    }
    return true;
}

} // namespace

zeb_wad *wad_read_index(FILE *file)
{
    if (!file) return nullptr;
    zeb_wad *wad = zeb_new_zeroed<zeb_wad>();
    wad->file = file;
    wad->entries = new_entry_list();

    uint64_t end = file_size(file);
    unsigned char head[4];
    std::clearerr(file);
    if (end < sizeof head || !seek_to(file, 0) || std::fread(head, 1, sizeof head, file) != sizeof head)
        return wad;
    wad->header = be32(head);

    uint64_t pos = align8(sizeof head);
    while (zeb_wad_entry *entry = read_entry(file, pos, end, &pos)) array_push(wad->entries, entry);
    std::clearerr(file);
    return wad;
}

zeb_wad *wad_open(const char *path)
{
    FILE *file = path ? std::fopen(path, "rb") : nullptr;
    return file ? wad_read_index(file) : nullptr;
}

void wad_close(zeb_wad *wad)
{
    if (!wad || !wad->file) return;
    std::fclose(wad->file);
    wad->file = nullptr;
    for (uint32_t i = 0; i < wad->entries->count; i++)
        static_cast<zeb_wad_entry *>(array_get(wad->entries, i))->file = nullptr;
}

void wad_free(zeb_wad *wad)
{
    if (!wad) return;
    for (uint32_t i = 0; i < wad->entries->count; i++) {
        zeb_wad_entry *entry = static_cast<zeb_wad_entry *>(array_get(wad->entries, i));
        zeb_free(entry->name);
        zeb_free(entry);
    }
    array_free(wad->entries);
    zeb_free(wad);
}

zeb_wad_entry *wad_open_entry(zeb_wad *wad, zeb_wad_entry *entry)
{
    if (wad->file) {
        std::clearerr(wad->file);
        fseeko(wad->file, off_t(entry->offset), SEEK_SET);
    }
    entry->file = wad->file;
    entry->in_use = 1;
    return entry;
}

zeb_wad_entry *wad_find(zeb_wad *wad, const char *name)
{
    for (uint32_t i = 0; i < wad->entries->count; i++) {
        zeb_wad_entry *entry = static_cast<zeb_wad_entry *>(array_get(wad->entries, i));
        if (std::strcmp(entry->name, name) == 0) return wad_open_entry(wad, entry);
    }
    errno = ENOENT;
    return nullptr;
}

zeb_array *wad_list(zeb_wad *wad, const char *pattern)
{
    int code;
    PCRE2_SIZE at;
    pcre2_code *re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &code,
                                   &at, nullptr);
    if (!re) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
        std::fprintf(stderr, "pcre_compile failed for text \"%s\" at offset %d. error was: \"%s\"\n", pattern,
                     int(at), reinterpret_cast<const char *>(message));
        std::exit(1);
    }
    pcre2_match_data *match = pcre2_match_data_create_from_pattern(re, nullptr);
    zeb_array *found = new_entry_list();
    for (uint32_t i = 0; i < wad->entries->count; i++) {
        zeb_wad_entry *entry = static_cast<zeb_wad_entry *>(array_get(wad->entries, i));
        if (pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(entry->name), std::strlen(entry->name), 0, 0, match,
                        nullptr) >= 0)
            array_push(found, entry);
    }
    pcre2_match_data_free(match);
    pcre2_code_free(re);
    return found;
}

SDL_RWops *wad_stream(zeb_wad_entry *entry)
{
    if (!streamable(entry)) return nullptr;
    SDL_RWops *rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->seek = stream_seek;
    rw->read = stream_read;
    rw->write = stream_write;
    rw->close = stream_close;
    rw->type = WAD_STREAM_TYPE;
    rw->hidden.unknown.data1 = entry;
    return rw;
}

SDL_RWops *wad_memory_stream(zeb_wad_entry *entry)
{
    if (!streamable(entry)) return nullptr;
    unsigned char *copy = static_cast<unsigned char *>(zeb_alloc_zeroed(entry->size, 1));
    std::clearerr(entry->file);
    if (fseeko(entry->file, off_t(entry->offset), SEEK_SET) == 0) std::fread(copy, 1, entry->size, entry->file);
    SDL_RWops *rw = SDL_RWFromMem(copy, int(entry->size));
    if (!rw) {
        zeb_free(copy);
        return nullptr;
    }
    rw->close = memory_close;
    return rw;
}
