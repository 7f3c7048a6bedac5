// The statistics file: what reads as statistics, what is damaged, and the
// chart's scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vell_screen_stats.h"
#include "vell_store_stats.h"

namespace {

// A consistent file: two recent games against three games, and both recent scores at or below the
// best game of 4000.
const std::string GOOD =
    "stats-games=3\nstats-words=20\nstats-best-game=4000\nstats-best-word=quartz\nstats-best-word-score=900\n"
    "stats-total=7000\nstats-longest=evergreens\nstats-castles=1\nstats-recent-count=2\n"
    "stats-recent-00=3000\nstats-recent-01=4000\n";

// Replaces only the first match, and returns the text unchanged when from is absent.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct FileCase {
    const char *what;
    std::string text;
    // Expected return of stats_read_file: 1 when the file is read, 0 when it is damaged. The
    // separate absent-file test expects -1.
    int result;  // stats_read_file: 1 read, 0 damaged
};

// Each damaged case changes one thing in GOOD. Missing word lines are allowed, but a missing
// figure is not. Figures must be plain non-negative numbers that fit in 32 bits. Words must be
// lowercase letters. The recent count may not exceed 30 or the games played, and the file must
// stay within STATS_FILE_MAX.
const FileCase file_cases[] = {
    {"whole", GOOD, 1},
    {"no word played yet", replaced(replaced(GOOD, "stats-best-word=quartz\n", ""), "stats-longest=evergreens\n", ""), 1},
    {"a line in another order, with spaces", "stats-words = 20\n" + replaced(GOOD, "stats-words=20\n", ""), 1},
    {"not a settings file", "\x7f" "ELF\x01\x02 garbage without a single pair", 0},
    {"empty", "", 0},
    {"a figure missing", replaced(GOOD, "stats-castles=1\n", ""), 0},
    {"a figure that is not a number", replaced(GOOD, "stats-games=3", "stats-games=three"), 0},
    {"a negative figure", replaced(GOOD, "stats-words=20", "stats-words=-20"), 0},
    {"a figure with a tail", replaced(GOOD, "stats-words=20", "stats-words=20x"), 0},
    {"a figure beyond 32 bits", replaced(GOOD, "stats-games=3", "stats-games=4294967296"), 0},
    {"a word with a capital", replaced(GOOD, "quartz", "Quartz"), 0},
    {"a word with a digit", replaced(GOOD, "evergreens", "ever9reens"), 0},
    {"more recent games than 30", replaced(GOOD, "stats-recent-count=2", "stats-recent-count=31"), 0},
    {"more recent games than games", replaced(GOOD, "stats-games=3", "stats-games=1"), 0},
    {"a recent game missing", replaced(GOOD, "stats-recent-01=4000\n", ""), 0},
    {"a recent game above the best", replaced(GOOD, "stats-recent-00=3000", "stats-recent-00=5000"), 0},
    {"larger than the bound", GOOD + std::string(STATS_FILE_MAX, '#'), 0},
};

class StatsFile : public testing::TestWithParam<FileCase> {
protected:
    std::string path;
    // mkstemp leaves an empty file. Each parameter overwrites it with its own text.
    void SetUp() override
    {
        char tmpl[] = "/tmp/vell-stats-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path = tmpl;
    }
    void TearDown() override { std::remove(path.c_str()); }
};

}  // namespace

TEST_P(StatsFile, ReadsOrCallsDamaged)
{
    const FileCase &c = GetParam();
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fclose(f);
    GameStats s = {};
    EXPECT_EQ(stats_read_file(path.c_str(), &s), c.result) << c.what;
    // Only read files are checked. The reordered and spaced case must give the same figures as
    // GOOD.
    if (c.result == 1) {
        EXPECT_EQ(s.games, 3u);
        EXPECT_EQ(s.words, 20u);
        EXPECT_EQ(s.total, 7000u);
        EXPECT_EQ(s.recent_count, 2u);
        EXPECT_EQ(s.recent[1], 4000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Stats, StatsFile, testing::ValuesIn(file_cases));

TEST(StatsFileAbsent, IsNoneRatherThanDamaged)
{
    GameStats s = {};
    // A missing file returns -1, while a directory in the file's place counts as damaged and
    // returns 0.
    EXPECT_EQ(stats_read_file("/nonexistent/vell-stats", &s), -1);
    EXPECT_EQ(stats_read_file("/tmp", &s), 0);  // a folder in the file's place
}

TEST(StatsChart, ScaleTopIsARoundNumberAtOrAboveTheBest)
{
    // The expected tops are 1, 2 or 5 times a power of ten, never below 100. The exception is
    // 4000000000: the next such top, 5000000000, does not fit in 32 bits, so UINT32_MAX is
    // expected.
    const struct {
        uint32_t highest, top;
    } cases[] = {{0, 100}, {1, 100}, {100, 100}, {101, 200}, {420, 500}, {999, 1000}, {1001, 2000},
                 {2840, 5000}, {9400, 10000}, {48000, 50000}, {4000000000u, UINT32_MAX}};
    // The highest value is streamed into the failure message, so a failure names the case.
    for (const auto &c : cases) EXPECT_EQ(stats_chart_top(c.highest), c.top) << c.highest;
}
