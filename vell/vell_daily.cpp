// The daily castle's day, seed and number.
#include "vell_daily.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

// The daily castle prepared by daily_prepare: its date, number, and the pending and practice
// flags.
DailyState daily;

namespace {

constexpr int64_t FIRST_DAY = 1797206400;  // 2026-12-14T00:00:00Z

// The day's midnight (UTC seconds) of a text already checked for its form.
int64_t day_start(const char *text, int *year, int *month, int *day)
{
    *year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    *month = (text[5] - '0') * 10 + (text[6] - '0');
    *day = (text[8] - '0') * 10 + (text[9] - '0');
    std::tm tm = {};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    // timegm reads the fields as UTC. The caller must have checked the text's form, since the
    // digits are used without checks.
    return int64_t(timegm(&tm));
}

}  // namespace

int daily_date_valid(const char *text)
{
    if (!text || std::strlen(text) != DAILY_DATE_LENGTH || text[4] != '-' || text[7] != '-') return 0;
    for (unsigned i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return 0;
    int year, month, day;
    int64_t t = day_start(text, &year, &month, &day);
    // After the range check, the date is converted and read back, so day 31 of a 30-day month,
    // which comes back as the 1st of the next month, is refused.
    if (year < 1970 || month < 1 || month > 12 || day < 1) return 0;
    // A day past the month's end comes back as another day.
    std::time_t back = std::time_t(t);
    std::tm tm;
    gmtime_r(&back, &tm);
    return tm.tm_year + 1900 == year && tm.tm_mon + 1 == month && tm.tm_mday == day;
}

void daily_today(char out[DAILY_DATE_LENGTH + 1])
{
    std::time_t now = std::time(nullptr);
    std::tm tm;
    gmtime_r(&now, &tm);
    // The same YYYY-MM-DD form, in UTC, that daily_date_valid accepts.
    std::strftime(out, DAILY_DATE_LENGTH + 1, "%Y-%m-%d", &tm);
}

uint32_t daily_seed(const char *date)
{
    char text[32];
    std::snprintf(text, sizeof text, "vell-daily-%s", date);
    uint32_t h = 2166136261u;
    // Each byte of the prefixed text is xored in and the result multiplied by a fixed constant,
    // wrapping at 32 bits, so a given date always gives the same seed.
    for (const char *p = text; *p; p++) h = (h ^ uint8_t(*p)) * 16777619u;
    return h;
}

uint32_t daily_number(const char *date)
{
    int year, month, day;
    // Whole days since FIRST_DAY, plus one: FIRST_DAY itself is number 1, three days later is 4,
    // and any earlier day is 0.
    int64_t days = (day_start(date, &year, &month, &day) - FIRST_DAY) / 86400;
    return days < 0 ? 0 : uint32_t(days + 1);
}

int daily_prepare(const char *date)
{
    char today[DAILY_DATE_LENGTH + 1];
    if (!date) {
        daily_today(today);
        date = today;
    }
    // A bad date returns 0 and leaves daily untouched. A good one is copied with its terminator,
    // and the daily castle is marked pending and not practice.
    if (!daily_date_valid(date)) return 0;
    std::memcpy(daily.date, date, DAILY_DATE_LENGTH + 1);
    daily.number = daily_number(date);
    daily.pending = 1;
    daily.practice = 0;
    return 1;
}
