// Resource archive: index reading, lookups, listings and entry streams.
#include "zeb_wad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// One raw entry as written to the file. name_size < 0 means name + NUL.
struct Raw {
    std::string name;
    std::string data;
    uint32_t word = 0;
    int64_t name_size = -1;
};

// Appends v as four bytes, most significant first, so 0xCAFEBABE becomes CA FE BA BE; every number
// in the archive is written this way.
void put32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xff));
}

// Appends fill until the length is a multiple of 8, e.g. 20 bytes get 4 more and 24 bytes get
// none.
void pad(std::string &out, char fill)
{
    while (out.size() % 8) out.push_back(fill);
}

// Archive bytes; ends[i] is the offset just past entry i's data. Padding is
// filled with 0xAA to show that its value does not matter.
std::string build(uint32_t header, const std::vector<Raw> &entries, std::vector<size_t> *ends = nullptr)
{
    // Layout: the header word padded to 8, then for each entry a 12-byte head (word, data size,
    // name size), the name, padding, the data and padding. With header 1 and entry a/AAAA, the
    // head sits at 8, the name at 20, the data at 24 ending at 28, and the next entry at 32.
    std::string out;
    put32(out, header);
    pad(out, '\xAA');
    for (const Raw &e : entries) {
        // With an explicit name_size, the name is written without a NUL and the size field may
        // differ from the bytes written; name size 0 with an empty name writes no name bytes at
        // all.
        std::string name = e.name_size < 0 ? e.name + '\0' : e.name;
        put32(out, e.word);
        put32(out, uint32_t(e.data.size()));
        put32(out, e.name_size < 0 ? uint32_t(name.size()) : uint32_t(e.name_size));
        out += name;
        pad(out, '\xAA');
        out += e.data;
        // Recorded before the trailing padding, so a file cut exactly here still holds all of this
        // entry's data.
        if (ends) ends->push_back(out.size());
        pad(out, '\xAA');
    }
    return out;
}

// An archive over a real temporary file holding the given bytes.
struct Archive {
    zeb_wad *wad = nullptr;
    // Writes the bytes to a temporary file and hands the open FILE to wad_read_index; the
    // destructor closes and frees the archive.
    explicit Archive(const std::string &bytes)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::rewind(f);
        wad = wad_read_index(f);
    }
    ~Archive()
    {
        wad_close(wad);
        wad_free(wad);
    }
    zeb_wad_entry *at(uint32_t i) const { return static_cast<zeb_wad_entry *>(array_get(wad->entries, i)); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> r;
        for (uint32_t i = 0; i < wad->entries->count; i++) r.push_back(at(i)->name);
        return r;
    }
};

std::vector<std::string> names_of(zeb_array *list)
{
    std::vector<std::string> r;
    for (uint32_t i = 0; i < list->count; i++) r.push_back(static_cast<zeb_wad_entry *>(array_get(list, i))->name);
    return r;
}

// Reads 1-byte items, 7 per call, until a call returns 0 or less, so a 10-byte entry takes reads
// of 7, 3 and then 0.
std::string read_all(SDL_RWops *rw)
{
    std::string r;
    char buf[7]; // odd size: several reads per entry
    int n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) r.append(buf, size_t(n));
    return r;
}

using Names = std::vector<std::string>;

// Copy of s with one byte replaced; the tests use it to set the top byte of a big-endian size
// field.
std::string with_byte(std::string s, size_t at, char c)
{
    s.replace(at, 1, 1, c);
    return s;
}

} // namespace

TEST(WadIndex, ReadsEntriesInFileOrder)
{
    // The explicit length keeps the embedded NUL and the high bytes, so the data is compared as
    // raw bytes.
    std::string bin("\0\x01\xff\x80zz", 6);
    Archive a(build(0xCAFEBABE, {{"mvs/title.vud", "movie text", 7}, {"img/a.png", bin, 0xFFFFFFFF}}));
    ASSERT_NE(a.wad, nullptr);
    EXPECT_EQ(a.wad->header, 0xCAFEBABEu);
    EXPECT_EQ(a.wad->entries->step, 32u);
    ASSERT_EQ(a.names(), (Names{"mvs/title.vud", "img/a.png"}));
    EXPECT_EQ(a.at(0)->word, 7u);
    EXPECT_EQ(a.at(1)->word, 0xFFFFFFFFu);
    // The 13 name bytes plus the NUL that build adds.
    EXPECT_EQ(a.at(0)->name_size, 14u);
    EXPECT_EQ(a.at(1)->size, 6u);
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(a.at(i)->offset % 8, 0u);
        // Reading the index opens nothing: every entry starts unused and without a file.
        EXPECT_EQ(a.at(i)->in_use, 0);
        EXPECT_EQ(a.at(i)->file, nullptr);
    }
    ASSERT_NE(wad_find(a.wad, "img/a.png"), nullptr);
    char got[6];
    // wad_find left the archive's own FILE at the entry's data, so a plain fread returns it.
    ASSERT_EQ(std::fread(got, 1, 6, a.wad->file), 6u);
    EXPECT_EQ(std::string(got, 6), bin);
}

// Every kind of odd or damaged file gives an index of the whole entries before
// the damage, and nothing is read or allocated past the end of the file.
TEST(WadIndex, OddAndDamagedFiles)
{
    std::vector<size_t> ends;
    const std::string good = build(1, {{"a", "AAAA"}, {"b", "BBBBBBBBB"}}, &ends);
    // Rounds 28, the end of a's data, up to the next multiple of 8, where b's head starts.
    const size_t second = (ends[0] + 7) / 8 * 8; // where the second entry starts
    ASSERT_EQ(second, 32u);
    // In the cases, second+4 is the top byte of b's data size and second+8 the top byte of its
    // name size, so 9 becomes 0x01000009 or 0xFF000009 and 2 becomes 0x7F000002 or 0xFFFF0002;
    // cutting 7 from the 64-byte file leaves 57, exactly the end of b's data.
    struct Case {
        const char *what;
        std::string bytes;
        Names names;
    } cases[] = {
        {"empty file", "", {}},
        {"part of a header", std::string("\0\0", 2), {}},
        {"header word only", std::string("\0\0\0\1", 4), {}},
        {"header and padding", build(1, {}), {}},
        {"size-0 entry", build(1, {{"empty", ""}, {"next", "x"}}), {"empty", "next"}},
        {"size-0 entry at the very end", build(1, {{"a", "AAAA"}, {"z", ""}}), {"a", "z"}},
        {"name without its NUL loses a byte", build(1, {{"abcd", "x", 0, 4}}), {"abc"}},
        {"one-byte name without NUL is empty", build(1, {{"q", "x", 0, 1}, {"b", "y"}}), {"", "b"}},
        {"duplicate names kept", build(1, {{"d", "1"}, {"d", "2"}}), {"d", "d"}},
        {"name size 0 ends the index", build(1, {{"a", "A"}, {"", "B", 0, 0}, {"c", "C"}}), {"a"}},
        {"name size past the end", with_byte(good, second + 8, '\x7f'), {"a"}},
        {"huge name size", with_byte(with_byte(good, second + 8, '\xff'), second + 9, '\xff'), {"a"}},
        {"data size past the end", with_byte(good, second + 4, '\x01'), {"a"}},
        {"huge data size", with_byte(good, second + 4, '\xff'), {"a"}},
        {"partial entry head", good + std::string("\0\0\0\0\0\0\0\5", 8), {"a", "b"}},
        {"trailing bytes", good + "zz", {"a", "b"}},
        {"padding missing after the last data", good.substr(0, good.size() - 7), {"a", "b"}},
    };
    for (const Case &c : cases) {
        Archive a(c.bytes);
        ASSERT_NE(a.wad, nullptr) << c.what;
        EXPECT_EQ(a.names(), c.names) << c.what;
    }
}

// Cutting an archive anywhere keeps exactly the entries whose data lies wholly
// before the cut.
TEST(WadIndex, TruncatedArchiveEndsAtLastWholeEntry)
{
    std::vector<size_t> ends;
    const std::string full = build(9, {{"first", "0123456789"}, {"mid/dle", "m"}, {"last.bin", std::string(17, 'z')}}, &ends);
    const Names all = {"first", "mid/dle", "last.bin"};
    for (size_t cut = 0; cut <= full.size(); cut++) {
        Archive a(full.substr(0, cut));
        // Counts entries whose data end (42, 73, 121) is at or before the cut, so cut 73 keeps
        // first and mid/dle but cut 72 keeps only first.
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) whole++;
        Names expected(all.begin(), all.begin() + long(whole));
        EXPECT_EQ(a.names(), expected) << "cut at " << cut;
    }
}

// Both a null FILE and a path that cannot be opened give a null archive, not an empty one.
TEST(WadIndex, NoFileGivesNone)
{
    EXPECT_EQ(wad_read_index(nullptr), nullptr);
    EXPECT_EQ(wad_open("/nonexistent/folder/data.wad"), nullptr);
}

// Lookup is by exact, case-sensitive name: prefixes, longer names and the empty name fail with
// ENOENT, and of two entries named dup the first is returned, marked in use and sharing the
// archive's FILE.
TEST(WadFind, FirstOfTheNameOpenedElseEnoent)
{
    Archive a(build(0, {{"x", "one"}, {"dup", "first"}, {"dup", "second"}, {"Dup", "case"}}));
    struct Case {
        const char *name;
        const char *data; // null: not found
    } cases[] = {
        {"dup", "first"}, {"Dup", "case"}, {"x", "one"}, {"du", nullptr}, {"dupe", nullptr}, {"", nullptr},
    };
    for (const Case &c : cases) {
        // Cleared so that an ENOENT seen below can only come from this wad_find call.
        errno = 0;
        zeb_wad_entry *e = wad_find(a.wad, c.name);
        if (!c.data) {
            EXPECT_EQ(e, nullptr) << c.name;
            EXPECT_EQ(errno, ENOENT) << c.name;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->in_use, 1);
        EXPECT_EQ(e->file, a.wad->file);
        std::string got(e->size, '\0');
        ASSERT_EQ(std::fread(got.data(), 1, got.size(), a.wad->file), got.size()) << c.name;
        EXPECT_EQ(got, c.data);
    }
    EXPECT_EQ(a.at(2)->in_use, 0); // the second "dup" is never opened
}

TEST(WadFind, OpenEntryClearsEndOfFileAndRepositions)
{
    Archive a(build(0, {{"a", "alpha"}, {"b", "beta"}}));
    char c;
    // Reading at the end sets the FILE's end-of-file flag; wad_open_entry is then expected to
    // clear it and seek to a's data.
    std::fseek(a.wad->file, 0, SEEK_END);
    EXPECT_EQ(std::fread(&c, 1, 1, a.wad->file), 0u);
    ASSERT_TRUE(std::feof(a.wad->file));
    EXPECT_EQ(wad_open_entry(a.wad, a.at(0)), a.at(0));
    EXPECT_FALSE(std::feof(a.wad->file));
    ASSERT_EQ(std::fread(&c, 1, 1, a.wad->file), 1u);
    EXPECT_EQ(c, 'a');
}

TEST(WadList, PatternsMatchAnywhereInIndexOrder)
{
    Archive a(build(0, {{"mvs/a.vud", "1"},
                        {"mvs/a.vud.bak", "2"},
                        {"x/mvs/b.vud", "3"},
                        {"img/mvs.png", "4"},
                        {"mvs/a.vud", "5"},
                        {"MVS/c.vud", "6"}}));
    struct Case {
        const char *pattern;
        Names names;
    } cases[] = {
        {"mvs/.+\\.vud$", {"mvs/a.vud", "x/mvs/b.vud", "mvs/a.vud"}},
        {"^mvs/", {"mvs/a.vud", "mvs/a.vud.bak", "mvs/a.vud"}},
        {"png", {"img/mvs.png"}},
        {"", {"mvs/a.vud", "mvs/a.vud.bak", "x/mvs/b.vud", "img/mvs.png", "mvs/a.vud", "MVS/c.vud"}},
        {"nothing", {}},
    };
    for (const Case &c : cases) {
        zeb_array *list = wad_list(a.wad, c.pattern);
        EXPECT_EQ(list->step, 32u) << c.pattern;
        EXPECT_EQ(names_of(list), c.names) << c.pattern;
        // The list belongs to the caller, which frees it here.
        array_free(list);
    }
}

// An unbalanced parenthesis ends the process with status 1, and the message names the pattern,
// offset 6 (its length) and the compile error.
TEST(WadListDeathTest, BadPatternExitsWithStatusOne)
{
    Archive a(build(0, {{"a", "1"}}));
    EXPECT_EXIT(wad_list(a.wad, "mvs/(a"), testing::ExitedWithCode(1),
                "pcre_compile failed for text \"mvs/\\(a\" at offset 6\\. error was: \"missing closing parenthesis\"");
}

// Positions are relative to the entry's 10 data bytes: seeking past the end is allowed (15), but
// seeking before the start or using an unknown whence gives -1.
TEST(WadStream, SeekConfinedToTheEntry)
{
    Archive a(build(0, {{"before", "bbbbbbbbbbbbbbbb"}, {"e", "0123456789"}, {"after", "aaaa"}}));
    zeb_wad_entry *e = wad_find(a.wad, "e");
    ASSERT_NE(e, nullptr);
    SDL_RWops *rw = wad_stream(e);
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(rw->type, 43u);
    struct Case {
        int offset, whence, result;
        const char *error; // expected SDL error after a failure
    } cases[] = {
        {0, RW_SEEK_CUR, 0, nullptr},   // wad_find left the file at the data
        {4, RW_SEEK_SET, 4, nullptr},   {2, RW_SEEK_CUR, 6, nullptr},   {0, RW_SEEK_CUR, 6, nullptr},
        {-6, RW_SEEK_CUR, 0, nullptr},  {0, RW_SEEK_END, 10, nullptr},  {-3, RW_SEEK_END, 7, nullptr},
        {5, RW_SEEK_END, 15, nullptr},  {-1, RW_SEEK_SET, -1, nullptr}, {-11, RW_SEEK_END, -1, nullptr},
        {3, 7, -1, "Unknown value for 'whence'"},
    };
    int where = 0;
    for (const Case &c : cases) {
        SDL_ClearError();
        int r = SDL_RWseek(rw, c.offset, c.whence);
        EXPECT_EQ(r, c.result) << c.offset << " " << c.whence;
        if (r >= 0) where = r;
        if (c.error) {
            EXPECT_STREQ(SDL_GetError(), c.error);
        }
        // A failed seek leaves the position alone.
        EXPECT_EQ(SDL_RWtell(rw), where) << c.offset << " " << c.whence;
    }
    // The stream is read-only: a write returns -1.
    EXPECT_EQ(SDL_RWwrite(rw, "x", 1, 1), -1);
    SDL_RWclose(rw);
}

// A read returns only whole items that fit before the entry's end: at position 0, five 4-byte
// items give 2 (8 bytes), and at position 7 one 4-byte item gives 0 since only 3 bytes remain.
TEST(WadStream, ReadsWholeItemsInsideTheEntry)
{
    Archive a(build(0, {{"before", "bbbbbbbbbbbbbbbbbbbbbbbb"}, {"e", "0123456789"}, {"after", "aaaaaaaa"}}));
    zeb_wad_entry *e = wad_find(a.wad, "e");
    SDL_RWops *rw = wad_stream(e);
    ASSERT_NE(rw, nullptr);
    struct Case {
        int seek_end;    // position, as an offset from the end
        int size, count; // item size and count asked
        int items;       // items read
        const char *bytes;
    } cases[] = {
        {-10, 4, 5, 2, "01234567"}, {-10, 1, 3, 3, "012"}, {-10, 10, 1, 1, "0123456789"}, {-10, 11, 1, 0, ""},
        {-3, 2, 9, 1, "78"},        {-3, 3, 1, 1, "789"},  {-3, 4, 1, 0, ""},             {0, 1, 1, 0, ""},
        {4, 1, 8, 0, ""},           {-10, 0, 4, 0, ""},    {-10, 1, 0, 0, ""},            {-10, 1, -1, 0, ""},
    };
    for (const Case &c : cases) {
        // Zeroed so that std::string(buf) stops right after the bytes read.
        char buf[64] = {};
        // Each case seeks from the end first, so none depends on where the last read stopped;
        // seek_end 4 lands at 14, past the data.
        SDL_RWseek(rw, c.seek_end, RW_SEEK_END);
        int n = SDL_RWread(rw, buf, c.size, c.count);
        EXPECT_EQ(n, c.items) << c.seek_end << " " << c.size << "x" << c.count;
        EXPECT_EQ(std::string(buf), c.bytes) << c.seek_end << " " << c.size << "x" << c.count;
    }
    // The shared file moved to another entry's data: nothing of it is read.
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    EXPECT_EQ(read_all(rw), "0123456789");
    for (const char *other : {"before", "after"}) {
        wad_find(a.wad, other);
        EXPECT_EQ(read_all(rw), "") << other;
    }
    SDL_RWclose(rw);
}

// Closing a stream leaves the archive's FILE open, so the entry is found again; after wad_close
// the archive and entry files are null, an existing stream reads nothing, and no new stream of
// either kind is made.
TEST(WadStream, ClosingLeavesTheArchiveOpenAndClosedArchiveReadsNothing)
{
    Archive a(build(0, {{"e", "data"}}));
    zeb_wad_entry *e = wad_find(a.wad, "e");
    SDL_RWops *rw = wad_stream(e);
    SDL_RWclose(rw);
    ASSERT_EQ(wad_find(a.wad, "e"), e);
    rw = wad_stream(e);
    EXPECT_EQ(read_all(rw), "data");
    wad_close(a.wad);
    EXPECT_EQ(a.wad->file, nullptr);
    EXPECT_EQ(e->file, nullptr);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    EXPECT_EQ(read_all(rw), "");
    SDL_RWclose(rw);
    EXPECT_EQ(wad_stream(e), nullptr);
    EXPECT_EQ(wad_memory_stream(e), nullptr);
}

TEST(WadMemoryStream, CopiesTheWholeEntry)
{
    std::string big(5000, '\0');
    // i * 7 is taken modulo 256, and 7 is odd, so the bytes repeat only every 256 positions.
    for (size_t i = 0; i < big.size(); i++) big[i] = char(i * 7);
    Archive a(build(0, {{"small", "hello"}, {"none", ""}, {"big", big}}));
    struct Case {
        const char *name;
        std::string data;
    } cases[] = {{"small", "hello"}, {"none", ""}, {"big", big}};
    for (const Case &c : cases) {
        zeb_wad_entry *e = wad_find(a.wad, c.name);
        ASSERT_NE(e, nullptr);
        // Part-read through the file stream first: the copy is still whole.
        SDL_RWops *file_rw = wad_stream(e);
        char skip[3];
        // Moves the shared FILE up to 3 bytes into the data; for the empty entry it reads none.
        SDL_RWread(file_rw, skip, 1, 3);
        SDL_RWclose(file_rw);
        SDL_RWops *rw = wad_memory_stream(e);
        ASSERT_NE(rw, nullptr) << c.name;
        EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_END), int(c.data.size())) << c.name;
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        EXPECT_EQ(read_all(rw), c.data) << c.name;
        SDL_RWclose(rw); // frees the copy (the sanitizer build checks)
    }
}

// An entry that wad_find never opened has no file, so neither kind of stream is made.
TEST(WadMemoryStream, EntryNotOpenedGivesNone)
{
    Archive a(build(0, {{"e", "data"}}));
    EXPECT_EQ(wad_memory_stream(a.at(0)), nullptr);
    EXPECT_EQ(wad_stream(a.at(0)), nullptr);
}

TEST(WadOpen, OpensAFileByPath)
{
    char path[] = "/tmp/wad_testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string bytes = build(5, {{"words/wordlist.dat", "cat\ndog\n"}});
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    zeb_wad *wad = wad_open(path);
    ASSERT_NE(wad, nullptr);
    EXPECT_EQ(wad->header, 5u);
    zeb_wad_entry *e = wad_find(wad, "words/wordlist.dat");
    ASSERT_NE(e, nullptr);
    SDL_RWops *rw = wad_memory_stream(e);
    EXPECT_EQ(read_all(rw), "cat\ndog\n");
    SDL_RWclose(rw);
    wad_close(wad);
    wad_free(wad);
    unlink(path);
}
