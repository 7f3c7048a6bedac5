// The resource archive: index reading and lookups (the entry streams are in
// zeb_wad_stream.cpp).
#include "zeb_wad.h"

// Selects the 8-bit code-unit API of PCRE2; it has to be defined before the include for the
// unsuffixed names used in wad_list to resolve.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

constexpr uint32_t ENTRY_STEP = 32;
// Three 4-byte big-endian words: entry word, data size, name size.
constexpr uint64_t ENTRY_HEAD = 12; // entry word, data size, name size

constexpr uint64_t align8(uint64_t x)
{
    // Rounds up to the next multiple of 8, e.g. 13 + 7 = 20, masked to 16.
    return (x + 7) & ~uint64_t(7);
}
static_assert(align8(0) == 0 && align8(1) == 8 && align8(8) == 8 && align8(9) == 16);

uint32_t be32(const unsigned char *b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

bool seek_to(FILE *file, uint64_t pos)
{
    // Rejects offsets that would turn negative when cast to off_t.
    return pos <= uint64_t(INT64_MAX) && fseeko(file, off_t(pos), SEEK_SET) == 0;
}

// Size of the file behind the handle; 0 when it cannot be told (the index is
// then empty, which is all an unseekable handle can safely give).
uint64_t file_size(FILE *file)
{
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(file);
    // ftello gives -1 on failure; that and an empty file both become 0.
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
    // Tested before subtracting so the unsigned difference cannot wrap.
    if (pos > end || end - pos < ENTRY_HEAD) return nullptr;
    if (!seek_to(file, pos) || std::fread(head, 1, sizeof head, file) != sizeof head) return nullptr;
    uint32_t word = be32(head), size = be32(head + 4), name_size = be32(head + 8);

    // A name size of 0 leaves no room for the NUL; a name past the end of the
    // file is a corrupt or cut entry. Checked before anything is allocated.
    uint64_t name_at = pos + ENTRY_HEAD;
    // name_at cannot pass end here, since at least 12 bytes remained after pos.
    if (name_size == 0 || name_size > end - name_at) return nullptr;
    // E.g. pos 8: the name starts at 20, and a 5-byte name makes data start at align8(25) = 32.
    uint64_t data = align8(name_at + name_size);
    // The data offset is stored as 32 bits.
    if (data > UINT32_MAX) return nullptr;
    // Empty data is accepted even when its aligned start lies past the end; the next call then
    // stops at pos > end.
    if (size > 0 && (data > end || size > end - data)) return nullptr;

    char *name = static_cast<char *>(zeb_alloc_zeroed(name_size, 1));
    if (std::fread(name, 1, name_size, file) != name_size) {
        zeb_free(name);
        return nullptr;
    }
    // Forces termination whatever the last stored byte held.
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

} // namespace

zeb_wad *wad_read_index(FILE *file)
{
    if (!file) return nullptr;
    zeb_wad *wad = zeb_new_zeroed<zeb_wad>();
    wad->file = file;
    wad->entries = new_entry_list();

    uint64_t end = file_size(file);
    unsigned char head[4];
    // Clears any state that file_size's seek to the end may have left.
    std::clearerr(file);
    if (end < sizeof head || !seek_to(file, 0) || std::fread(head, 1, sizeof head, file) != sizeof head)
        return wad;
    wad->header = be32(head);

    // The first entry starts at 8, after the header word and its padding.
    uint64_t pos = align8(sizeof head);
    while (zeb_wad_entry *entry = read_entry(file, pos, end, &pos)) array_push(wad->entries, entry);
    // Clears the end-of-file or error state left by the failed last read, so later readers start
    // clean.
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
    // Also cleared on each entry so their streams stop using the closed handle.
    for (uint32_t i = 0; i < wad->entries->count; i++)
        static_cast<zeb_wad_entry *>(array_get(wad->entries, i))->file = nullptr;
}

void wad_free(zeb_wad *wad)
{
    if (!wad) return;
    // The list holds only pointers, so entries and names are freed here before array_free.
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
    // After wad_close there is no file, and the entry's file becomes null.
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
        // Linear scan; the first match is opened, which repositions the shared file.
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
        // An empty message is printed when the text cannot be fetched.
        if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
        std::fprintf(stderr, "pcre_compile failed for text \"%s\" at offset %d. error was: \"%s\"\n", pattern,
                     int(at), reinterpret_cast<const char *>(message));
        std::exit(1);
    }
    // Match data is sized for this pattern and reused for every name.
    pcre2_match_data *match = pcre2_match_data_create_from_pattern(re, nullptr);
    zeb_array *found = new_entry_list();
    for (uint32_t i = 0; i < wad->entries->count; i++) {
        zeb_wad_entry *entry = static_cast<zeb_wad_entry *>(array_get(wad->entries, i));
        // Start offset 0 with no anchoring, so a match anywhere in the name counts.
        if (pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(entry->name), std::strlen(entry->name), 0, 0, match,
                        nullptr) >= 0)
            array_push(found, entry);
    }
    pcre2_match_data_free(match);
    pcre2_code_free(re);
    return found;
}
