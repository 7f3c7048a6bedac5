// The resource archive: SDL streams over its entries. Kept apart from the
// index so that what reads the archive without SDL (the movie-language
// library) does not need it.
#include "zeb_wad.h"

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <sys/types.h>

namespace {

// Returns the entry that wad_stream stored in data1. The stream does not own the entry.
zeb_wad_entry *entry_of(SDL_RWops *rw)
{
    return static_cast<zeb_wad_entry *>(rw->hidden.unknown.data1);
}

// Positions are counted from the entry's start, entry->offset in the shared file. The return value
// is the new position within the entry. For example, with offset 1000, RW_SEEK_SET 16 moves the
// file to 1016 and returns 16.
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
        // RW_SEEK_CUR starts from the file's real position, so another reader of the same FILE may
        // have moved it since this stream's last call.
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
    // Only targets before the entry's start, or more than INT_MAX past it, are refused. The result
    // has to fit the int that SDL expects back.
    if (target < base || target - base > INT_MAX) {
        SDL_SetError("Seek outside the archive entry");
        return -1;
    }
    // A zero move from the current position is a tell. The file is not repositioned for it.
    if (offset != 0 || whence != RW_SEEK_CUR) {
        if (fseeko(entry->file, off_t(target), SEEK_SET) != 0) {
            SDL_SetError("Seek failed in the archive");
            return -1;
        }
    }
    return int(target - base);
}

// Reads only whole items that end inside the entry. For example, with 10 bytes left, size 4 and
// count 5, n is 10 / 4 = 2, so 8 bytes are read.
int stream_read(SDL_RWops *rw, void *buffer, int size, int count)
{
    zeb_wad_entry *entry = entry_of(rw);
    if (!entry->file || size <= 0 || count <= 0) return 0;
    int64_t base = entry->offset;
    int64_t at = int64_t(ftello(entry->file));
    // Reads stay inside the data even when the shared file has been moved.
    if (at < base) return 0;
    int64_t remaining = base + int64_t(entry->size) - at;
    // When fewer bytes remain than one item needs, nothing is read and 0 is returned.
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

// Frees only the SDL_RWops. The entry and its file stay open.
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

// Both stream kinds need an open entry whose size fits the int sizes and positions that SDL_RWops
// uses.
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

// Reads and seeks go straight to the entry's shared file. The entry and its file must outlive the
// stream.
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

// Copies the whole entry into memory once. Later reads then do not depend on, or move, the file's
// position.
SDL_RWops *wad_memory_stream(zeb_wad_entry *entry)
{
    if (!streamable(entry)) return nullptr;
    unsigned char *copy = static_cast<unsigned char *>(zeb_alloc_zeroed(entry->size, 1));
    // Clears the end and error flags left on the shared file by earlier reads.
    std::clearerr(entry->file);
    if (fseeko(entry->file, off_t(entry->offset), SEEK_SET) == 0) std::fread(copy, 1, entry->size, entry->file);
    // SDL_RWFromMem does not take ownership of the copy. It is freed here on failure and otherwise
    // by memory_close.
    SDL_RWops *rw = SDL_RWFromMem(copy, int(entry->size));
    if (!rw) {
        zeb_free(copy);
        return nullptr;
    }
    rw->close = memory_close;
    return rw;
}
