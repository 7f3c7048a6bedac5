// zeb_settings: small settings files of "name=value" lines.
//
// A file may be stored plain or scrambled (bit 7 set on every byte but the
// newline); reading clears bit 7, so both read the same. In memory the
// settings live in the caller's keyed table, keyed by the name with its
// terminating zero, the table owning copies of names and values.
#pragma once

#include <cstddef>

#include "zeb_keyed.h"

// settings_read modes (bits).
constexpr int SETTINGS_REMOVE_BLANKS = 1;  // drop every space and tab
constexpr int SETTINGS_TRIM = 2;           // trim white space at both ends

// Reads the file into table (values stored with keyed_set_owned, a later line
// for the same name winning). Lines are taken in pieces of at most 127
// characters; a piece without "=", or starting with it, is skipped, and so
// are pairs whose name or value ends up empty. Returns 0 when the file cannot
// be opened (table unchanged), else 1.
int settings_read(const char *path, int mode, KeyedTable *table);

// Writes every entry with a non-empty name and value as "name=value\n", in
// keyed_keys order. The file is replaced as a whole: a temporary file in the
// same folder is written, flushed to disk and renamed over the old one, so on
// any failure the old file stays as it was. Returns 1 on success, else 0.
int settings_write(const char *path, const KeyedTable *table, int scrambled);

// Replaces the file at path with size bytes, the same way: a temporary file
// in the same folder, written, flushed to disk and renamed over the old one.
// Returns 1 on success; on failure the old file is left as it was.
int file_replace(const char *path, const void *bytes, size_t size);
