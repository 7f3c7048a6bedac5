// vell-scored from outside, with SQLite and with PostgreSQL: signing in,
// reports and their tables, signing off, tokens kept in the database (a second
// process and a restart know them), expiry, and bad input of every kind: each
// gets its error answer, nothing is stored that should not be, and the
// service goes on serving.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "rules_record.h"
#include "rules_dict.h"
#include "scored_harness.h"
#include "scored_words.h"
#include "vell_tnet_codec.h"
#include "zeb_platform.h"

namespace fs = std::filesystem;

namespace {

enum Backend { SQLITE, POSTGRES };

std::string url_part(const std::string &s)
{
    char *e = url_encode(s.c_str());
    std::string out = e;
    zeb_free(e);
    return out;
}

class ScoredService : public testing::TestWithParam<Backend> {
protected:
    fs::path dir;
    std::string db;
    std::string schema;
    PGconn *pg = nullptr;
    ScoredProcess service;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("scored-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
        if (GetParam() == SQLITE) {
            db = (dir / "scores.db").string();
        } else {
            std::string url = scored_test_pg_url();
            pg = PQconnectdb(url.c_str());
            if (PQstatus(pg) != CONNECTION_OK) {
                std::string why = PQerrorMessage(pg);
                PQfinish(pg);
                pg = nullptr;
                const char *ci = std::getenv("CI");
                if (ci && std::string(ci) == "true")
                    FAIL() << "no PostgreSQL server at " << url << ": " << why;
                GTEST_SKIP() << "no PostgreSQL server at " << url << " (" << why << ")";
            }
            sql("SET client_min_messages = warning");
            // Each test has a schema of its own, so that runs never meet.
            schema = "scored_test_" + std::to_string(getpid());
            sql("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
            sql("CREATE SCHEMA " + schema);
            db = url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
        }
        start();
    }

    void TearDown() override
    {
        scored_stop(&service, SIGKILL);
        if (pg) {
            sql("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
            PQfinish(pg);
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void start(const std::vector<std::string> &extra = {})
    {
        ASSERT_TRUE(scored_start(&service, db, (dir / "log.txt").string(), extra)) << log();
    }

    std::string log() const
    {
        std::ifstream in(dir / "log.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The log once it holds needle, or as it stands after five seconds: the
    // service writes a request's line once the answer has gone out, so the
    // caller may have its answer a moment before the line is there.
    std::string log_with(const std::string &needle) const
    {
        std::string text = log();
        for (int i = 0; i < 100 && text.find(needle) == std::string::npos; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            text = log();
        }
        return text;
    }

    // The one value a query gives, as text.
    std::string sql(const std::string &text)
    {
        std::string out;
        if (pg) {
            PGresult *r = PQexec(pg, text.c_str());
            EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
                << text << ": " << PQresultErrorMessage(r);
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
            PQclear(r);
            return out;
        }
        sqlite3 *s = nullptr;
        EXPECT_EQ(sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(s, text.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(s);
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(s);
        return out;
    }
    std::string in_schema(const std::string &table) const { return pg ? schema + "." + table : table; }
    int count(const std::string &table) { return std::atoi(sql("SELECT count(*) FROM " + in_schema(table)).c_str()); }

    TnetAnswer post(const std::string &form, const char *key = TNET_DEFAULT_KEY)
    {
        return tnet_post(service.port, form, key);
    }
    std::string sign_in(const std::string &name, const std::string &location)
    {
        TnetAnswer a = post("C=H&pn=" + url_part(name) + "&pl=" + url_part(location));
        EXPECT_EQ(a.status, 200) << a.form;
        return a.get("T");
    }
    TnetAnswer report(const std::string &token, const std::string &word, long score, const char *mode = "T")
    {
        return post("C=XR&pcs=" + std::to_string(score) + "&pcw=" + word + "&Mode=" + mode + "&T=" + token);
    }
};

TEST_P(ScoredService, SignInReportsTablesAndSignOff)
{
    std::string ann = sign_in("Ann Lee", "Mars");
    EXPECT_EQ(ann.size(), 32u);
    EXPECT_EQ(ann.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string bob = sign_in("Bob", "Earth Two");
    EXPECT_NE(ann, bob);

    TnetAnswer a = report(ann, "cat", 60);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, TNET_CONTENT_TYPE);
    EXPECT_EQ(a.get("pn"), "1,Ann Lee");
    EXPECT_EQ(a.get("pcs"), "1,60");
    EXPECT_EQ(a.get("pr"), "1,1");
    EXPECT_EQ(a.get("pcw"), "1,cat");
    EXPECT_EQ(a.get("pl"), "1,Mars");
    EXPECT_EQ(a.get("cpr"), "0");
    EXPECT_EQ(a.get("pbn"), "<none>");  // the best table only for the full view

    TnetAnswer b = report(bob, "quiz", 300, "M");
    EXPECT_EQ(b.status, 200);
    EXPECT_EQ(b.number("pn"), 2);
    EXPECT_EQ(b.item("pn", 0), "Bob");
    EXPECT_EQ(b.item("pl", 0), "Earth Two");
    EXPECT_EQ(b.item("pn", 1), "Ann Lee");
    EXPECT_EQ(b.get("pr"), "2,1,2");
    EXPECT_EQ(b.get("cpr"), "0");
    EXPECT_EQ(b.get("pbn"), "2,Bob,Ann Lee");
    EXPECT_EQ(b.get("pbw"), "2,quiz,cat");
    EXPECT_EQ(b.get("pbs"), "2,300,60");
    EXPECT_EQ(b.get("pbl"), "2,Earth Two,Mars");
    EXPECT_EQ(report(ann, "cat", 60, "0").get("cpr"), "1");

    TnetAnswer bye = post("C=B&T=" + ann);
    EXPECT_EQ(bye.status, 200);
    EXPECT_EQ(bye.get("tnet_error"), "<none>");
    TnetAnswer after = report(ann, "cat", 60);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.get("tnet_error"), "unknown token");
    // A signed-off player leaves the current table; his words stay among the best.
    TnetAnswer left = report(bob, "quiz", 300, "M");
    EXPECT_EQ(left.get("pn"), "1,Bob");
    EXPECT_EQ(left.get("pbn"), "2,Bob,Ann Lee");
    // Signing off twice is still signed off.
    EXPECT_EQ(post("C=B&T=" + ann).status, 200);
    EXPECT_EQ(count("sessions"), 1);
}

TEST_P(ScoredService, RepeatedReportsAreOnePlayAndNoWordIsNone)
{
    std::string t = sign_in("Cy", "Venus");
    TnetAnswer first = report(t, "xxx", 0);  // the game's report before its first word
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.get("pcw"), "1,");  // shown as no word
    for (int i = 0; i < 3; i++) EXPECT_EQ(report(t, "dog", 75).status, 200);
    EXPECT_EQ(report(t, "xxx", 0).status, 200);
    // Repeating the last stored play, even after the "no word" report, is no new play.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(report(t, "dog", 75).status, 200);
    EXPECT_EQ(report(t, "cat", 60).status, 200);
    // Within a second of the last stored play: answered, not stored.
    TnetAnswer soon = report(t, "dog", 80, "M");
    EXPECT_EQ(soon.status, 200);
    EXPECT_EQ(soon.get("pcw"), "1,dog");
    EXPECT_EQ(soon.get("pcs"), "1,80");
    // The best table holds the player once, with the best play.
    EXPECT_EQ(soon.get("pbw"), "1,dog");
    EXPECT_EQ(soon.get("pbs"), "1,75");
    EXPECT_EQ(count("plays"), 2);
}

TEST_P(ScoredService, CurrentTableHoldsThe33BestAndPlacesThePlayer)
{
    // 35 players from this one address: more sessions and sign-ins than an
    // address is allowed by default.
    scored_stop(&service, SIGTERM);
    start({"--max-sessions-per-address", "64", "--signins-per-minute", "64"});
    std::vector<std::string> tokens;
    for (int i = 0; i < 35; i++) {
        tokens.push_back(sign_in("P" + std::to_string(i), "Pluto"));
        ASSERT_EQ(report(tokens.back(), "cat", 100 + i).status, 200);
    }
    TnetAnswer top = report(tokens[34], "cat", 134, "M");
    EXPECT_EQ(top.number("pn"), 33);
    EXPECT_EQ(top.item("pn", 0), "P34");
    EXPECT_EQ(top.item("pn", 32), "P2");
    EXPECT_EQ(top.item("pr", 32), "33");
    EXPECT_EQ(top.number("pbn"), 33);
    TnetAnswer low = report(tokens[0], "cat", 100);
    EXPECT_EQ(low.number("pn"), 33);
    EXPECT_EQ(low.get("cpr"), "33");  // not listed: past the last row
}

TEST_P(ScoredService, TokensLiveInTheDatabase)
{
    std::string t = sign_in("Dee", "Saturn");
    // The database keeps the token's digest, never the token.
    EXPECT_EQ(count("sessions"), 1);
    EXPECT_EQ(sql("SELECT count(*) FROM " + in_schema("sessions") + " WHERE token = '" + t + "'"), "0");
    EXPECT_EQ(sql("SELECT length(token) FROM " + in_schema("sessions")), "64");
    // A second process on the same database knows the token.
    ScoredProcess other;
    ASSERT_TRUE(scored_start(&other, db, (dir / "other.txt").string()));
    TnetAnswer a = tnet_post(other.port, "C=XR&pcs=60&pcw=cat&Mode=T&T=" + t, TNET_DEFAULT_KEY);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.get("pn"), "1,Dee");
    EXPECT_EQ(scored_stop(&other, SIGTERM), 0);
    // So does the service after a stop and a start.
    EXPECT_EQ(scored_stop(&service, SIGTERM), 0);
    EXPECT_NE(log().find("vell-scored: stopped"), std::string::npos);
    start();
    EXPECT_EQ(report(t, "dog", 75).status, 200);
}

// A session's id is never given to another, even once the session with the
// highest id signed off: the daily table and the games name their session
// by it.
TEST_P(ScoredService, SessionIdsAreNeverGivenAgain)
{
    std::string ann = sign_in("Ann", "Mars");
    std::string first = sql("SELECT id FROM " + in_schema("sessions"));
    ASSERT_EQ(post("C=B&T=" + ann).status, 200);
    EXPECT_EQ(count("sessions"), 0);
    sign_in("Bob", "Earth");
    EXPECT_GT(std::atoll(sql("SELECT id FROM " + in_schema("sessions")).c_str()), std::atoll(first.c_str()));
}

TEST_P(ScoredService, TokensExpireAfterTheirTimeUnused)
{
    scored_stop(&service, SIGTERM);
    start({"--token-ttl", "1"});
    std::string t = sign_in("Eve", "Neptune");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    TnetAnswer a = report(t, "cat", 60);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.get("tnet_error"), "expired token");
    EXPECT_EQ(report(t, "cat", 60).get("tnet_error"), "unknown token");
    EXPECT_EQ(count("sessions"), 0);
    EXPECT_EQ(count("plays"), 0);
}

struct BadCase {
    const char *what;
    std::string form;  // @T stands for a valid token
    long status;
    const char *error;
};

TEST_P(ScoredService, BadRequestsAreRefusedAndStoreNothing)
{
    std::string t = sign_in("Fay", "Uranus");
    ASSERT_EQ(report(t, "cat", 60).status, 200);
    const std::string long_word(32, 'a');
    const BadCase cases[] = {
        {"no command", "pn=Ann&pl=Mars", 403, "wrong key or damaged request"},
        {"unknown command", "C=X&T=@T", 400, "unknown command"},
        {"sign-in without location", "C=H&pn=Ann", 400, "missing name or location"},
        {"name too long", "C=H&pn=Abcdefghijk&pl=Mars", 422, "bad name"},
        {"empty name", "C=H&pn=%20%20&pl=Mars", 422, "bad name"},
        {"location too long", "C=H&pn=Ann&pl=Abcdefghijklmnopq", 422, "bad location"},
        {"quote in name", "C=H&pn=a'%20OR%20'1&pl=Mars", 422, "bad name"},
        {"statement in location", "C=H&pn=Ann&pl=x');DROP%20TABLE%20plays;--", 422, "bad location"},
        {"comma in name", "C=H&pn=a%2Cb&pl=Mars", 422, "bad name"},
        {"report without token", "C=XR&pcs=60&pcw=cat&Mode=T", 401, "missing token"},
        {"forged token", "C=XR&pcs=60&pcw=cat&Mode=T&T=0123456789abcdef0123456789abcdef", 401,
         "unknown token"},
        {"quote in token", "C=XR&pcs=60&pcw=cat&Mode=T&T=x'%20OR%20'1'='1", 401, "unknown token"},
        {"wildcard in token", "C=XR&pcs=60&pcw=cat&Mode=T&T=%25", 401, "unknown token"},
        {"sign-off with a quote", "C=B&T=';DELETE%20FROM%20sessions;--", 401, "unknown token"},
        {"not a word", "C=XR&pcs=60&pcw=catx&Mode=T&T=@T", 422, "not a word"},
        {"blocked word", "C=XR&pcs=15&pcw=shit&Mode=T&T=@T", 422, "not a word"},
        {"wildcard word", "C=XR&pcs=15&pcw=c.t&Mode=T&T=@T", 422, "bad word"},
        {"quote in word", "C=XR&pcs=60&pcw=cat'--&Mode=T&T=@T", 422, "bad word"},
        {"capital word", "C=XR&pcs=60&pcw=CAT&Mode=T&T=@T", 422, "bad word"},
        {"word too long", "C=XR&pcs=60&pcw=" + long_word + "&Mode=T&T=@T", 422, "bad word"},
        {"word too short", "C=XR&pcs=15&pcw=at&Mode=T&T=@T", 422, "bad word"},
        {"no word yet, with points", "C=XR&pcs=5&pcw=xxx&Mode=T&T=@T", 422, "not a word"},
        {"score too high", "C=XR&pcs=1621&pcw=cat&Mode=T&T=@T", 422, "score too high for the word"},
        {"negative score", "C=XR&pcs=-60&pcw=cat&Mode=T&T=@T", 422, "bad score"},
        {"statement in score", "C=XR&pcs=60%20OR%201%3D1&pcw=cat&Mode=T&T=@T", 422, "bad score"},
        {"score past 32 bits", "C=XR&pcs=4294967296&pcw=cat&Mode=T&T=@T", 422, "bad score"},
        {"NUL in a score (was stored as 12)", "C=XR&pcs=12%00999&pcw=cat&Mode=T&T=@T", 400, "control character"},
        {"line break in a name", "C=H&pn=Ann%0A&pl=Mars", 400, "control character"},
        {"delete byte in a word", "C=XR&pcs=60&pcw=cat%7F&Mode=T&T=@T", 400, "control character"},
        {"unknown mode", "C=XR&pcs=60&pcw=cat&Mode='&T=@T", 400, "unknown mode"},
        {"report without word", "C=XR&pcs=60&Mode=T&T=@T", 400, "missing word or score"},
    };
    for (const BadCase &c : cases) {
        std::string form = c.form;
        if (size_t at = form.find("@T"); at != std::string::npos) form.replace(at, 2, t);
        TnetAnswer a = post(form);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.get("tnet_error"), c.error) << c.what;
    }
    // The highest score "cat" can earn is taken (a second after the last play).
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(report(t, "cat", 1620).status, 200);
    EXPECT_EQ(count("sessions"), 1);
    EXPECT_EQ(count("plays"), 2);
    EXPECT_EQ(sql("SELECT name FROM " + in_schema("sessions")), "Fay");
    // Letters the dialogs allow and SQL does not like come back as they went in.
    std::string odd = sign_in("a--b.c_d", "-- x");
    TnetAnswer a = report(odd, "dog", 75);
    EXPECT_EQ(a.item("pn", 1), "a--b.c_d");
    EXPECT_EQ(a.item("pl", 1), "-- x");
}

TEST_P(ScoredService, WrongKeysRandomBodiesAndOtherRequests)
{
    std::string t = sign_in("Gil", "Jupiter");
    std::mt19937 random(12);
    for (int i = 0; i < 60; i++) {
        std::string bytes(1 + random() % 300, '\0');
        for (char &c : bytes) c = char(random());
        TnetAnswer a = tnet_post_bytes(service.port, bytes);
        EXPECT_GE(a.status, 400) << i;
        EXPECT_LT(a.status, 500) << i;
        EXPECT_NE(a.get("tnet_error"), "<none>") << i;
    }
    TnetAnswer wrong = post("C=XR&pcs=60&pcw=cat&Mode=T&T=" + t, "0123456789abcdef");
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.get("tnet_error"), "wrong key or damaged request");
    // Unscrambled text is refused as well.
    EXPECT_EQ(tnet_post_bytes(service.port, "C=H&pn=Ann&pl=Mars").status, 403);
    EXPECT_EQ(tnet_post_bytes(service.port, "").get("tnet_error"), "empty request");
    EXPECT_EQ(tnet_post_bytes(service.port, std::string(5000, 'x')).status, 413);
    EXPECT_EQ(tnet_post_bytes(service.port, std::string(100000, 'x')).status, 413);
    EXPECT_EQ(tnet_post_bytes(service.port, "x", "other-field").get("tnet_error"), "malformed request");
    EXPECT_EQ(tnet_post_bytes(service.port, "x", "x-tnet-encoded-00", "/other").status, 404);
    EXPECT_EQ(count("sessions"), 1);
    EXPECT_EQ(count("plays"), 0);
    // Still serving, and the log never shows the token or the key (a line
    // is written once its answer has gone out).
    EXPECT_EQ(report(t, "cat", 60).status, 200);
    std::string text = log_with("POST /tnet/vell.cgi 200 XR ");
    EXPECT_EQ(text.find(t), std::string::npos);
    EXPECT_EQ(text.find(TNET_DEFAULT_KEY), std::string::npos);
    EXPECT_NE(text.find("POST /tnet/vell.cgi 403 - "), std::string::npos) << text;
    EXPECT_NE(text.find("POST /tnet/vell.cgi 200 XR "), std::string::npos) << text;
}

// A key pressed count times, as script lines.
std::string keys(const char *key, int count)
{
    std::string out;
    for (int i = 0; i < count; i++) out += std::string("key ") + key + "\n";
    return out;
}

// The whole way a player goes, played by vell-play against the service: the
// online sign, the name and location dialogs (the offered texts cleared and
// new ones typed), the connection and its success dialog, the compact table,
// words played and reported, the full screen, and the sign-off at quitting.
// The tables on the web: the same rows as the protocol's answers, in the
// page and in the JSON (escaping: scored_web_test.cpp, since the protocol
// takes no markup in names), with the pages' headers; other methods
// and paths are refused as before.
TEST_P(ScoredService, WebPagesShowTheTablesTheProtocolAnswers)
{
    std::string ann = sign_in("Ann Lee", "Mars");
    std::string bob = sign_in("Bob", "Earth");
    ASSERT_EQ(report(ann, "cat", 60).status, 200);
    ASSERT_EQ(report(bob, "quiz", 300).status, 200);

    HttpPage api = http_get(service.port, "/api/v1/tables");
    ASSERT_EQ(api.status, 200) << log();
    EXPECT_EQ(api.headers["content-type"], "application/json");
    nlohmann::json j = nlohmann::json::parse(api.body);
    ASSERT_EQ(j["current"].size(), 2u) << api.body;
    EXPECT_EQ(j["current"][0]["name"], "Bob");
    EXPECT_EQ(j["current"][1]["name"], "Ann Lee");
    EXPECT_EQ(j["current"][1]["location"], "Mars");
    EXPECT_EQ(j["current"][1]["score"], 60);
    EXPECT_EQ(j["best"][0]["word"], "quiz");
    EXPECT_EQ(j["best"][0]["verified"], false);
    EXPECT_TRUE(j["best"][0]["game"].is_null());
    EXPECT_EQ(j["daily"]["date"].get<std::string>().size(), 10u);

    HttpPage home = http_get(service.port, "/");
    ASSERT_EQ(home.status, 200);
    EXPECT_EQ(home.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(home.headers["content-security-policy"].rfind("default-src 'none';", 0), 0u);
    EXPECT_EQ(home.headers["x-content-type-options"], "nosniff");
    EXPECT_NE(home.body.find("<td class=\"name\">Ann Lee</td><td class=\"location\">Mars</td>"), std::string::npos);
    EXPECT_NE(home.body.find(">quiz<"), std::string::npos);

    struct Case {
        const char *path;
        long status;
    } cases[] = {{"/daily/2026-12-14", 200}, {"/daily/2026-02-30", 404}, {"/game/1", 404},
                 {"/static/vell.css", 200},  {"/nothing", 404},          {"/tnet/vell.cgi", 405}};
    for (const Case &c : cases) EXPECT_EQ(http_get(service.port, c.path).status, c.status) << c.path;
    // A POST to a page is no page.
    EXPECT_EQ(tnet_post_bytes(service.port, "x", "x-tnet-encoded-00", "/").status, 404);
    std::string text = log_with("GET /api/v1/tables 200");
    EXPECT_NE(text.find("GET /api/v1/tables 200"), std::string::npos) << text;
    EXPECT_NE(text.find("GET (other) 404"), std::string::npos) << text;
}

// The daily castle's reports (the added fields "dd" and "ds"): the player's
// first session of the day holds the day's row, with its last score before
// the day's end; a later session is practice and is answered so ("dpr");
// a day that is over counts for nothing. Reports without the game's moves
// verify nothing, so the day's table shows none of them (verified daily
// games: SecondDailyGameOfTheDayIsPractice).
TEST_P(ScoredService, DailyCastleCountsTheFirstGameOfTheDay)
{
    auto day = [](int offset) {
        std::time_t t = std::time(nullptr) + offset * 86400;
        std::tm tm;
        gmtime_r(&t, &tm);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
        return std::string(text);
    };
    std::string today = day(0), yesterday = day(-1);
    auto daily = [&](const std::string &token, const std::string &word, long score, const std::string &date,
                     long game_score) {
        return post("C=XR&pcs=" + std::to_string(score) + "&pcw=" + word + "&Mode=T&T=" + token + "&dd=" + date +
                    "&ds=" + std::to_string(game_score));
    };
    std::string ann = sign_in("Ann", "Mars");
    TnetAnswer first = daily(ann, "xxx", 0, today, 0);
    EXPECT_EQ(first.status, 200) << first.form;
    EXPECT_EQ(first.get("dpr"), "<none>");
    EXPECT_EQ(daily(ann, "cat", 60, today, 500).get("dpr"), "<none>");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(daily(ann, "quiz", 300, today, 800).get("dpr"), "<none>");
    std::string again = sign_in("Ann", "Mars");
    EXPECT_EQ(daily(again, "dog", 40, today, 2000).get("dpr"), "1");
    std::string bob = sign_in("Bob", "Earth");
    EXPECT_EQ(daily(bob, "cat", 60, yesterday, 900).get("dpr"), "1");
    EXPECT_EQ(report(bob, "cat", 60).get("dpr"), "<none>");
    EXPECT_EQ(daily(bob, "cat", 60, "2026-02-30", 900).status, 422);

    EXPECT_EQ(sql("SELECT name || ' ' || word || ' ' || score FROM " + in_schema("daily")), "Ann quiz 800");
    nlohmann::json j = nlohmann::json::parse(http_get(service.port, "/api/v1/tables").body);
    EXPECT_EQ(j["daily"]["date"], today);
    EXPECT_TRUE(j["daily"]["rows"].empty()) << j.dump();
    for (const std::string &date : {yesterday, today}) {
        HttpPage page = http_get(service.port, "/daily/" + date);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("No plays yet."), std::string::npos) << date;
        EXPECT_EQ(page.body.find("<td class=\"name\">Ann</td>"), std::string::npos) << date;
    }
}

TEST_P(ScoredService, GameSignsInReportsWordsAndSignsOff)
{
    if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
    std::string script = "new\nsettle\nclick 530 470\nonline\n" + keys("backspace", 10) +
                         "key a\nkey n\nkey n\nonline\nkey return\n" + keys("backspace", 16) +
                         "key m\nkey a\nkey r\nkey s\nkey return\nnetwait\nonline\n"
                         "command tnet_dlg_continue\nkey escape\nonline\nautoplay 2 best\nnetwait\nonline\n"
                         "command tnet_max\nnetwait\nonline\nkey escape\nclose\n";
    std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
    PlayRun run = vell_play_run(script, url, dir.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> out;
    for (const PlayLine &l : run.lines) out.push_back(l.text);
    auto at = [&](const std::string &text) { return std::find(out.begin(), out.end(), text) - out.begin(); };
    std::string all;
    for (const std::string &l : out) all += l + "\n";
    EXPECT_EQ(out.at(0).rfind("full signed-out dialog TNet_Name_Dlg", 0), 0u) << all;
    EXPECT_LT(at("full signed-out dialog TNet_Name_Dlg ann"), long(out.size()));
    EXPECT_LT(at("full signed-in dialog TNet_Success_Dlg"), long(out.size())) << log();
    // The two words autoplay played; the last is the one reported. (The
    // table printed before them may already hold the player's opening
    // report, at 0 with no word, depending on when its answer came.)
    long first = at("compact signed-in");
    auto final_state = std::find_if(out.begin() + std::min(first, long(out.size())), out.end(),
                                    [](const std::string &l) { return l.rfind("score ", 0) == 0; });
    long end = final_state - out.begin();
    ASSERT_LT(end + 2, long(out.size())) << all;
    ASSERT_EQ(end - first, 3 + (out.at(size_t(first + 1)) == "1 Ann 0  me")) << all;
    std::istringstream last(out[size_t(end - 1)]);
    std::string word, score;
    last >> word >> score;
    EXPECT_EQ(out.at(size_t(end + 1)), "compact signed-in") << all;
    EXPECT_EQ(out.at(size_t(end + 2)), "1 Ann " + score + " " + word + " me") << all;
    EXPECT_LT(at("full signed-in"), long(out.size()));
    // In the database: the plays under the typed name and location (the
    // first word reported; the game may have replaced its report by the
    // second before sending it, and a second word within a second of the
    // first is no new play), and no session left after the sign-off.
    std::istringstream before(out[size_t(end - 2)]);
    std::string other_word;
    before >> other_word;
    std::string stored = sql("SELECT name || '/' || location || '/' || word FROM " + in_schema("plays") +
                             " ORDER BY id LIMIT 1");
    EXPECT_TRUE(stored == "Ann/Mars/" + word || stored == "Ann/Mars/" + other_word) << stored << "\n" << log();
    EXPECT_EQ(count("sessions"), 0) << log();
    std::string text = log_with("200 B ");
    EXPECT_NE(text.find("200 H "), std::string::npos) << text;
    EXPECT_NE(text.find("200 B "), std::string::npos) << text;
}

// Verified plays. A game played through vell-play sends its record with its
// reports: its plays are verified, with the game behind them in the API and
// on the game's page. Another player sending the same record, split over
// several reports, with a service restarted in between (the replay rebuilt
// from the stored moves), has a real word and score verified too, and a
// typed score (within the word's bound) unverified with the reason; with
// --verified-only the best table leaves that typed score out.
TEST_P(ScoredService, GamePlaysAreVerifiedByReplayingTheirRecord)
{
    if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
    std::string script = "new\nsettle\nclick 530 470\nkey return\nkey return\nnetwait\n"
                         "command tnet_dlg_continue\nkey escape\n";
    for (int i = 0; i < 4; i++) script += "autoplay 2 best\nwait 6000\nnetwait\n";
    script += "record " + (dir / "game.record").string() + "\nclose\n";
    std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
    PlayRun run = vell_play_run(script, url, dir.string());
    ASSERT_EQ(run.status, 0) << run.errors;

    nlohmann::json j = nlohmann::json::parse(http_get(service.port, "/api/v1/tables").body);
    ASSERT_EQ(j["best"].size(), 1u) << j.dump() << log();
    EXPECT_EQ(j["best"][0]["verified"], true) << j.dump() << log();
    ASSERT_TRUE(j["best"][0]["game"].is_number()) << j.dump();
    int64_t game = j["best"][0]["game"];
    std::string best_word = j["best"][0]["word"];
    EXPECT_EQ(sql("SELECT count(*) FROM " + in_schema("plays") + " WHERE verified = 0"), "0") << log();
    HttpPage page = http_get(service.port, "/game/" + std::to_string(game));
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<polyline class=\"path\""), std::string::npos);
    EXPECT_NE(page.body.find(best_word), std::string::npos);
    EXPECT_EQ(http_get(service.port, "/game/" + std::to_string(game) + "/1").status, 200);

    // The same record from another player, in reports of at most 6 moves.
    std::ifstream in(dir / "game.record");
    std::string line, header = "vell-verify 1 rules " + std::to_string(RULES_VERSION) + " dict " +
                               sql("SELECT substr(header, 28, 8) FROM " + in_schema("games") + " LIMIT 1") +
                               " game 99";
    std::vector<std::string> moves;
    while (std::getline(in, line))
        if (line.rfind("vell-record", 0) == 0 || line.rfind("seed", 0) == 0 || line.rfind("mode", 0) == 0)
            header += ";" + line;
        else if (!line.empty())
            moves.push_back(line);
    ASSERT_GE(moves.size(), 6u);
    std::string bob = sign_in("Bob", "Earth");
    auto send = [&](const std::string &pgr, const std::string &word, long score) {
        return post("C=XR&pcs=" + std::to_string(score) + "&pcw=" + word + "&Mode=M&T=" + bob + "&pgr=" +
                    url_part(pgr));
    };
    TnetAnswer a = send(header, "xxx", 0);
    EXPECT_EQ(a.get("pgn"), "0") << a.form;
    size_t half = moves.size() / 2;
    for (size_t from = 0; from < half; from += 6) {
        std::string pgr = "from " + std::to_string(from);
        for (size_t i = from; i < std::min(half, from + 6); i++) pgr += ";" + moves[i];
        EXPECT_EQ(send(pgr, "xxx", 0).get("pgn"), std::to_string(std::min(half, from + 6)));
    }
    // A part sent again, or one from further on, adds nothing.
    EXPECT_EQ(send("from 0;" + moves[0], "xxx", 0).get("pgn"), std::to_string(half));
    EXPECT_EQ(send("from " + std::to_string(half + 1) + ";" + moves[half + 1], "xxx", 0).get("pgn"),
              std::to_string(half));
    scored_stop(&service, SIGTERM);
    start({"--verified-only"});
    std::string rest = "from " + std::to_string(half);
    for (size_t i = half; i < moves.size(); i++) rest += ";" + moves[i];
    EXPECT_EQ(send(rest, "xxx", 0).get("pgn"), std::to_string(moves.size()));
    std::string bobs = " FROM " + in_schema("moves") + " WHERE game = (SELECT max(id) FROM " + in_schema("games") +
                       ") AND word <> '' ORDER BY n DESC LIMIT 1";
    std::string word = sql("SELECT word" + bobs);
    long points = std::atol(sql("SELECT points" + bobs).c_str());
    ASSERT_FALSE(word.empty());
    EXPECT_EQ(send("from " + std::to_string(moves.size()), word, points).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    long typed = long(words_score_bound(word.c_str(), word.size()));
    ASSERT_GT(typed, points);
    TnetAnswer typed_answer = send("from " + std::to_string(moves.size()), word, typed);
    EXPECT_EQ(typed_answer.status, 200);
    EXPECT_EQ(sql("SELECT count(*) FROM " + in_schema("plays") + " WHERE name = 'Bob' AND verified = 1"), "1");
    EXPECT_EQ(sql("SELECT reason FROM " + in_schema("plays") + " WHERE name = 'Bob' AND verified = 0"),
              "the replay does not reach this word and score");
    // --verified-only: Bob's best is his verified word, not the typed score.
    j = nlohmann::json::parse(http_get(service.port, "/api/v1/tables").body);
    for (const auto &row : j["best"]) {
        EXPECT_EQ(row["verified"], true) << j.dump();
        EXPECT_LT(row["score"].get<long>(), typed) << j.dump();
    }
    // Without it, the typed score leads the best table, unverified.
    scored_stop(&service, SIGTERM);
    start();
    j = nlohmann::json::parse(http_get(service.port, "/api/v1/tables").body);
    ASSERT_FALSE(j["best"].empty());
    EXPECT_EQ(j["best"][0]["score"], typed) << j.dump();
    EXPECT_EQ(j["best"][0]["verified"], false);
    EXPECT_TRUE(j["best"][0]["game"].is_null());
    // A move that does not replay, sent later, leaves the game unverified
    // from there: its play verified before stays so, and so does its page.
    std::string n = std::to_string(moves.size());
    EXPECT_EQ(send("from " + n + ";word 00 99", "xxx", 0).get("pgn"), std::to_string(moves.size() + 1));
    std::string bobs_game = sql("SELECT max(id) FROM " + in_schema("games"));
    EXPECT_EQ(sql("SELECT state || ': ' || reason FROM " + in_schema("games") + " WHERE id = " + bobs_game),
              "unverified: move " + std::to_string(moves.size() + 1) + " does not replay");
    EXPECT_EQ(sql("SELECT count(*) FROM " + in_schema("plays") + " WHERE name = 'Bob' AND verified = 1"), "1");
    EXPECT_EQ(http_get(service.port, "/game/" + bobs_game).status, 200);
}

// A game signed in after many words sends its record in parts, each within
// the request's limit, one report after the other: the service ends up
// holding every move of the record, and the game is verified.
TEST_P(ScoredService, LongRecordGoesInParts)
{
    if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
    std::string script = "new\nsettle\nautoplay 100 steady\nwait 3000\nclick 530 470\nkey return\nkey return\n"
                         "netwait\ncommand tnet_dlg_continue\nkey escape\nnetwait\nwait 100\nnetwait\nwait 100\n"
                         "netwait\nwait 100\nnetwait\nrecord " + (dir / "game.record").string() + "\nclose\n";
    std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
    PlayRun run = vell_play_run(script, url, dir.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream in(dir / "game.record");
    std::string line;
    size_t moves = 0, bytes = 0;
    while (std::getline(in, line))
        if (line.rfind("word", 0) == 0 || line == "key" || line == "scrambler") moves++, bytes += line.size();
    ASSERT_GT(bytes, 3200u);  // more than the game puts in one report
    EXPECT_EQ(sql("SELECT moves FROM " + in_schema("games")), std::to_string(moves)) << log();
    EXPECT_EQ(sql("SELECT state FROM " + in_schema("games")), "verified");
    EXPECT_GE(std::atoi(sql("SELECT count(*) FROM " + in_schema("plays") + " WHERE verified = 1").c_str()), 1);
}

// A play no replay verifies is still answered and stored, unverified, with
// why: no moves sent, a version the service does not know, a record it
// cannot read, a move that does not replay, a word the replay never played.
TEST_P(ScoredService, UnverifiedPlaysKeepTheirReason)
{
    RulesDict dict;
    std::string error;
    ASSERT_TRUE(words_load_rules(VELL_TEST_WAD, &dict, &error)) << error;
    char version[16];
    std::snprintf(version, sizeof version, "%08x", rules_dict_version(dict));
    const std::string rules = "vell-verify 1 rules " + std::to_string(RULES_VERSION) + " dict ";
    std::string ours = rules + version + " game 1;vell-record 1;seed 5";
    struct Case {
        std::string pgr;
        const char *reason;
    } cases[] = {
        {"", "no moves"},
        {"vell-verify 1 rules 99 dict 00000000 game 1;vell-record 1;seed 5", "unknown rules or dictionary version"},
        {rules + version + " game 1;vell-record 1", "unreadable record"},
        {ours + ";word 00 99", "move 1 does not replay"},
        {ours, "the replay does not reach this word and score"},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string name = "P" + std::to_string(n++);
        std::string t = sign_in(name, "Mars");
        std::string form = "C=XR&pcs=60&pcw=cat&Mode=T&T=" + t;
        if (!c.pgr.empty()) form += "&pgr=" + url_part(c.pgr);
        TnetAnswer a = post(form);
        EXPECT_EQ(a.status, 200) << c.pgr;
        EXPECT_EQ(sql("SELECT verified || ': ' || reason FROM " + in_schema("plays") + " WHERE name = '" + name + "'"),
                  std::string("0: ") + c.reason)
            << c.pgr;
    }
}

// A daily game's report answers its page's address ("pgu") when the service
// knows its public address; another game's, or a service without it, none.
TEST_P(ScoredService, DailyGameAnswersItsPageAddress)
{
    std::string header = "vell-verify 1 rules 1 dict 00000000 game 5;vell-record 1;seed 5;mode relaxed";
    auto daily = [&](const std::string &token, const char *day) {
        std::string form = "C=XR&pcs=0&pcw=xxx&Mode=T&T=" + token + "&pgr=" + url_part(header);
        if (*day) form += std::string("&dd=") + day + "&ds=0";
        return post(form);
    };
    std::time_t now = std::time(nullptr);
    std::tm tm;
    gmtime_r(&now, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
    TnetAnswer plain = daily(sign_in("Ann", "Mars"), today);
    EXPECT_EQ(plain.get("pgn"), "0") << plain.form;
    EXPECT_EQ(plain.get("pgu"), "<none>");
    scored_stop(&service, SIGTERM);
    start({"--public-url", "https://scores.example.org/"});
    std::string bob = sign_in("Bob", "Earth");
    TnetAnswer a = daily(bob, today);
    std::string game = sql("SELECT max(id) FROM " + in_schema("games"));
    EXPECT_EQ(a.get("pgu"), "https://scores.example.org/game/" + game) << a.form;
    EXPECT_EQ(daily(sign_in("Cy", "Venus"), "").get("pgu"), "<none>");
    // A game of another dictionary is kept, unverified, with its reason.
    EXPECT_EQ(sql("SELECT state || ': ' || reason FROM " + in_schema("games") + " WHERE id = " + game),
              "unverified: unknown rules or dictionary version");
}

// The daily castle played twice in a day by the same player (two sessions
// of vell-play): the first game counts, the second is practice, which the
// game learns from the service's answer and writes on the day's sign.
TEST_P(ScoredService, SecondDailyGameOfTheDayIsPractice)
{
    if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
    const std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
    const char *script = "daily\nsettle\nclick 530 470\nkey return\nkey return\nnetwait\ncommand tnet_dlg_continue\nkey escape\n"
                         "autoplay 1 best\nwait 100\nnetwait\nwait 6000\nnetwait\nstate\nclose\n";
    std::string date;
    for (const char *practice : {"practice 0", "practice 1"}) {
        fs::remove_all(dir / "play-data");
        fs::create_directories(dir / "play-data" / "vell-castle");
        std::ofstream(dir / "play-data" / "vell-castle" / "vm.cnf") << "pref-hints=false\n";
        PlayRun run = vell_play_run(script, url, dir.string());
        ASSERT_EQ(run.status, 0) << run.errors;
        // "daily DATE number N" from the verb, then the state's lines.
        std::string day = run.line("daily ");
        ASSERT_NE(day.find(" number "), std::string::npos) << day;
        std::string number = day.substr(day.find(" number ") + 8);
        date = day.substr(6, 10);
        EXPECT_EQ(run.line("practice "), practice) << log();
        EXPECT_EQ(run.line("daily_sign "), "daily_sign Daily Castle #" + number);
    }
    EXPECT_EQ(count("daily"), 1) << log();
    // A player whose daily reports carry no game (a typed score) holds the
    // day too, but the table ranks verified games only: the first game's.
    std::string typed = sign_in("Cy", "Venus");
    EXPECT_EQ(post("C=XR&pcs=60&pcw=cat&Mode=T&T=" + typed + "&dd=" + date + "&ds=99999").status, 200);
    EXPECT_EQ(count("daily"), 2);
    nlohmann::json j = nlohmann::json::parse(http_get(service.port, "/api/v1/tables").body);
    ASSERT_EQ(j["daily"]["date"], date);
    ASSERT_EQ(j["daily"]["rows"].size(), 1u) << j.dump() << log();
    const nlohmann::json &row = j["daily"]["rows"][0];
    EXPECT_EQ(row["verified"], true) << j.dump();
    EXPECT_TRUE(row["game"].is_number()) << j.dump();
    EXPECT_NE(row["name"], "Cy");
    EXPECT_EQ(std::to_string(row["score"].get<long>()),
              sql("SELECT score FROM " + in_schema("daily") + " WHERE name <> 'Cy'"));
    EXPECT_GT(row["score"].get<long>(), 0);
    EXPECT_EQ(http_get(service.port, "/daily/" + date).body.find("Venus"), std::string::npos);
}

// The service's address and key as the player's settings in vm.cnf (no
// environment): a service started with a key of its own takes the game
// whose "tnet-key" matches it, and refuses the one with the default key.
TEST_P(ScoredService, SettingsNameTheServiceAndItsKey)
{
    if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
    scored_stop(&service, SIGTERM);
    start({"--key", "Zq7-club-key-042"});
    const std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
    const char *script = "new\nsettle\nclick 530 470\nkey return\nkey return\nnetwait\nonline\nclose\n";
    struct Case {
        const char *settings;
        const char *online;
    } cases[] = {
        {"tnet-key=Zq7-club-key-042\n", "full signed-in dialog TNet_Success_Dlg"},
        {"", "full signed-out dialog TNet_Fail_Dlg"},
    };
    for (const Case &c : cases) {
        fs::remove_all(dir / "play-data");
        fs::create_directories(dir / "play-data" / "vell-castle");
        std::ofstream(dir / "play-data" / "vell-castle" / "vm.cnf") << "pref-hints=false\ntnet-url=" << url << "\n"
                                                                    << c.settings;
        PlayRun run = vell_play_run(script, "", dir.string());
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.line("full "), c.online) << c.settings << log();
    }
    std::string text = log_with("POST /tnet/vell.cgi 403 - ");
    EXPECT_NE(text.find("POST /tnet/vell.cgi 403 - "), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoredService, testing::Values(SQLITE, POSTGRES),
                         [](const testing::TestParamInfo<Backend> &info) {
                             return std::string(info.param == SQLITE ? "SQLite" : "PostgreSQL");
                         });

} // namespace
