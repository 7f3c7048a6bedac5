// What the score service's answers say of the daily castle: "dpr" "1" marks
// the game practice (only while the day's game is played), "pgu" gives the
// address of the game's page, kept only when it is an http or https address
// the game can show as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vell_daily.h"
#include "vell_online.h"
#include "vell_tnet_codec.h"
#include "zeb_keyed.h"

namespace {

void answer(const char *command, std::string form)
{
    KeyedTable fields;
    keyed_init(&fields, 43);
    tnet_form_parse(form.data(), &fields);
    tnet_daily_read(&fields, command);
    tnet_fields_free(&fields);
}

TEST(DailyAnswer, PracticeAndTheGamePage)
{
    const std::string long_page = "https://scores.example.org/game/" + std::string(200, '7');
    struct Row {
        const char *what;
        bool daily;
        const char *command;
        std::string form;
        int practice;
        std::string page;
    };
    const std::vector<Row> rows = {
        {"an older service's answer", true, "XR", "pn=0&pcs=0", 0, ""},
        {"the day's first game", true, "XR", "pn=0&pgu=https%3A%2F%2Fscores.example.org%2Fgame%2F12", 0,
         "https://scores.example.org/game/12"},
        {"an answer without the page forgets it", true, "XR", "pn=0", 0, ""},
        {"practice", true, "XR", "dpr=1&pgu=http://127.0.0.1:8080/game/3", 1, "http://127.0.0.1:8080/game/3"},
        // Answers of no report leave the page as the last report's answer gave it.
        {"a refused answer", true, "XR", "tnet_error=1&dpr=1&pgu=https://a.example/game/1", 0,
         "http://127.0.0.1:8080/game/3"},
        {"the answer to a sign-in", true, "H", "dpr=1&pgu=https://a.example/game/1", 0, "http://127.0.0.1:8080/game/3"},
        {"practice is not said for an ordinary game", false, "XR", "dpr=1&pgu=https://a.example/game/2", 0,
         "https://a.example/game/2"},
        {"not a web address", true, "XR", "pgu=javascript:alert(1)", 0, ""},
        {"a file", true, "XR", "pgu=file:///etc/passwd", 0, ""},
        {"a space", true, "XR", "pgu=https://a.example/game/1%20x", 0, ""},
        {"a control character", true, "XR", "pgu=https://a.example/game/1%0A", 0, ""},
        {"markup", true, "XR", "pgu=https://a.example/%3Cb%3E", 0, ""},
        {"beyond any line", true, "XR", "pgu=" + long_page, 0, ""},
    };
    for (const Row &r : rows) {
        daily = DailyState{};
        daily.active = r.daily;
        answer(r.command, r.form);
        EXPECT_EQ(daily.practice, r.practice) << r.what;
        EXPECT_EQ(online_game_page(), r.page) << r.what;
    }
    daily = DailyState{};
}

// Practice, once said, holds for the rest of the game.
TEST(DailyAnswer, PracticeHolds)
{
    daily = DailyState{};
    daily.active = 1;
    answer("XR", "dpr=1");
    answer("XR", "pn=0");
    EXPECT_EQ(daily.practice, 1);
    ASSERT_TRUE(daily_prepare("2026-12-20"));
    EXPECT_EQ(daily.practice, 0) << "a new daily game starts counted";
    daily = DailyState{};
}

}  // namespace
