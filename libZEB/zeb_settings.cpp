// zeb_settings: reading and writing settings files.
#include "zeb_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line piece as the C runtime's line reader gives it from a 128-byte buffer.
constexpr int PIECE_BUFFER = 128;

void read_piece(char *piece, int mode, KeyedTable *table)
{
    size_t n = strlen(piece);
    // Text mode: a carriage return before the newline is part of the line end.
    if (n >= 2 && piece[n - 2] == '\r' && piece[n - 1] == '\n') {
        piece[n - 2] = '\n';
        piece[n - 1] = '\0';
        n--;
    }
    // Clearing bit 7 makes scrambled and plain files read alike.
    str_clear_high_bits(piece, n);
    char *equals = strchr(piece, '=');
    // Only the first "=" splits the piece, so "a=b=c" gives name "a" and value "b=c".
    if (!equals || equals == piece)
        return;
    *equals = '\0';
    char *name = piece;
    char *value = equals + 1;
    if (mode & SETTINGS_REMOVE_BLANKS) {
        str_remove_chars(name, " \t");
        str_remove_chars(value, " \t");
    } else if (mode & SETTINGS_TRIM) {
        str_trim(name);
        str_trim(value);
    }
    if (!*name || !*value)
        return;
    // The key length includes the terminating zero, and the table owns the copied value.
    keyed_set_owned(table, name, static_cast<uint32_t>(strlen(name) + 1), str_dup(value));
}

void append_entries(zeb_array *text, const KeyedTable *table, int scrambled)
{
    zeb_array keys;
    array_init(&keys);
    keyed_keys(table, &keys);
    for (uint32_t i = 0; i < keys.count; i++) {
        auto *name = static_cast<const char *>(array_get(&keys, i));
        auto *value = static_cast<const char *>(keyed_get(table, name, uint32_t(strlen(name) + 1)));
        // Empty names or values are skipped here as on reading, so reading back what was written
        // gives the same table.
        if (!*name || !value || !*value)
            continue;
        uint32_t start = text->count;
        text_append(text, name);
        text_append(text, "=");
        text_append(text, value);
        text_append(text, "\n");
        auto *bytes = static_cast<char *>(text->items);
        // Every byte of the entry but the newline gets bit 7 set, e.g. "=" 0x3D becomes 0xBD, so
        // fgets still splits lines.
        if (scrambled)
            for (uint32_t b = start; b < text->count; b++)
                if (bytes[b] != '\n')
                    bytes[b] = static_cast<char>(bytes[b] | 0x80);
    }
    array_free_storage(&keys);
}

// Permission bits for the new file: those of the file it replaces, else what
// a newly created file would get.
mode_t new_file_mode(const char *path)
{
    struct stat st;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (stat(path, &st) == 0)
        return st.st_mode & 07777;
    // umask can be read only by setting it, so it is restored at once; a mask of 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes a rename in the folder of path durable; a failure here changes
// nothing the caller could act on.
void sync_folder_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    // "/x" gives "/", "a/b" gives "a", and a path without "/" gives ".".
    char *folder = slash ? str_dup_n(path, slash == path ? 1 : size_t(slash - path)) : str_dup(".");
    int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    zeb_free(folder);
}

}  // namespace

int settings_read(const char *path, int mode, KeyedTable *table)
{
    if (!path)
        return 0;
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    char piece[PIECE_BUFFER];
    while (fgets(piece, sizeof piece, f))
        read_piece(piece, mode, table);
    fclose(f);
    // Returns 1 once the file opened, even when it held no pairs.
    return 1;
}

int settings_write(const char *path, const KeyedTable *table, int scrambled)
{
    zeb_array text;
    array_init(&text);
    text.step = 256;
    append_entries(&text, table, scrambled);
    // With no entries the count is 0, so an empty file replaces the old one.
    int ok = file_replace(path, text.items, text.count);
    array_free_storage(&text);
    return ok;
}

int file_replace(const char *path, const void *bytes, size_t size)
{
    if (!path || !*path)
        return 0;
    // The temporary file sits in the same folder, so the rename stays on one filesystem; mkstemp
    // fills the X's and creates the file exclusively.
    char *temp_path = str_concat(path, ".XXXXXX");
    int fd = mkstemp(temp_path);
    if (fd < 0) {
        zeb_warn("cannot create %s: %s", temp_path, strerror(errno));
        zeb_free(temp_path);
        return 0;
    }
    fchmod(fd, new_file_mode(path));
    bool ok = true;
    const char *p = static_cast<const char *>(bytes);
    size_t left = size;
    while (ok && left > 0) {
        // Short writes continue from where they stopped, EINTR retries, and a zero write counts as
        // a failure so the loop cannot spin forever.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= size_t(n);
        }
    }
    // Flushing before the rename means the name never points at data that is not yet on disk.
    ok = ok && fsync(fd) == 0;
    // close runs even after a failure, so the descriptor is never left open.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp_path, path) == 0;
    if (ok) {
        sync_folder_of(path);
    } else {
        zeb_warn("cannot write %s", path);
        // The temporary file is removed on any failure, leaving the old file untouched.
        unlink(temp_path);
    }
    zeb_free(temp_path);
    return ok;
}
