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
    str_clear_high_bits(piece, n);
    char *equals = strchr(piece, '=');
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
    keyed_set_owned(table, name, static_cast<uint32_t>(strlen(name) + 1), str_dup(value));
}

bool write_all(FILE *f, const char *bytes, size_t n)
{
    return fwrite(bytes, 1, n, f) == n;
}

bool write_entries(FILE *f, const KeyedTable *table, int scrambled)
{
    zeb_array keys;
    array_init(&keys);
    keyed_keys(table, &keys);
    zeb_array line;
    array_init(&line);
    bool ok = true;
    for (uint32_t i = 0; ok && i < keys.count; i++) {
        auto *name = static_cast<const char *>(array_get(&keys, i));
        auto *value = static_cast<const char *>(keyed_get(table, name, uint32_t(strlen(name) + 1)));
        if (!*name || !value || !*value)
            continue;
        line.count = 0;
        text_append(&line, name);
        text_append(&line, "=");
        text_append(&line, value);
        text_append(&line, "\n");
        auto *bytes = static_cast<char *>(line.items);
        if (scrambled)
            for (uint32_t b = 0; b < line.count; b++)
                if (bytes[b] != '\n')
                    bytes[b] = static_cast<char>(bytes[b] | 0x80);
        ok = write_all(f, bytes, line.count);
    }
    array_free_storage(&line);
    array_free_storage(&keys);
    return ok;
}

// Permission bits for the new file: those of the file it replaces, else what
// a newly created file would get.
mode_t new_file_mode(const char *path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes a rename in the folder of path durable; a failure here changes
// nothing the caller could act on.
void sync_folder_of(const char *path)
{
    const char *slash = strrchr(path, '/');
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
    return 1;
}

int settings_write(const char *path, const KeyedTable *table, int scrambled)
{
    if (!path || !*path)
        return 0;
    char *temp_path = str_concat(path, ".XXXXXX");
    int fd = mkstemp(temp_path);
    if (fd < 0) {
        zeb_warn("cannot create %s: %s", temp_path, strerror(errno));
        zeb_free(temp_path);
        return 0;
    }
    fchmod(fd, new_file_mode(path));
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp_path);
        zeb_free(temp_path);
        return 0;
    }
    bool ok = write_entries(f, table, scrambled);
    ok = fflush(f) == 0 && ok;
    ok = ok && fsync(fileno(f)) == 0;
    ok = fclose(f) == 0 && ok;
    ok = ok && rename(temp_path, path) == 0;
    if (ok) {
        sync_folder_of(path);
    } else {
        zeb_warn("cannot write %s", path);
        unlink(temp_path);
    }
    zeb_free(temp_path);
    return ok;
}
