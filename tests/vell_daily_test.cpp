// The daily castle's days: which texts are days, their numbers, and the
// documented seed (FNV-1a of "vell-daily-YYYY-MM-DD"), which every game
// and service must derive alike.
#include <gtest/gtest.h>

#include "vell_daily.h"

// Day 1 is 2026-12-14, and 2027-12-14 is day 366 because 2027 is not a leap year. Earlier dates
// are valid but numbered 0. The format is strict: four-digit year, two-digit month and day, and
// nothing after.
TEST(VellDaily, DaysNumbersAndSeeds)
{
    struct Case {
        const char *date;
        int valid;
        uint32_t number;
    } cases[] = {
        {"2026-12-14", 1, 1}, {"2026-12-15", 1, 2},   {"2027-12-14", 1, 366}, {"2028-02-29", 1, 443},
        {"2020-01-01", 1, 0}, {"2026-02-29", 0, 0},   {"2026-13-01", 0, 0},   {"2026-00-10", 0, 0},
        {"2026-1-14", 0, 0},  {"2026-12-14 ", 0, 0},  {"x026-12-14", 0, 0},   {"", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(daily_date_valid(c.date), c.valid) << c.date;
        if (c.valid) {
            EXPECT_EQ(daily_number(c.date), c.number) << c.date;
        }
    }
    EXPECT_EQ(daily_date_valid(nullptr), 0);
    // FNV-1a, 32 bits, of "vell-daily-2026-12-14".
    uint32_t h = 2166136261u;
    for (const char *p = "vell-daily-2026-12-14"; *p; p++) h = (h ^ uint8_t(*p)) * 16777619u;
    EXPECT_EQ(daily_seed("2026-12-14"), h);
    EXPECT_NE(daily_seed("2026-12-14"), daily_seed("2026-12-15"));
}

TEST(VellDaily, PrepareTakesTodayOrAValidDay)
{
    // daily is a global, so each part starts from a fresh state and the last part resets it.
    daily = DailyState{};
    EXPECT_EQ(daily_prepare("2026-12-31"), 1);
    EXPECT_STREQ(daily.date, "2026-12-31");
    // 2026-12-31 is 17 days after day 1, so its number is 18.
    EXPECT_EQ(daily.number, 18u);
    EXPECT_EQ(daily.pending, 1);
    daily = DailyState{};
    EXPECT_EQ(daily_prepare("2026-12-32"), 0);
    EXPECT_EQ(daily.pending, 0);
    char today[DAILY_DATE_LENGTH + 1];
    daily_today(today);
    // A null date takes today's date.
    EXPECT_EQ(daily_prepare(nullptr), 1);
    EXPECT_STREQ(daily.date, today);
    daily = DailyState{};
}
