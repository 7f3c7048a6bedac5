// Settings files: line parsing in both modes, scrambled and plain round trips,
// and whole-file replacement that never leaves a half-written file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "zeb_settings.h"

namespace fs = std::filesystem;

namespace {

using Settings = std::map<std::string, std::string>;

// Each test gets a fresh folder from mkdtemp and an empty table. TearDown frees the values the
// table owns and gives the owner full rights back before removing the folder, so a folder left
// read-only can still be deleted.
class SettingsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        keyed_init(&table, 0);
    }
    void TearDown() override
    {
        keyed_clear_owned(&table);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    std::string file(const char *name = "vm.cnf") const { return (dir / name).string(); }

    static void put(const std::string &path, const std::string &bytes)
    {
        // Binary mode keeps \r and high-bit bytes exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void set(const char *name, const char *value)
    {
        // The key length includes the terminating NUL, as stored() uses for lookups; a different
        // length would miss the entry. The copied value is owned by the table and freed by
        // keyed_clear_owned.
        keyed_set_owned(&table, name, uint32_t(strlen(name) + 1), str_dup(value));
    }
    Settings stored() const
    {
        // The map sorts by name, so comparisons ignore the table's own order; a name with no value
        // shows as "(none)".
        Settings out;
        zeb_array keys;
        array_init(&keys);
        keyed_keys(&table, &keys);
        for (uint32_t i = 0; i < keys.count; i++) {
            auto *name = static_cast<const char *>(array_get(&keys, i));
            auto *value = static_cast<const char *>(keyed_get(&table, name, uint32_t(strlen(name) + 1)));
            out[name] = value ? value : "(none)";
        }
        array_free_storage(&keys);
        return out;
    }
    // A sorted listing of the folder, used to prove that no temporary file is left behind.
    std::vector<std::string> folder_entries() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    KeyedTable table;
};

std::string scramble(const std::string &plain)
{
    // Sets bit 7 on every byte except newlines, matching what settings_write produces with its
    // scramble flag.
    std::string s = plain;
    for (char &c : s)
        if (c != '\n')
            c = char(c | 0x80);
    return s;
}

struct ReadCase {
    const char *what;
    int mode;
    std::string file;
    Settings expected;
};

// "n=" plus these 122 characters is 124, so a 127-character piece ends after three of the
// following w's. The other 77 w's and the newline then form a line with no equals sign, and that
// line is dropped.
const std::string long_value(122, 'v');

// Mode 2 trims blanks around name and value, drops lines whose name or value is empty, and stops a
// line at \r. Mode 1 deletes every blank, \r included, but keeps the newline in the value. Mode 0
// stores the name and value untouched.
const ReadCase read_cases[] = {
    {"spaces around name and value", 2, "  name =  some value \t\n", {{"name", "some value"}}},
    {"line starting with equals", 2, "=value\n", {}},
    {"line without equals", 2, "just text\n", {}},
    {"nothing after equals", 2, "name=\n", {}},
    {"only blanks after equals", 2, "name=   \n", {}},
    {"only blanks before equals", 2, "   =value\n", {}},
    {"later value wins", 2, "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
    {"value keeps further equals", 2, "a=b=c\n", {{"a", "b=c"}}},
    {"last line without newline", 2, "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
    {"scrambled lines read as plain", 2, scramble("name=Ann Lee\nlevel=3\n"),
     {{"name", "Ann Lee"}, {"level", "3"}}},
    {"carriage return ends the line", 2, "a=1\r\n", {{"a", "1"}}},
    {"blank removal drops inner blanks", 1, " na me\t= a b \n", {{"name", "ab\n"}}},
    {"blank removal keeps the newline", 1, "a=1\r\n", {{"a", "1\n"}}},
    {"no mode keeps everything", 0, " a = 1 \n", {{" a ", " 1 \n"}}},
    // A line longer than 127 characters is taken in pieces.
    {"long line cut after 127", 2, "n=" + long_value + std::string(80, 'w') + "\n",
     {{"n", long_value + "www"}}},
    {"equals in second piece", 2, std::string(130, 'k') + "=v\n", {{"kkk", "v"}}},
};

class SettingsRead : public SettingsFiles, public testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsRead, StoresWhatTheLinesSay)
{
    const ReadCase &c = GetParam();
    put(file(), c.file);
    // settings_read returns 1 whenever the file could be read, even if no line stored anything.
    EXPECT_EQ(settings_read(file().c_str(), c.mode, &table), 1);
    EXPECT_EQ(stored(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsRead, testing::ValuesIn(read_cases),
                         [](const testing::TestParamInfo<ReadCase> &info) {
                             // Test names allow only letters, digits and underscores, so every
                             // other character becomes '_'.
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(SettingsFiles, ReadOfMissingFileLeavesTableAlone)
{
    set("sound", "on");
    // A missing file returns 0 and leaves the existing entries alone.
    EXPECT_EQ(settings_read(file("absent.cnf").c_str(), 2, &table), 0);
    EXPECT_EQ(stored(), (Settings{{"sound", "on"}}));
}

TEST_F(SettingsFiles, ReadReplacesEarlierValues)
{
    set("sound", "on");
    set("music", "on");
    put(file(), "sound = off\n");
    ASSERT_EQ(settings_read(file().c_str(), 2, &table), 1);
    // Reading merges into the table: the file's keys replace their old values and the other keys
    // stay.
    EXPECT_EQ(stored(), (Settings{{"sound", "off"}, {"music", "on"}}));
}

TEST_F(SettingsFiles, WriteListsKeysInTableOrderAndSkipsEmpties)
{
    // 43 buckets: "r" lies in bucket 1, "a" in bucket 5.
    set("a", "first");
    set("r", "second");
    set("", "nameless");
    set("blank", "");
    // Entries with an empty name or an empty value are not written, so only two lines appear.
    ASSERT_EQ(settings_write(file().c_str(), &table, 0), 1);
    EXPECT_EQ(contents(file()), "r=second\na=first\n");
}

TEST_F(SettingsFiles, ScrambledWriteSetsBit7ButOnNewlines)
{
    set("a", "x y");
    ASSERT_EQ(settings_write(file().c_str(), &table, 1), 1);
    EXPECT_EQ(contents(file()), scramble("a=x y\n"));
}

class SettingsRoundTrip : public SettingsFiles, public testing::WithParamInterface<int> {};

TEST_P(SettingsRoundTrip, ReadsBackTheSameTable)
{
    // The url holds '=', '?' and '&', which tests that a value keeps further equals signs when
    // read back.
    const Settings original = {{"name", "Ann Lee"},
                               {"score", "12345"},
                               {"word", "QUIXOTIC"},
                               {"location", "Mars"},
                               {"url", "http://example.com/a?b=c&d=e"}};
    for (const auto &[k, v] : original)
        set(k.c_str(), v.c_str());
    ASSERT_EQ(settings_write(file().c_str(), &table, GetParam()), 1);
    keyed_clear_owned(&table);
    // Mode 2 reads scrambled lines as plain, so one read works for both parameters.
    ASSERT_EQ(settings_read(file().c_str(), 2, &table), 1);
    EXPECT_EQ(stored(), original);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"vm.cnf"}));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsRoundTrip, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param ? "scrambled" : "plain");
                         });

TEST_F(SettingsFiles, WriteReplacesOldFileWithSamePermissions)
{
    put(file(), "old=1\nother=2\n");
    // After the write, the old keys must be gone and the old 0640 mode kept on the new file.
    chmod(file().c_str(), 0640);
    set("new", "3");
    ASSERT_EQ(settings_write(file().c_str(), &table, 0), 1);
    EXPECT_EQ(contents(file()), "new=3\n");
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsFiles, WriteIntoMissingFolderFails)
{
    set("a", "1");
    EXPECT_EQ(settings_write(file("missing/vm.cnf").c_str(), &table, 0), 0);
    // The write fails without creating the missing folder.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(SettingsFiles, WriteIntoReadOnlyFolderKeepsOldFile)
{
    // The superuser ignores the folder's missing write bit, so the test cannot fail the write that
    // way.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    put(file(), "old=1\n");
    // Without write permission no temporary file can be made. Rights are given back before the
    // checks so the file can be read.
    chmod(dir.c_str(), 0500);
    set("a", "1");
    EXPECT_EQ(settings_write(file().c_str(), &table, 0), 0);
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(contents(file()), "old=1\n");
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"vm.cnf"}));
}

TEST_F(SettingsFiles, WriteOverAFolderFailsAndCleansUp)
{
    // The target is a non-empty folder; it has to survive the failed write, with no temporary file
    // beside it.
    fs::create_directory(dir / "vm.cnf");
    fs::create_directory(dir / "vm.cnf" / "inside");
    set("a", "1");
    EXPECT_EQ(settings_write(file().c_str(), &table, 0), 0);
    EXPECT_TRUE(fs::is_directory(dir / "vm.cnf" / "inside"));
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"vm.cnf"}));
}

// A full disk, simulated with a file-size limit: the write falls short, the
// old file stays whole and the partial temporary file is removed.
TEST_F(SettingsFiles, ShortWriteKeepsOldFile)
{
    const std::string old = "old=1\n";
    put(file(), old);
    // 200 keys with values of about 40 bytes go well past the 512-byte limit.
    for (int i = 0; i < 200; i++) {
        std::string name = "key" + std::to_string(i);
        set(name.c_str(), "a value long enough to pass the limit");
    }
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 512;
    // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the process.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int written = settings_write(file().c_str(), &table, 1);
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave the process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(contents(file()), old);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"vm.cnf"}));
}

}  // namespace
