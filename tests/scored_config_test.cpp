// vell-scored's configuration file: its lines read as options, and where
// they go in the argument list the program parses (the command line last,
// so it wins).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scored_config.h"
#include "scored_options.h"

namespace {

using Words = std::vector<std::string>;

TEST(ScoredConfig, LinesBecomeOptions)
{
    struct {
        const char *text;
        Words want;  // the options, or empty with an error naming line 2
        bool ok;
    } cases[] = {
        {"listen = 127.0.0.1:8470\n# a comment\n\n  db=/var/lib/x.db  \r\n", {"--listen", "127.0.0.1:8470", "--db", "/var/lib/x.db"}, true},
        {"key = a=b#c d\nthreads\t=\t4", {"--key", "a=b#c d", "--threads", "4"}, true},
        {"# a flag without a value\nverbose =\n", {"--verbose"}, true},
        {"", {}, true},
        {"listen = x\nno equals sign\n", {}, false},
        {"listen = x\nListen = y\n", {}, false},
        {"listen = x\n--db = y\n", {}, false},
        {"listen = x\n = y\n", {}, false},
        {"listen = x\nconfig = other.conf\n", {}, false},
    };
    for (const auto &c : cases) {
        Words options;
        std::string error;
        // config_parse returns 1 when the text is accepted and 0 when it is refused. The text is
        // printed beside a failed check so the case can be told apart.
        EXPECT_EQ(config_parse(c.text, &options, &error), c.ok ? 1 : 0) << c.text;
        // For a refused text only the start of the error is checked: rfind from position 0 can
        // match "2: " only at index 0.
        if (c.ok) EXPECT_EQ(options, c.want) << c.text;
        else EXPECT_EQ(error.rfind("2: ", 0), 0u) << error;
    }
}

// The file's options go in right after the program name, or after a leading command word, and
// --config with its path is dropped. Options on the command line then come later, so a repeated
// --listen ends with the command line's value.
TEST(ScoredConfig, SettingsGoBeforeTheCommandLine)
{
    // mkstemp rewrites the six X's in place, so the array must be writable; afterwards it names
    // the created file.
    char path[] = "/tmp/scored-config-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "listen = 0.0.0.0:80\nthreads = 4\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    struct {
        Words argv, want;
    } cases[] = {
        {{"vell-scored", "--config", path, "--listen", "127.0.0.1:0"},
         {"vell-scored", "--listen", "0.0.0.0:80", "--threads", "4", "--listen", "127.0.0.1:0"}},
        {{"vell-scored", "--db", "x.db", "--config", path},
         {"vell-scored", "--listen", "0.0.0.0:80", "--threads", "4", "--db", "x.db"}},
        // A command word stays first.
        {{"vell-scored", "admin", "--config", path, "--db", "x.db"},
         {"vell-scored", "admin", "--listen", "0.0.0.0:80", "--threads", "4", "--db", "x.db"}},
        {{"vell-scored", "--threads", "2"}, {"vell-scored", "--threads", "2"}},
    };
    // Each case is taken by non-const reference so that data() gives writable char pointers, like
    // a real argv.
    for (auto &c : cases) {
        std::vector<char *> argv;
        for (std::string &w : c.argv) argv.push_back(w.data());
        ConfigArgs args;
        std::string error;
        // config_expand returns 1 on success and fills args with the expanded words.
        ASSERT_EQ(config_expand(int(argv.size()), argv.data(), &args, &error), 1) << error;
        EXPECT_EQ(args.words, c.want);
        // argc must count every expanded word, program name included.
        ASSERT_EQ(args.argc, int(c.want.size()));
        // The expanded argv ends with a null pointer at argc, as main's argv does.
        EXPECT_EQ(args.argv[size_t(args.argc)], nullptr);
        // argv points into the strings that words owns, so words must outlive any use of argv.
        EXPECT_EQ(args.argv[1], args.words[1].data());
    }
    // The file is removed first, and ".none" is appended, so --config now names a path that does
    // not exist.
    unlink(path);

    std::string missing = std::string(path) + ".none";
    std::vector<char *> argv = {const_cast<char *>("vell-scored"), const_cast<char *>("--config"), missing.data()};
    ConfigArgs args;
    std::string error;
    EXPECT_EQ(config_expand(3, argv.data(), &args, &error), 0);
    // The error gives the path followed by the system's message for the failed read.
    EXPECT_EQ(error, "cannot read " + missing + ": No such file or directory");
}

// The settings of verified plays: --verified-only alone or with yes/no (a
// settings file's empty "verified-only =" comes as the option alone), and
// --public-url an http(s) address kept without its final "/".
TEST(ScoredConfig, VerifiedOnlyAndPublicUrl)
{
    // rc is what options_parse returns, 0 for accepted and 2 for refused. The two fields are
    // checked only when rc is 0.
    struct Case {
        std::vector<std::string> args;
        int rc;
        bool verified_only;
        const char *public_url;
    } cases[] = {
        {{}, 0, false, ""},
        {{"--verified-only"}, 0, true, ""},
        {{"--verified-only", "--threads", "2"}, 0, true, ""},
        {{"--verified-only", "no"}, 0, false, ""},
        {{"--verified-only", "yes"}, 0, true, ""},
        {{"--verified-only", "maybe"}, 2, false, ""},
        {{"--public-url", "https://scores.example.org/"}, 0, false, "https://scores.example.org"},
        {{"--public-url", "http://127.0.0.1:8470"}, 0, false, "http://127.0.0.1:8470"},
        {{"--public-url", "ftp://example.org"}, 2, false, ""},
        {{"--public-url", "https://example.org/a b"}, 2, false, ""},
        {{"--public-url", "https://example.org/\"><script>"}, 2, false, ""},
        {{"--public-url"}, 2, false, ""},
    };
    for (auto &c : cases) {
        std::vector<std::string> words = {"vell-scored"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        ScoredOptions o;
        // what labels a failed check with the case's first one or two arguments.
        std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        // stderr is captured and then thrown away, so messages from refused cases stay out of the
        // test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(options_parse(int(argv.size()), argv.data(), 1, &o), c.rc) << what;
        testing::internal::GetCapturedStderr();
        // Fields are compared only for accepted cases.
        if (c.rc != 0) continue;
        EXPECT_EQ(o.verified_only, c.verified_only) << what;
        EXPECT_EQ(o.public_url, c.public_url) << what;
    }
}

} // namespace
