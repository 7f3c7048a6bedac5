// The SQLite backend: one file in WAL mode. Committed transactions are in the
// write-ahead log before the answer goes out, so a killed process loses none;
// synchronous=NORMAL leaves the last ones to the operating system's cache, so
// a power cut may (a full fsync per answer would cap the service at the
// disk's flush rate). The write-ahead log is copied into the database by a
// thread of the connection's own, on a connection of its own, every
// CHECKPOINT_PAGES pages, so that the writer does not wait for the disk's
// flushes; the writer itself checkpoints what is left once the log holds
// BACKSTOP_PAGES (the copy it then makes is short), which lets the log
// restart from its beginning, and a log that grew past 16 MB is cut back to
// that size once it restarts, so it stays bounded under any rate of writes
// (a larger backstop lets the log file grow and be cut back again and again,
// which costs more than the copies it saves). The writer's checkpoint waits
// for two flushes, so it runs once the answers of the transaction that
// filled the log are out (the store's upkeep), not inside its commit.
#include "scored_sql.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {

constexpr int CHECKPOINT_PAGES = 500;
constexpr int BACKSTOP_PAGES = 4000;

// The thread copying a connection's write-ahead log into the database.
struct Checkpointer {
    std::string path;
    std::mutex lock;
    std::condition_variable wake;
    bool due = false, stopping = false;
    int asked_at = 0;  // the log's length when the thread was last asked (writer's)
    bool backstop = false;  // the writer checkpoints at its next upkeep (writer's)
    std::thread thread;
};

// Statements are looked up by their text without copying it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct SqliteConn {
    sqlite3 *db;
    // Prepared statements by their text.
    std::unordered_map<std::string, sqlite3_stmt *, TextHash, std::equal_to<>> statements;
    Checkpointer checkpointer;
};

void checkpoint_loop(Checkpointer *c)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(c->path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    }
    std::unique_lock<std::mutex> hold(c->lock);
    while (true) {
        c->wake.wait(hold, [c] { return c->due || c->stopping; });
        if (c->stopping) break;
        c->due = false;
        hold.unlock();
        // Passive: it copies what no reader still needs and never blocks the writer.
        if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        hold.lock();
    }
    sqlite3_close(db);
}

// After every commit: pages is the write-ahead log's length.
int on_commit(void *context, sqlite3 *, const char *, int pages)
{
    auto *c = static_cast<Checkpointer *>(context);
    if (pages >= BACKSTOP_PAGES) {
        c->backstop = true;
        return SQLITE_OK;
    }
    // Asked again once the log grew by CHECKPOINT_PAGES (or restarted).
    if (pages < c->asked_at) c->asked_at = 0;
    if (pages < c->asked_at + CHECKPOINT_PAGES) return SQLITE_OK;
    c->asked_at = pages;
    std::lock_guard<std::mutex> hold(c->lock);
    if (!c->thread.joinable()) c->thread = std::thread(checkpoint_loop, c);
    c->due = true;
    c->wake.notify_one();
    return SQLITE_OK;
}

const char *const SQLITE_SETTINGS[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA journal_size_limit=16777216",
    "PRAGMA foreign_keys=ON",
    nullptr,
};

const char *const SQLITE_TABLES[] = {
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id INTEGER PRIMARY KEY, token TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " location TEXT NOT NULL, created INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
    " word TEXT, score INTEGER, reported INTEGER)",
    "CREATE INDEX IF NOT EXISTS sessions_reported ON sessions (reported)",
    "CREATE INDEX IF NOT EXISTS sessions_last_seen ON sessions (last_seen)",
    "CREATE TABLE IF NOT EXISTS plays ("
    " id INTEGER PRIMARY KEY, session INTEGER NOT NULL, name TEXT NOT NULL,"
    " location TEXT NOT NULL, word TEXT NOT NULL, score INTEGER NOT NULL, played INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS plays_score ON plays (score DESC, id)",
    nullptr,
};

void *sqlite_connect(const char *where, std::string *error)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(where, &db, flags, nullptr) != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // Other processes on the same file wait for each other's writes.
    sqlite3_busy_timeout(db, 5000);
    auto *c = new SqliteConn{db, {}, {}};
    c->checkpointer.path = where;
    sqlite3_wal_hook(db, on_commit, &c->checkpointer);
    return c;
}

void sqlite_disconnect(void *conn)
{
    auto *c = static_cast<SqliteConn *>(conn);
    if (!c) return;
    {
        std::lock_guard<std::mutex> hold(c->checkpointer.lock);
        c->checkpointer.stopping = true;
    }
    c->checkpointer.wake.notify_one();
    if (c->checkpointer.thread.joinable()) c->checkpointer.thread.join();
    for (auto &entry : c->statements) sqlite3_finalize(entry.second);
    sqlite3_close(c->db);
    delete c;
}

void sqlite_upkeep(void *conn)
{
    auto *c = static_cast<SqliteConn *>(conn);
    if (!c->checkpointer.backstop) return;
    c->checkpointer.backstop = false;
    sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int sqlite_alive(void *)
{
    return 1;
}

int sqlite_run(void *conn, const char *sql, const SqlValue *values, size_t count, SqlRows *rows,
               std::string *error)
{
    auto *c = static_cast<SqliteConn *>(conn);
    auto found = c->statements.find(std::string_view(sql));
    if (found == c->statements.end()) found = c->statements.emplace(sql, nullptr).first;
    sqlite3_stmt *&st = found->second;
    if (!st && sqlite3_prepare_v2(c->db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(c->db);
        c->statements.erase(sql);
        return 0;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < count; i++) {
        int at = int(i + 1);
        int rc = values[i].text ? sqlite3_bind_text(st, at, values[i].text, -1, SQLITE_TRANSIENT)
                                : sqlite3_bind_int64(st, at, values[i].number);
        if (rc != SQLITE_OK) {
            *error = sqlite3_errmsg(c->db);
            return 0;
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!rows) continue;
        std::vector<std::string> row;
        for (int i = 0, n = sqlite3_column_count(st); i < n; i++) {
            const unsigned char *text = sqlite3_column_text(st, i);
            row.emplace_back(text ? reinterpret_cast<const char *>(text) : "");
        }
        rows->push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(c->db);
        sqlite3_reset(st);
        return 0;
    }
    sqlite3_reset(st);
    return 1;
}

} // namespace

// One connection: SQLite lets one writer in at a time anyway, and the store
// serialises its work on it.
const SqlBackend sql_sqlite = {
    "sqlite", sqlite_connect, sqlite_disconnect, sqlite_run, sqlite_alive, "BEGIN IMMEDIATE", "",
    SQLITE_SETTINGS, nullptr, SQLITE_TABLES, 1, "VACUUM INTO ?", sqlite_upkeep,
};
