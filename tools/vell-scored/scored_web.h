// scored_web: the tables on the web, apart from the game's protocol. Pages
// rendered on the server ("/", "/daily/YYYY-MM-DD", "/game/ID" and
// "/game/ID/N" for the board before word N), the JSON of "/api/v1/tables",
// and the pages' own style sheet and icon under "/static/". Every player's
// text is escaped; every answer carries a strict Content-Security-Policy
// (own assets only, no inline script or style).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scored_store.h"

// One answer of the web side.
struct WebAnswer {
    int status = 200;
    const char *content_type = "text/html; charset=utf-8";
    std::string body;
    // The route for the log (never the peer's text): "/", "/daily", ...
    const char *route = "(other)";
};

// The headers every web answer carries (name, value).
const std::vector<std::pair<const char *, const char *>> &web_headers(void);

// Where the pages read their tables and games (the store, or a test's
// fixture). Each returns STORE_OK, STORE_UNKNOWN_TOKEN for a game that is not
// there, or STORE_FAILED.
struct WebSource {
    void *context;
    StoreResult (*tables)(void *context, int64_t now_ms, const std::string &date, StoreTables *out);
    StoreResult (*game)(void *context, int64_t id, StoreGame *out);
};

// Answers a GET of path at now_ms (UTC milliseconds). False when the path is
// none of the web side's (then nothing is filled).
bool web_get(const WebSource &source, const char *path, int64_t now_ms, WebAnswer *out);

// The parts, for tests and the benchmark.
std::string web_escape(const std::string &text);
// The UTC day of a time as YYYY-MM-DD; a day's text checked (false for
// anything but a real date in that form).
std::string web_date(int64_t ms);
bool web_date_valid(const std::string &date);
std::string web_tables_json(const StoreTables &tables);
std::string web_home_page(const StoreTables &tables);
std::string web_daily_page(const StoreTables &tables);
// selected: the index of the word whose board is shown, or -1 for the final board.
std::string web_game_page(const StoreGame &game, int selected);
