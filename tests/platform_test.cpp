// Platform services: data folders, paths, account name, planets, the desktop
// handler and URL building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "zeb_platform.h"
#include "zeb_util.h"

namespace fs = std::filesystem;

namespace {

// Owns an allocator string for the length of a check.
struct Text {
    // May be null when the call under test returned nothing; the destructor hands it to zeb_free
    // either way.
    char *s;
    explicit Text(char *p) : s(p) {}
    ~Text() { zeb_free(s); }
    // Copying is deleted so that each string is freed exactly once.
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    // Lets a null result compare equal to std::nullopt in EXPECT_EQ instead of constructing a
    // string from a null pointer.
    std::optional<std::string> value() const
    {
        return s ? std::optional<std::string>(s) : std::nullopt;
    }
};

// Sets or removes environment variables for one test and puts them back.
class ScopedEnv {
public:
    // A null value unsets the variable; the previous value is recorded first in both cases.
    void set(const char *name, const char *value)
    {
        remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Restores in reverse order of the set calls, so when one variable is set twice in a test
        // (PATH in PlatformShell's SetUp and again in MissingHandlerIsReported) the value saved
        // first, the one from before the test, is what remains.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char *name)
    {
        // The value is copied into a string at once, as getenv's pointer need not stay valid after
        // later setenv or unsetenv calls.
        const char *old = getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // Each name with its value before the change; nullopt means it was unset, and it is unset
    // again on restore.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

class TempDir {
public:
    // mkdtemp replaces the XXXXXX in templ's own buffer with a unique name and creates the folder;
    // if it fails, path stays empty.
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "platform-XXXXXX").string();
        if (mkdtemp(templ.data()))
            path = templ;
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code form keeps a failed or empty removal from throwing inside a destructor.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// ---------------------------------------------------------------------------
// Folders

struct DataFolderCase {
    // Used as the test name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char *what;
    const char *xdg;
    const char *home;
    const char *expected;  // nullptr: the password database's home + /.local/share
};

class PlatformDataFolder : public testing::TestWithParam<DataFolderCase> {};

TEST_P(PlatformDataFolder, FollowsTheEnvironment)
{
    const DataFolderCase &c = GetParam();
    ScopedEnv env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    Text folder(app_data_folder());
    ASSERT_NE(folder.s, nullptr);
    // A null expected value means the result is checked against the password database's home, or
    // against the current folder when the database gives no home.
    if (c.expected) {
        EXPECT_STREQ(folder.s, c.expected);
    } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        EXPECT_EQ(folder.value(), std::string(pw->pw_dir) + "/.local/share");
    } else {
        EXPECT_EQ(folder.value(), fs::current_path().string());
    }
}

// An empty or relative XDG_DATA_HOME is treated as if unset, falling back to HOME; no_home unsets
// both variables so the answer depends on the password database.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformDataFolder,
    testing::Values(DataFolderCase{"xdg", "/data/xdg", "/home/ann", "/data/xdg"},
                    DataFolderCase{"no_xdg", nullptr, "/home/ann", "/home/ann/.local/share"},
                    DataFolderCase{"empty_xdg", "", "/home/ann", "/home/ann/.local/share"},
                    DataFolderCase{"relative_xdg", "rel/dir", "/home/ann", "/home/ann/.local/share"},
                    DataFolderCase{"no_home", nullptr, nullptr, nullptr}),
    [](const testing::TestParamInfo<DataFolderCase> &info) { return std::string(info.param.what); });

TEST(Platform, ProductFolderIsCreatedWithItsParents)
{
    TempDir tmp;
    ScopedEnv env;
    // Two levels below the temporary folder, neither of which exists yet, so the call must create
    // both parents.
    std::string xdg = (tmp.path / "not" / "yet").string();
    env.set("XDG_DATA_HOME", xdg.c_str());
    Text folder(product_folder("VellCastle"));
    ASSERT_NE(folder.s, nullptr);
    EXPECT_EQ(folder.value(), xdg + "/VellCastle");
    EXPECT_TRUE(fs::is_directory(folder.s));
    // A second call on the now existing folder must give the same path instead of failing.
    Text again(product_folder("VellCastle"));  // an existing folder is fine
    EXPECT_EQ(again.value(), folder.value());
}

struct JoinCase {
    const char *folder;
    const char *name;
    // nullopt means path_join is expected to return null.
    std::optional<std::string> expected;
};

class PlatformJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(PlatformJoin, JoinsWithOneSeparator)
{
    const JoinCase &c = GetParam();
    Text joined(path_join(c.folder, c.name));
    EXPECT_EQ(joined.value(), c.expected) << (c.folder ? c.folder : "(none)") << " + "
                                          << (c.name ? c.name : "(none)");
}

// 250 characters: a slash and 249 letters; joining adds a slash and the name, so an 8-character
// name makes 250 + 1 + 8 = 259 characters, which fit, while 9 characters make 260, which are
// refused.
const std::string folder_250 = "/" + std::string(249, 'f');
// A 300-character name is over the limit by itself, even with no folder.
const std::string name_300(300, 'n');

// Together the cases show that an empty or null side gives back the other side, an absolute name
// replaces the folder, a folder's trailing slash is not doubled, and null on both sides gives
// null.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformJoin,
    testing::Values(JoinCase{"/a/b", "c.cnf", "/a/b/c.cnf"},
                    JoinCase{"/a/b/", "c.cnf", "/a/b/c.cnf"},
                    JoinCase{"/a/b", "/abs/c", "/abs/c"},
                    JoinCase{nullptr, "c.cnf", "c.cnf"},
                    JoinCase{"", "c.cnf", "c.cnf"},
                    JoinCase{"/a/b", nullptr, "/a/b"},
                    JoinCase{"/a/b", "", "/a/b"},
                    JoinCase{nullptr, nullptr, std::nullopt},
                    // 259 characters fit, 260 do not: never cut short.
                    JoinCase{folder_250.c_str(), "12345678", folder_250 + "/12345678"},
                    JoinCase{folder_250.c_str(), "123456789", std::nullopt},
                    JoinCase{nullptr, name_300.c_str(), std::nullopt}));

TEST(Platform, PathParentSplitsAtLastSeparator)
{
    // Either slash or backslash separates and the last one of either wins; "/top" gives an empty
    // parent, while a name with no separator, or null, gives null.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"/a/b/c", "/a/b"}, {"a\\b/c", "a\\b"}, {"a/b\\c", "a/b"},
        {"/top", ""},       {"plain", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto &[path, expected] : cases) {
        Text parent(path_parent(path));
        EXPECT_EQ(parent.value(), expected) << (path ? path : "(none)");
    }
}

TEST(Platform, MakeFolderPathCreatesMissingParents)
{
    TempDir tmp;
    std::string deep = (tmp.path / "x" / "y" / "z").string();
    // 1 means something was created; the second call on the same path returns 0 because nothing
    // was left to create.
    EXPECT_EQ(make_folder_path(deep.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(make_folder_path(deep.c_str()), 0);  // nothing was created
    // A trailing slash is accepted, and "u" is still created as a folder.
    std::string trailing = (tmp.path / "t" / "u").string() + "/";
    EXPECT_EQ(make_folder_path(trailing.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(tmp.path / "t" / "u"));
    // A regular file in the way makes every folder below it impossible to create, which also gives
    // 0.
    std::ofstream(tmp.path / "file") << "x";
    std::string under_file = (tmp.path / "file" / "sub").string();
    EXPECT_EQ(make_folder_path(under_file.c_str()), 0);
}

TEST(Platform, DeleteFile)
{
    TempDir tmp;
    fs::path f = tmp.path / "vm.save";
    std::ofstream(f) << "x";
    // The file is marked hidden before the delete, so the check covers removing a hidden file; the
    // second delete returns 0 because the file is gone.
    set_hidden(f.c_str(), 1);
    EXPECT_TRUE(fs::exists(f));
    EXPECT_EQ(delete_file(f.c_str()), 1);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(delete_file(f.c_str()), 0);
}

// ---------------------------------------------------------------------------
// Identity

TEST(Platform, AccountNameComesFromThePasswordDatabase)
{
    ScopedEnv env;
    // Both variables name accounts other than the real one, so a result equal to pw_name shows
    // they were not used.
    env.set("USER", "someone-else");
    env.set("USERNAME", "another");
    Text name(user_account_name());
    ASSERT_NE(name.s, nullptr);
    // The environment is only a fallback: the database wins when it knows us.
    if (const passwd *pw = getpwuid(getuid())) {
        EXPECT_STREQ(name.s, pw->pw_name);
    }
}

struct PlanetCase {
    const char *text;
    const char *planet;
};

class PlatformPlanet : public testing::TestWithParam<PlanetCase> {};

// Per these cases, letters are folded to lower case and summed by character code, digits and
// punctuation and bytes above 127 are skipped, and the sum modulo 9 picks the planet; with no
// letters the sum is 0, giving Mercury.
TEST_P(PlatformPlanet, SumsLowerCaseLetters)
{
    EXPECT_STREQ(planet_for(GetParam().text), GetParam().planet) << GetParam().text;
}

// a=97, b=98: 195 % 9 = 6. Case and non-letters do not change the sum.
INSTANTIATE_TEST_SUITE_P(Platform, PlatformPlanet,
                         testing::Values(PlanetCase{"Ab", "Uranus"}, PlanetCase{"aB", "Uranus"},
                                         PlanetCase{"A-b 7!", "Uranus"},
                                         PlanetCase{"", "Mercury"},
                                         PlanetCase{"123", "Mercury"},
                                         PlanetCase{"a", "Neptune"},   // 97 % 9 = 7
                                         PlanetCase{"z", "Saturn"},    // 122 % 9 = 5
                                         PlanetCase{"\xe9t\xe9", "Pluto"}));  // only t: 116 % 9 = 8

TEST(Platform, PlanetForNoTextIsAPlanet)
{
    // Index 0 is Mercury and index 8 Pluto, matching the sums in the cases above: 5 gives Saturn,
    // 6 Uranus, 7 Neptune, 8 Pluto.
    const std::vector<std::string> planets = {"Mercury", "Venus",  "Earth",   "Mars", "Jupiter",
                                              "Saturn",  "Uranus", "Neptune", "Pluto"};
    // Called 50 times with no text; each result must be one of the nine names, whichever one it
    // is.
    for (int i = 0; i < 50; i++)
        EXPECT_NE(std::find(planets.begin(), planets.end(), planet_for(nullptr)), planets.end());
}

// ---------------------------------------------------------------------------
// The desktop handler and the environment

// Puts a stand-in xdg-open first on PATH that records its arguments, one per
// line, in a file.
class PlatformShell : public testing::Test {
protected:
    void SetUp() override
    {
        // The script writes each argument on its own line into args, so recorded_args gives back
        // the exact argument vector; a target split up or run by a shell would show up as several
        // lines or as a created file.
        fs::path script = tmp.path / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                              << (tmp.path / "args").string() << "\n";
        // owner_all grants read, write and execute to the owner only, enough for the script to be
        // run.
        fs::permissions(script, fs::perms::owner_all);
        // The temporary folder comes first, so this xdg-open is found before any installed one;
        // with no PATH set, only the folder and an empty entry remain.
        std::string path = tmp.path.string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
        env.set("PATH", path.c_str());
    }
    std::vector<std::string> recorded_args() const
    {
        std::ifstream in(tmp.path / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // tmp is declared before env, so env is destroyed first and PATH is restored before the folder
    // holding the script is removed.
    TempDir tmp;
    ScopedEnv env;
};

TEST_F(PlatformShell, PassesTargetAsOneArgumentWithoutShell)
{
    // Each target holds characters a shell would act on: &, ;, $(), backticks and quotes; they
    // must arrive unchanged as one argument, and no "pwned" file may appear in the current or the
    // temporary folder.
    const char *targets[] = {
        "https://example.com/a?b=c&d=e",
        "/tmp/a file; touch pwned",
        "$(touch pwned) `touch pwned` 'quoted' \"double\"",
    };
    for (const char *target : targets) {
        ASSERT_EQ(shell_open(target), 1) << target;
        EXPECT_EQ(shell_reap(1), 0u);
        EXPECT_EQ(recorded_args(), std::vector<std::string>{target});
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(tmp.path / "pwned"));
    // Every started handler was collected: no ended child is left as a zombie.
    EXPECT_LE(waitpid(-1, nullptr, WNOHANG), 0);
}

TEST_F(PlatformShell, RefusesOptionsAndEmptyTargets)
{
    // Targets beginning with "-", empty targets and null are all refused with 0; no handler
    // starts, so the args file is never written.
    const char *targets[] = {"--help", "-x", "", nullptr};
    for (const char *target : targets)
        EXPECT_EQ(shell_open(target), 0) << (target ? target : "(none)");
    EXPECT_FALSE(fs::exists(tmp.path / "args"));
}

TEST_F(PlatformShell, MissingHandlerIsReported)
{
    // PATH now holds only the temporary folder, and with the script removed no xdg-open can be
    // found, so shell_open must report 0.
    env.set("PATH", tmp.path.string().c_str());
    fs::remove(tmp.path / "xdg-open");
    EXPECT_EQ(shell_open("https://example.com/"), 0);
    EXPECT_EQ(shell_reap(1), 0u);
}

TEST(Platform, SetEnvironment)
{
    ScopedEnv env;
    // Registered in ScopedEnv while unset, so whatever the test sets is removed again afterwards.
    env.set("ZEB_PLATFORM_TEST", nullptr);
    // An '=' is allowed in the value, an empty value removes the variable, and a name that is
    // empty or contains '=' is refused with 0.
    EXPECT_EQ(set_environment("ZEB_PLATFORM_TEST", "1"), 1);
    EXPECT_STREQ(getenv("ZEB_PLATFORM_TEST"), "1");
    EXPECT_EQ(set_environment("ZEB_PLATFORM_TEST", "a=b"), 1);
    EXPECT_STREQ(getenv("ZEB_PLATFORM_TEST"), "a=b");
    EXPECT_EQ(set_environment("ZEB_PLATFORM_TEST", ""), 1);
    EXPECT_EQ(getenv("ZEB_PLATFORM_TEST"), nullptr);
    EXPECT_EQ(set_environment("BAD=NAME", "1"), 0);
    EXPECT_EQ(set_environment("", "1"), 0);
}

// ---------------------------------------------------------------------------
// URLs

TEST(Platform, UrlEncode)
{
    // Letters, digits and - _ . ~ ! * ' ( ) pass unchanged, reserved characters, spaces, control
    // characters and % become %XX with upper-case hex, and bytes above 127 are left as they are.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"a b", "a%20b"},
        {"fish&chips", "fish%26chips"},
        {"$&+,/:;=?@", "%24%26%2B%2C%2F%3A%3B%3D%3F%40"},
        {"\t\n\r\v\f", "%09%0A%0D%0B%0C"},
        {"100%", "100%25"},
        {"a#b", "a%23b"},
        {"Plain-text_1.0~!*'()", "Plain-text_1.0~!*'()"},
        {"\xe9t\xe9", "\xe9t\xe9"},
        {"", ""},
        {nullptr, std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        Text encoded(url_encode(text));
        EXPECT_EQ(encoded.value(), expected) << (text ? text : "(none)");
        // Every encoded text is decoded again and must give back the original exactly.
        if (text) {
            Text decoded(url_decode(encoded.s));
            EXPECT_STREQ(decoded.s, text);
        }
    }
}

TEST(Platform, UrlDecode)
{
    // Cut or invalid escapes such as "%zz" and a final "%4" are kept as written, "%%41" keeps the
    // first % and decodes %41 to A, lower-case hex is accepted and + stays a plus sign.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"a%20b", "a b"},
        {"%41%62%7e", "Ab~"},
        {"%zz%4", "%zz%4"},
        {"%%41", "%A"},
        {"a+b", "a+b"},
        {"100%", "100%"},
        {"%C3%A9", "\xc3\xa9"},
        {"", ""},
        {nullptr, std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        Text decoded(url_decode(text));
        EXPECT_EQ(decoded.value(), expected) << (text ? text : "(none)");
    }
}

struct AddParamCase {
    const char *url;
    const char *name;
    const char *value;
    std::optional<std::string> expected;
};

class PlatformAddParam : public testing::TestWithParam<AddParamCase> {};

TEST_P(PlatformAddParam, AppendsEncodedPair)
{
    const AddParamCase &c = GetParam();
    Text url(url_add_param(c.url, c.name, c.value));
    EXPECT_EQ(url.value(), c.expected);
}

// A ? is added when the URL has none, & when it already has parameters, and nothing when it ends
// in ?; name and value are encoded, a null name or value leaves the URL unchanged, and a null URL
// gives null.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformAddParam,
    testing::Values(AddParamCase{"http://x/p", "k", "v", "http://x/p?k=v"},
                    AddParamCase{"http://x/p?", "k", "v", "http://x/p?k=v"},
                    AddParamCase{"http://x/p?a=1", "k", "v", "http://x/p?a=1&k=v"},
                    AddParamCase{"?", "k", "v", "?k=v"},
                    AddParamCase{"", "k", "v", "?k=v"},
                    AddParamCase{"http://x/", "a key", "x&y=z", "http://x/?a%20key=x%26y%3Dz"},
                    AddParamCase{"http://x/", "k", "", "http://x/?k="},
                    AddParamCase{"http://x/", nullptr, "v", "http://x/"},
                    AddParamCase{"http://x/", "k", nullptr, "http://x/"},
                    AddParamCase{nullptr, "k", "v", std::nullopt}));

// The arguments after the URL are name and value pairs ended by nullptr; a null value also ends
// the list, so "c", "3" after it are never added.
TEST(Platform, UrlWithParamsStopsAtFirstMissing)
{
    Text all(url_with_params("http://x/p", "a", "1", "b", "2 3", nullptr));
    EXPECT_STREQ(all.s, "http://x/p?a=1&b=2%203");
    Text cut(url_with_params("http://x/p", "a", "1", "b", nullptr, "c", "3", nullptr));
    EXPECT_STREQ(cut.s, "http://x/p?a=1");
    Text none(url_with_params("http://x/p", nullptr));
    EXPECT_STREQ(none.s, "http://x/p");
    Text no_url(url_with_params(nullptr, "a", "1", nullptr));
    EXPECT_EQ(no_url.s, nullptr);
}

}  // namespace
