// scored_store: the service's tables in the database: sessions (a player's
// token, name, location, address and latest report), plays (the words stored
// for the best table), best (each player's best play), bans (names and
// addresses refused), and the schema's version, upgraded in place when an
// older database is opened. Any event thread may call it; it hands each call
// a connection of its own (with SQLite's one connection, the sign-ins,
// reports and sign-offs of the threads waiting for it share one transaction
// and one commit), and a call whose connection was lost (a restarted
// PostgreSQL) is tried once more on a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scored_request.h"

// The current table counts reports of the last 15 minutes; both tables have
// at most 33 rows. A session stores at most one play per STORE_PLAY_GAP_MS.
constexpr int64_t STORE_CURRENT_MS = 15 * 60 * 1000;
constexpr unsigned STORE_ROWS = 33;
constexpr int64_t STORE_PLAY_GAP_MS = 1000;
// The schema this build writes.
constexpr int STORE_SCHEMA_VERSION = 3;

enum StoreResult { STORE_OK, STORE_UNKNOWN_TOKEN, STORE_EXPIRED_TOKEN, STORE_BANNED, STORE_LIMITED, STORE_FAILED };

struct Store;
struct Verifier;

// Opens the database (a file path or a postgresql:// URL), creating the
// tables when missing and upgrading an older schema. Tokens expire
// token_ttl_ms after their last use. None with a reason in error.
Store *store_open(const char *where, int64_t token_ttl_ms, std::string *error);
void store_close(Store *store);
const char *store_kind(const Store *store);
// The database connections it keeps (as many threads can work at once).
unsigned store_connections(const Store *store);

// Verified plays (scored_verify.h): the verifier that replays the games the
// reports send (none: moves are neither taken nor replayed), and whether the
// best table holds verified plays only (the table is rebuilt to match).
StoreResult store_set_verifier(Store *store, Verifier *verifier, bool verified_only);

// A new session with a fresh token (16 bytes from the system's random
// source) for a client address: STORE_BANNED for a banned name or address,
// STORE_LIMITED when the address already has max_sessions live sessions.
StoreResult store_sign_in(Store *store, const std::string &name, const std::string &location,
                          const std::string &address, unsigned max_sessions, int64_t now_ms, std::string *token);

struct ReportTables {
    std::vector<TableRow> current;
    size_t own;                  // index of the player's row; current.size() when not listed
    std::vector<TableRow> best;  // filled when asked for
    bool practice = false;       // a daily castle that is not the player's first of the day
    int64_t held = -1;           // the moves held for the session's game ("pgn"); -1: no verifier
    int64_t game = 0;            // the session's game, 0 for none
};

// Records a report as the session's latest. Its word joins the plays unless
// it is the game's "no word yet", it repeats the session's last stored play
// (word and score), or the session stored a play less than STORE_PLAY_GAP_MS
// ago; the report is answered either way. Then reads the current table, and
// the best table (one row per player) when best is set. A report of a daily
// castle made before the day's end (UTC) counts for the daily table when
// its session is the player's (name and location) first of that day: its
// score is the last such report's; any later session is practice. The
// report's moves ("pgr") are taken first, whatever becomes of its play, and
// the play is judged: verified when the session's game replays to its word
// and score; plays of the game stored before and reached now become
// verified too.
StoreResult store_report(Store *store, const ScoreRequest &req, int64_t now_ms, ReportTables *out);

// The tables as the web pages show them. game is the id of the verified game
// behind a row, 0 when there is none.
struct StoreRow {
    std::string name, location, word;
    int64_t score;
    bool verified;
    int64_t game;
};
struct StoreTables {
    std::vector<StoreRow> current, best;
    std::string date;  // the daily table's UTC day, YYYY-MM-DD
    std::vector<StoreRow> daily;
};
// Reads the current and best tables at now_ms and the daily table of date.
StoreResult store_tables(Store *store, int64_t now_ms, const std::string &date, StoreTables *out);

// One verified game as its page shows it: boards are 100 letters in board
// order (cell c * 10 + r), paths cell indices in the order of the word.
struct StoreMove {
    std::string word;
    int64_t points;
    std::string board;  // as it stood before the word
    std::vector<unsigned> path;
};
struct StoreGame {
    int64_t id;
    std::string name, location, date;
    std::string board;  // the final board
    std::vector<StoreMove> moves;
};
// STORE_UNKNOWN_TOKEN when there is no verified game of that id.
StoreResult store_game(Store *store, int64_t id, StoreGame *out);

// Ends the session of the token, if there is one.
StoreResult store_sign_off(Store *store, const std::string &token);

// Moderation (vell-scored admin). Rows come as text columns.
using StoreRows = std::vector<std::vector<std::string>>;
// Plays, newest first (id, played ms, name, location, address, word, score);
// name empty: every name; since_ms 0: all times.
StoreResult store_plays(Store *store, const std::string &name, int64_t since_ms, StoreRows *rows);
// Live sessions (id, created ms, last seen ms, name, location, address, word, score).
StoreResult store_sessions(Store *store, StoreRows *rows);
// Removes a play (false in found when there is none).
StoreResult store_delete_play(Store *store, int64_t id, bool *found);
// kind "name" (matched without regard to case) or "address": refused at
// sign-in; their sessions end and their plays leave the best table.
StoreResult store_ban(Store *store, const std::string &kind, const std::string &value, int64_t now_ms);
StoreResult store_unban(Store *store, const std::string &kind, const std::string &value, bool *found);
// Bans (kind, value, created ms).
StoreResult store_bans(Store *store, StoreRows *rows);
// Removes plays and sessions older than cutoff_ms, and with them the
// addresses they kept; counts what went.
StoreResult store_prune(Store *store, int64_t cutoff_ms, int64_t *plays, int64_t *sessions);
// An online copy into a new file (SQLite only).
StoreResult store_backup(Store *store, const std::string &file);

// The last database error (for the log), per thread.
const std::string &store_last_error(void);
