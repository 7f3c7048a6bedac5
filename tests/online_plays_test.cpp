// The game's side of verified plays: what it keeps of a report's answer
// (the moves the service holds, "pgn", and a daily game's page, "pgu").
#include <gtest/gtest.h>

#include <string>

#include "vell_online.h"
#include "vell_tnet_codec.h"

namespace {

struct Answer {
    KeyedTable fields;
    explicit Answer(std::string form)
    {
        keyed_init(&fields, KEYED_DEFAULT_BUCKETS);
        tnet_form_parse(form.data(), &fields);
    }
    ~Answer() { tnet_fields_free(&fields); }
};

// Each answer replaces the page of the one before; an answer without "pgu"
// leaves none. With no game record sent, "pgn" asks for nothing more. The
// game reads each report's answer with both readers, as it does when playing.
TEST(OnlinePlays, TheLastAnswerNamesTheGamePage)
{
    const struct {
        const char *form;
        const char *page;
    } cases[] = {
        {"pn=0&pgn=0", ""},
        {"pn=0&pgn=4&pgu=https%3A%2F%2Fscores.example.org%2Fgame%2F12", "https://scores.example.org/game/12"},
        {"pn=0&pgu=http%3A%2F%2F127.0.0.1%3A8470%2Fgame%2F3", "http://127.0.0.1:8470/game/3"},
        {"pn=0&pgn=4", ""},
    };
    for (const auto &c : cases) {
        Answer a(c.form);
        EXPECT_FALSE(online_plays_answer(&a.fields)) << c.form;
        tnet_daily_read(&a.fields, "XR");
        EXPECT_STREQ(online_game_page(), c.page) << c.form;
    }
}

} // namespace
