// vell_daily: the daily castle. Each UTC day has one board for everybody:
// the day's game is a new game in the relaxed mode whose random generator
// starts from the day's seed, the 32-bit FNV-1a hash of the text
// "vell-daily-YYYY-MM-DD" (the day in UTC). Days are numbered from the first
// daily castle, 2026-12-14, day 1.
#pragma once

#include <cstdint>

constexpr unsigned DAILY_DATE_LENGTH = 10;  // YYYY-MM-DD

// The game about to start or being played as the day's game.
struct DailyState {
    int pending;  // the next new game is the daily castle
    int active;   // the game in progress is the daily castle
    int practice; // the score service said the game is practice (not the player's first of the day)
    char date[DAILY_DATE_LENGTH + 1];
    uint32_t number;
};
extern DailyState daily;

// 1 when text is a real day written YYYY-MM-DD (from 1970 on).
int daily_date_valid(const char *text);
// Today's UTC day.
void daily_today(char out[DAILY_DATE_LENGTH + 1]);
// The seed and the number of a valid day.
uint32_t daily_seed(const char *date);
uint32_t daily_number(const char *date);
// The next new game is the daily castle of date (none: today). 0 for an
// invalid date.
int daily_prepare(const char *date);
