// The score service's web pages rendered from fixed tables and a fixed game:
// every player's text escaped, the JSON's rows and nulls, a game's paths
// drawn where its cells are, the routes and their refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "scored_web.h"

namespace {

// Counts overlapping matches, because each search restarts one byte after the last hit: "aa"
// occurs 3 times in "aaaa". The tests use it to require that a marker appears an exact number of
// times, not just at least once.
size_t occurrences(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) n++;
    return n;
}

// The current row puts <, &, " and ' into the name and location, so every page that shows it must
// escape them. In the best table only the first row is verified and has game 42; the second has
// game 0 and is unverified.
StoreTables hostile_tables(void)
{
    StoreTables t;
    t.current = {{"<script>x", "a&b\"c'", "cat", 60, false, 0}};
    t.best = {{"Ann", "Mars", "quiz", 300, true, 42}, {"Bob", "Earth", "dog", 40, false, 0}};
    t.date = "2026-12-14";
    return t;
}

// A game of two words: "cat" down column 0 from the top, then "do" across row 9.
StoreGame fixture_game(void)
{
    // The cells are read column by column: cell i is drawn at x = 20 + 40*(i/10), y = 20 +
    // 40*(i%10). So cells 0, 1, 2 run down column 0, and cells 9 and 19 sit side by side on the
    // bottom row.
    StoreGame g;
    g.id = 7;
    g.name = "<b>Ann";
    g.location = "Mars";
    g.date = "2026-12-14";
    g.board = std::string(100, 'e');
    std::string before = g.board;
    before[0] = 'c', before[1] = 'a', before[2] = 't';
    // Each move is its word, its points, the board before it and its cell path. The points 60 + 20
    // add up to the final score of 80 that the chart shows.
    g.moves.push_back({"cat", 60, before, {0, 1, 2}});
    std::string second = g.board;
    second[9] = 'd', second[19] = 'o';
    g.moves.push_back({"do", 20, second, {9, 19}});
    return g;
}

// Ignores the context and the number and returns the hostile tables stamped with the requested
// date, so a route's date can be seen echoed in its page.
StoreResult fixture_tables(void *, int64_t, const std::string &date, StoreTables *out)
{
    *out = hostile_tables();
    out->date = date;
    return STORE_OK;
}

StoreResult fixture_game_source(void *, int64_t id, StoreGame *out)
{
    // Only game 7 exists; any other id answers STORE_UNKNOWN_TOKEN, which the routes must turn
    // into a 404.
    if (id != 7) return STORE_UNKNOWN_TOKEN;
    *out = fixture_game();
    return STORE_OK;
}

StoreResult failing_tables(void *, int64_t, const std::string &, StoreTables *)
{
    // Fails on every call, so the home route has to answer 500 instead of rendering.
    return STORE_FAILED;
}

} // namespace

TEST(ScoredWeb, PlayersTextIsEscapedEverywhere)
{
    StoreTables t = hostile_tables();
    // The daily table is copied from the current one so the daily page also has to escape the
    // hostile row.
    t.daily = t.current;
    for (const std::string &page : {web_home_page(t), web_daily_page(t)}) {
        EXPECT_EQ(page.find("<script"), std::string::npos);
        EXPECT_EQ(page.find("a&b"), std::string::npos);
        EXPECT_NE(page.find("&lt;script&gt;x"), std::string::npos);
        EXPECT_NE(page.find("a&amp;b&quot;c&#39;"), std::string::npos);
    }
    // -1 selects no word, so the final board is drawn.
    std::string game = web_game_page(fixture_game(), -1);
    EXPECT_EQ(game.find("<b>Ann"), std::string::npos);
    EXPECT_NE(game.find("&lt;b&gt;Ann"), std::string::npos);
}

TEST(ScoredWeb, HomePageHasTheThreeTablesMarksVerifiedAndRefreshes)
{
    std::string page = web_home_page(hostile_tables());
    for (const char *id : {"id=\"current\"", "id=\"best\"", "id=\"daily\""}) EXPECT_NE(page.find(id), std::string::npos);
    EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"30\">"), std::string::npos);
    // Only the verified row links to its game. The unverified row with game 0 gets no link, so
    // exactly one link is expected.
    EXPECT_EQ(occurrences(page, "href=\"/game/42\""), 1u);
    EXPECT_NE(page.find("href=\"/daily/2026-12-14\""), std::string::npos);
    // Only the pages' own assets; no inline style or script.
    EXPECT_EQ(page.find("http://"), std::string::npos);
    EXPECT_EQ(page.find("https://"), std::string::npos);
    EXPECT_EQ(page.find("style="), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(ScoredWeb, JsonRowsAsTheApiSays)
{
    // JSON carries the raw text unescaped; HTML escaping belongs to the pages alone.
    nlohmann::json j = nlohmann::json::parse(web_tables_json(hostile_tables()));
    EXPECT_EQ(j["current"][0]["name"], "<script>x");
    EXPECT_EQ(j["current"][0]["location"], "a&b\"c'");
    // A row without a verified game gives null, not 0.
    EXPECT_TRUE(j["current"][0]["game"].is_null());
    EXPECT_EQ(j["current"][0]["verified"], false);
    EXPECT_EQ(j["best"][0]["game"], 42);
    EXPECT_EQ(j["best"][0]["verified"], true);
    EXPECT_EQ(j["best"][1]["word"], "dog");
    EXPECT_EQ(j["best"][1]["score"], 40);
    EXPECT_EQ(j["daily"]["date"], "2026-12-14");
    EXPECT_TRUE(j["daily"]["rows"].is_array());
    // A name that is not UTF-8 still gives JSON.
    StoreTables latin;
    latin.current = {{"Jos\xe9", "X", "cat", 60, false, 0}};
    // The byte 0xE9 on its own is not valid UTF-8; accept returns false instead of throwing, so
    // this checks the output still parses.
    EXPECT_TRUE(nlohmann::json::accept(web_tables_json(latin)));
}

TEST(ScoredWeb, GamePageDrawsEachWordsPathOnItsBoard)
{
    StoreGame g = fixture_game();
    std::string final_board = web_game_page(g, -1);
    // Both paths on the final board, through their cells' centres.
    EXPECT_EQ(occurrences(final_board, "<polyline class=\"path\""), 2u);
    // Tracing cell 2: x = 20 + 40*0 = 20 and y = 20 + 40*2 = 100, which ends the "cat" path.
    EXPECT_NE(final_board.find("points=\"20,20 20,60 20,100\""), std::string::npos);
    EXPECT_NE(final_board.find("points=\"20,380 60,380\""), std::string::npos);
    EXPECT_EQ(occurrences(final_board, "class=\"letter\""), 100u);
    // Word links count from 1 and are followed by that word's points.
    EXPECT_NE(final_board.find("href=\"/game/7/1\">cat</a> 60"), std::string::npos);
    EXPECT_NE(final_board.find("href=\"/game/7/2\">do</a> 20"), std::string::npos);
    EXPECT_NE(final_board.find("<svg class=\"chart\""), std::string::npos);
    EXPECT_NE(final_board.find(">80</text>"), std::string::npos);  // the chart's top: the final score
    // Word 2 chosen: the board before it (its D and O) and its path only.
    std::string second = web_game_page(g, 1);
    EXPECT_EQ(occurrences(second, "<polyline class=\"path\""), 1u);
    EXPECT_NE(second.find("points=\"20,380 60,380\""), std::string::npos);
    // Cell 9's letter is drawn in capitals at the bottom row's height; the board shown is the one
    // before that word.
    EXPECT_NE(second.find("y=\"381\">D</text>"), std::string::npos);
    EXPECT_NE(second.find("<li class=\"sel\"><a href=\"/game/7/2\">"), std::string::npos);
}

TEST(ScoredWeb, DatesAreCheckedDays)
{
    struct Case {
        const char *date;
        bool valid;
    } cases[] = {{"2026-12-14", true}, {"2028-02-29", true}, {"2026-02-29", false}, {"2026-13-01", false},
                 {"2026-1-14", false},  {"2026-12-14x", false}, {"../etc/pa", false}, {"1969-12-31", false},
                 {"", false}};
    for (const Case &c : cases) EXPECT_EQ(web_date_valid(c.date), c.valid) << c.date;
    // Milliseconds since the epoch are turned into the matching day string.
    EXPECT_EQ(web_date(int64_t(1797206400) * 1000), "2026-12-14");
}

TEST(ScoredWeb, RoutesAndTheirRefusals)
{
    WebSource source{nullptr, fixture_tables, fixture_game_source};
    // One hour past the start of the test's day, so the home page and JSON name that day.
    int64_t now = int64_t(1797206400) * 1000 + 3600 * 1000;
    struct Case {
        const char *path;
        bool ours;
        int status;
        const char *type;
        const char *holds;
    } cases[] = {
        {"/", true, 200, "text/html; charset=utf-8", "Daily Castle of <a href=\"/daily/2026-12-14\">"},
        {"/api/v1/tables", true, 200, "application/json", "\"date\":\"2026-12-14\""},
        {"/daily/2026-12-01", true, 200, "text/html; charset=utf-8", "href=\"/daily/2026-12-01\""},
        {"/daily/2026-12-32", true, 404, "text/html; charset=utf-8", "no such page"},
        {"/game/7", true, 200, "text/html; charset=utf-8", "The final board"},
        {"/game/7/2", true, 200, "text/html; charset=utf-8", "Before do"},
        {"/game/7/3", true, 404, "text/html; charset=utf-8", "no such page"},
        {"/game/7/0", true, 200, "text/html; charset=utf-8", "The final board"},
        {"/game/8", true, 404, "text/html; charset=utf-8", "no such page"},
        {"/game/x", true, 404, "text/html; charset=utf-8", "no such page"},
        {"/game/99999999999999999999", true, 404, "text/html; charset=utf-8", "no such page"},
        {"/static/vell.css", true, 200, "text/css; charset=utf-8", "body{"},
        {"/static/icon.svg", true, 200, "image/svg+xml", "<svg"},
        {"/static/other", false, 0, "", ""},
        {"/tnet/vell.cgi", false, 0, "", ""},
    };
    for (const Case &c : cases) {
        WebAnswer a;
        // A false return means the path is not this service's, and status, type and body are left
        // unchecked.
        ASSERT_EQ(web_get(source, c.path, now, &a), c.ours) << c.path;
        if (!c.ours) continue;
        EXPECT_EQ(a.status, c.status) << c.path;
        EXPECT_STREQ(a.content_type, c.type) << c.path;
        EXPECT_NE(a.body.find(c.holds), std::string::npos) << c.path << "\n" << a.body;
    }
    WebAnswer failed;
    ASSERT_TRUE(web_get(WebSource{nullptr, failing_tables, fixture_game_source}, "/", now, &failed));
    EXPECT_EQ(failed.status, 500);
    bool csp = false;
    for (const auto &h : web_headers())
        if (std::string(h.first) == "Content-Security-Policy") csp = std::string(h.second).find("default-src 'none'") == 0;
    EXPECT_TRUE(csp);
}
