// scored_store: the service's tables in the database: sessions (a player's
// token, name, location and latest report) and plays (every word reported,
// for the best table). Any worker thread may call it; it hands each call a
// connection of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scored_request.h"

// The current table counts reports of the last 15 minutes; both tables have
// at most 33 rows.
constexpr int64_t STORE_CURRENT_MS = 15 * 60 * 1000;
constexpr unsigned STORE_ROWS = 33;

enum StoreResult { STORE_OK, STORE_UNKNOWN_TOKEN, STORE_EXPIRED_TOKEN, STORE_FAILED };

struct Store;

// Opens the database (a file path or a postgresql:// URL), creating the
// tables when missing. Tokens expire token_ttl_ms after their last use.
// None with a reason in error.
Store *store_open(const char *where, int64_t token_ttl_ms, std::string *error);
void store_close(Store *store);
const char *store_kind(const Store *store);

// A new session with a fresh token (16 bytes from the system's random source).
StoreResult store_sign_in(Store *store, const std::string &name, const std::string &location,
                          int64_t now_ms, std::string *token);

struct ReportTables {
    std::vector<TableRow> current;
    size_t own;                  // index of the player's row; current.size() when not listed
    std::vector<TableRow> best;  // filled when asked for
};

// Records a report as the session's latest; a word that differs from the
// session's previous report also joins the plays (the game repeats its latest
// word every few seconds). Then reads the current table, and the best table
// when best is set.
StoreResult store_report(Store *store, const ScoreRequest &req, int64_t now_ms, ReportTables *out);

// Ends the session of the token, if there is one.
StoreResult store_sign_off(Store *store, const std::string &token);

// The last database error (for the log), per thread.
const std::string &store_last_error(void);
