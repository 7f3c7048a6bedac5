// zeb_wad: the resource archive ("data.wad").
//
// An archive is a flat run of named entries. All integers are unsigned 32-bit
// big-endian; "align" means advancing to the next multiple of 8 from the start
// of the file (padding bytes may hold anything):
//
//   header word (4)  align
//   entries, each starting at a multiple of 8:
//     entry word (4)  data size (4)  name size (4, NUL included)
//     name (name size bytes; its last byte is read as NUL whatever it holds)
//     align  data (data size bytes)  align
//
// The index is read once into memory. Lookups and listings return borrowed
// entries that live until wad_free. Every entry reads through the archive's one
// shared file handle, so only one entry can be read at a time, and a reader
// positions the file first (wad_find and wad_open_entry do).
#pragma once

#include "zeb_util.h"

#include <cstdint>
#include <cstdio>

struct SDL_RWops;

struct zeb_wad_entry {
    uint32_t word;       // entry word, kept but not interpreted
    uint32_t size;       // data size in bytes
    uint32_t name_size;  // name bytes including the terminating NUL
    char *name;          // owned by the entry
    uint32_t offset;     // absolute file offset of the first data byte
    int in_use;          // 1 once the entry has been opened
    FILE *file;          // the archive's handle, set when the entry is opened
};

struct zeb_wad {
    uint32_t header;     // header word, kept but not interpreted
    zeb_array *entries;  // zeb_wad_entry pointers in file order (step 32)
    FILE *file;          // the open archive, shared by every reader
};

// Type tag of the streams made by wad_stream.
constexpr uint32_t WAD_STREAM_TYPE = 43;

// Builds the index of the archive open for reading in file (which the archive
// then holds until wad_close). Any file gives an index: the index ends at the
// last whole entry before a truncated or corrupt one (a name size of 0, or a
// name or data running past the end of the file). None only for no file.
zeb_wad *wad_read_index(FILE *file);

// Opens path for reading and reads its index; none when it cannot be opened.
zeb_wad *wad_open(const char *path);

// Closes the archive's file and forgets it (entries forget it too, so their
// streams read nothing afterwards).
void wad_close(zeb_wad *wad);

// Frees every entry, its name, the list and the record. Does not close the
// file: call wad_close first for an archive from wad_open.
void wad_free(zeb_wad *wad);

// The first entry named exactly name, opened (see wad_open_entry); none with
// errno set to ENOENT when there is none.
zeb_wad_entry *wad_find(zeb_wad *wad, const char *name);

// A new list (step 32, free with array_free) of the entries whose names the
// regular expression matches anywhere, in index order. A pattern that does not
// compile is reported on standard error and ends the process with status 1.
zeb_array *wad_list(zeb_wad *wad, const char *pattern);

// Clears the file's error and end-of-file state, positions it at the entry's
// data and marks the entry opened. Reading the file then yields the data.
zeb_wad_entry *wad_open_entry(zeb_wad *wad, zeb_wad_entry *entry);

// A read-only stream over the entry's data, reading the shared file at its
// current position: seek positions are relative to the start of the data, and
// reads never go outside the data. Seeking to before the data fails (-1).
// Closing the stream frees it and leaves the archive open. None when the
// entry has not been opened or is too large for a stream.
SDL_RWops *wad_stream(zeb_wad_entry *entry);

// A memory stream over a copy of the entry's whole data (the file is
// repositioned at the data first; bytes the file cannot supply read as zero).
// The copy belongs to the stream: it stays valid until the stream is closed,
// and closing the stream frees it. None when the entry has not been opened or
// is too large for a stream.
SDL_RWops *wad_memory_stream(zeb_wad_entry *entry);
