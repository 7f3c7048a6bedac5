// Sessions, plays, the best table and bans over the SQL backends.
#include "scored_store.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "scored_sql.h"
#include "scored_store_games.h"

struct StoreJob;

struct Store {
    const SqlBackend *sql;
    int64_t token_ttl_ms;
    std::mutex lock;
    std::condition_variable freed;
    std::vector<void *> idle;  // connections not in use
    std::string where;
    std::string select_session;  // SELECT_SESSION with the backend's row lock
    // With one connection (SQLite), the writes of every thread waiting for it
    // go together in one transaction: one thread at a time leads, runs the
    // jobs queued so far and answers them all at the commit.
    std::mutex batch_lock;
    std::vector<StoreJob *> queue;
    bool leading = false;
    Verifier *verifier = nullptr;
    bool verified_only = false;
};

namespace {

thread_local std::string last_error;

// Upgrades of the schema, in order: entry i brings version i to i + 1. Each
// runs in one transaction with the version's update. The statements suit
// both databases (BIGINT is an integer column in SQLite too).
const char *const UPGRADE_TO_1[] = {
    "ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE sessions ADD COLUMN play_word TEXT",
    "ALTER TABLE sessions ADD COLUMN play_score BIGINT",
    "ALTER TABLE sessions ADD COLUMN play_at BIGINT",
    "ALTER TABLE plays ADD COLUMN address TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX sessions_address ON sessions (address)",
    // The current table, best first, read from the top without a sort.
    "DROP INDEX IF EXISTS sessions_reported",
    "CREATE INDEX sessions_current ON sessions (score DESC, reported, id) WHERE reported IS NOT NULL",
    "CREATE INDEX plays_player ON plays (name, location, score DESC, id)",
    "CREATE INDEX plays_address ON plays (address)",
    "CREATE TABLE best (name TEXT NOT NULL, location TEXT NOT NULL, word TEXT NOT NULL, score BIGINT NOT NULL,"
    " play BIGINT NOT NULL, PRIMARY KEY (name, location))",
    "CREATE INDEX best_score ON best (score DESC, play)",
    "CREATE TABLE bans (kind TEXT NOT NULL, value TEXT NOT NULL, created BIGINT NOT NULL, PRIMARY KEY (kind, value))",
    // Sessions that were signed in go on where their last report left them.
    "UPDATE sessions SET play_word = word, play_score = score, play_at = reported WHERE word IS NOT NULL",
    nullptr,
};
// The daily castle: the first session of each player and day, and its score.
const char *const UPGRADE_TO_2[] = {
    "CREATE TABLE daily (date TEXT NOT NULL, name TEXT NOT NULL, location TEXT NOT NULL, session BIGINT NOT NULL,"
    " word TEXT NOT NULL, score BIGINT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY (date, name, location))",
    "CREATE INDEX daily_rank ON daily (date, score DESC, updated)",
    nullptr,
};
// Before it, in SQLite: a session's id is never given again once it signed
// off (AUTOINCREMENT; PostgreSQL's sequences never give one twice), since the
// daily table and the games name their session by it. SQLite cannot change a
// key in place: the table is copied.
const char *const SQLITE_SESSION_IDS_ONCE[] = {
    "CREATE TABLE sessions_next (id INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL, location TEXT NOT NULL, created INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
    " word TEXT, score INTEGER, reported INTEGER, address TEXT NOT NULL DEFAULT '', play_word TEXT,"
    " play_score BIGINT, play_at BIGINT)",
    "INSERT INTO sessions_next (id, token, name, location, created, last_seen, word, score, reported, address,"
    " play_word, play_score, play_at) SELECT id, token, name, location, created, last_seen, word, score, reported,"
    " address, play_word, play_score, play_at FROM sessions",
    "DROP TABLE sessions",
    "ALTER TABLE sessions_next RENAME TO sessions",
    // Nor the id of a session signed off before the copy, whose plays remain.
    "DELETE FROM sqlite_sequence WHERE name = 'sessions'",
    "INSERT INTO sqlite_sequence (name, seq) SELECT 'sessions',"
    " max(coalesce((SELECT max(id) FROM sessions), 0), coalesce((SELECT max(session) FROM plays), 0))",
    "CREATE INDEX sessions_last_seen ON sessions (last_seen)",
    "CREATE INDEX sessions_address ON sessions (address)",
    "CREATE INDEX sessions_current ON sessions (score DESC, reported, id) WHERE reported IS NOT NULL",
    nullptr,
};
// Version 3 (verified plays) differs between the databases: games_upgrade_for.
const char *const *const UPGRADES[] = {UPGRADE_TO_1, UPGRADE_TO_2, nullptr};
static_assert(sizeof UPGRADES / sizeof UPGRADES[0] == STORE_SCHEMA_VERSION);

// Every player's best play, from the plays of names and addresses not banned.
constexpr const char *REBUILD_BEST =
    "INSERT INTO best (name, location, word, score, play)"
    " SELECT p.name, p.location, p.word, p.score, p.id FROM plays p WHERE p.id ="
    " (SELECT q.id FROM plays q WHERE q.name = p.name AND q.location = p.location"
    " AND lower(q.name) NOT IN (SELECT value FROM bans WHERE kind = 'name')"
    " AND q.address NOT IN (SELECT value FROM bans WHERE kind = 'address')"
    " ORDER BY q.score DESC, q.id ASC LIMIT 1)";
// The same from verified plays only (--verified-only).
constexpr const char *REBUILD_BEST_VERIFIED =
    "INSERT INTO best (name, location, word, score, play)"
    " SELECT p.name, p.location, p.word, p.score, p.id FROM plays p WHERE p.id ="
    " (SELECT q.id FROM plays q WHERE q.name = p.name AND q.location = p.location AND q.verified = 1"
    " AND lower(q.name) NOT IN (SELECT value FROM bans WHERE kind = 'name')"
    " AND q.address NOT IN (SELECT value FROM bans WHERE kind = 'address')"
    " ORDER BY q.score DESC, q.id ASC LIMIT 1)";

constexpr const char *SELECT_SESSION =
    "SELECT id, name, location, last_seen, play_word, play_score, play_at, address FROM sessions WHERE token = ?";
constexpr const char *SELECT_BANNED =
    "SELECT count(*) FROM bans WHERE (kind = 'name' AND value = lower(?)) OR (kind = 'address' AND value = ?)";
constexpr const char *COUNT_ADDRESS_SESSIONS = "SELECT count(*) FROM sessions WHERE address = ?";
constexpr const char *INSERT_SESSION =
    "INSERT INTO sessions (token, name, location, address, created, last_seen) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char *DELETE_EXPIRED = "DELETE FROM sessions WHERE last_seen < ?";
constexpr const char *DELETE_SESSION = "DELETE FROM sessions WHERE token = ?";
constexpr const char *DELETE_SESSION_ID = "DELETE FROM sessions WHERE id = ?";
constexpr const char *INSERT_PLAY =
    "INSERT INTO plays (session, name, location, address, word, score, played) VALUES (?, ?, ?, ?, ?, ?, ?)"
    " RETURNING id";
constexpr const char *UPSERT_BEST =
    "INSERT INTO best (name, location, word, score, play) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT (name, location) DO UPDATE SET word = excluded.word, score = excluded.score,"
    " play = excluded.play WHERE excluded.score > best.score";
constexpr const char *UPDATE_PLAYED = "UPDATE sessions SET play_word = ?, play_score = ?, play_at = ? WHERE id = ?";
constexpr const char *UPDATE_REPORT =
    "UPDATE sessions SET word = ?, score = ?, reported = ?, last_seen = ? WHERE id = ?";
constexpr const char *SELECT_CURRENT =
    "SELECT id, name, location, word, score FROM sessions WHERE reported >= ?"
    " ORDER BY score DESC, reported ASC, id ASC LIMIT 33";
constexpr const char *CLAIM_DAILY =
    "INSERT INTO daily (date, name, location, session, word, score, updated) VALUES (?, ?, ?, ?, '', 0, ?)"
    " ON CONFLICT (date, name, location) DO NOTHING";
constexpr const char *UPDATE_DAILY =
    "UPDATE daily SET score = ?, word = CASE WHEN ? = 'xxx' THEN word ELSE ? END, updated = ?"
    " WHERE date = ? AND name = ? AND location = ? AND session = ?";
constexpr const char *SELECT_BEST = "SELECT name, location, word, score FROM best ORDER BY score DESC, play ASC LIMIT 33";

} // namespace

// A connection for the length of one call.
struct StoreLease {
    Store *store;
    void *conn;
    explicit StoreLease(Store *s) : store(s), conn(nullptr)
    {
        std::unique_lock<std::mutex> hold(s->lock);
        s->freed.wait(hold, [s] { return !s->idle.empty(); });
        conn = s->idle.back();
        s->idle.pop_back();
    }
    ~StoreLease()
    {
        std::lock_guard<std::mutex> hold(store->lock);
        store->idle.push_back(conn);
        store->freed.notify_one();
    }
    StoreLease(const StoreLease &) = delete;
    StoreLease &operator=(const StoreLease &) = delete;

    bool run(const char *sql, std::initializer_list<SqlValue> values, SqlRows *rows = nullptr)
    {
        return store->sql->run(conn, sql, values.begin(), values.size(), rows, &last_error);
    }
    bool begin() { return run(store->sql->begin, {}); }
    bool commit() { return run("COMMIT", {}); }
    StoreResult fail()
    {
        std::string error = last_error;
        run("ROLLBACK", {});
        last_error = error;
        return STORE_FAILED;
    }
    // The one number a query gives (-1 when it failed).
    int64_t count(const char *sql, std::initializer_list<SqlValue> values)
    {
        SqlRows rows;
        if (!run(sql, values, &rows)) return -1;
        return rows.empty() || rows[0].empty() || rows[0][0].empty() ? 0 : std::stoll(rows[0][0]);
    }
    // A new connection in place of a lost one.
    bool renew()
    {
        std::string error;
        void *fresh = store->sql->connect(store->where.c_str(), &error);
        if (!fresh) return false;
        for (const char *const *sql = store->sql->settings; *sql; sql++)
            store->sql->run(fresh, *sql, nullptr, 0, nullptr, &error);
        store->sql->disconnect(conn);
        conn = fresh;
        return true;
    }
};

// One write of a request: its work, run inside a transaction the store opens
// and commits (one transaction may hold the jobs of several threads), and
// what came of it.
struct StoreJob {
    std::function<StoreResult(StoreLease &)> work;
    int64_t now_ms = 0;
    ReportTables *tables = nullptr;  // a report's: filled once its work is done
    bool best = false;               // the best table too
    int64_t session = -1;            // the reporting session's row, set by the work
    StoreResult result = STORE_FAILED;
    std::string error;               // the database's message when it failed
    // Under the store's batch lock: answered; leads the next transaction.
    bool done = false, lead = false;
    std::condition_variable wake;
};

namespace {

using Lease = StoreLease;

// Runs op on a leased connection; when it failed because the connection
// was lost, once more on a new one.
template <typename Op>
StoreResult attempt(Store *store, Op op)
{
    Lease db(store);
    StoreResult r = op(db);
    if (r != STORE_FAILED || store->sql->alive(db.conn)) return r;
    std::string error = last_error;
    if (!db.renew()) return last_error = error, STORE_FAILED;
    return op(db);
}

std::string hex_of(const unsigned char *bytes, size_t n)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; i++) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

bool random_token(std::string *token)
{
    unsigned char bytes[REQUEST_TOKEN_BYTES];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            last_error = "no random bytes from the system";
            return false;
        }
        got += size_t(n);
    }
    *token = hex_of(bytes, sizeof bytes);
    return true;
}

// What the database keeps of a token: its SHA-256, in hex. A copy of the
// database (a backup, a replica) then holds nothing a player signs in with.
std::string token_key(const std::string &token)
{
    // Fetched once: looking the digest up by name on every call costs more
    // than the digest itself.
    static EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!sha256 || !EVP_Digest(token.data(), token.size(), digest, &n, sha256, nullptr)) return std::string();
    return hex_of(digest, n);
}

int64_t number(const std::string &s)
{
    return s.empty() ? 0 : std::stoll(s);
}

// Midnight (UTC, ms) of a day checked as YYYY-MM-DD.
int64_t day_start_ms(const std::string &date)
{
    std::tm tm = {};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    return int64_t(timegm(&tm)) * 1000;
}

TableRow row_of(const std::string &name, const std::string &location, const std::string &word,
                const std::string &score)
{
    return {name, location, word, number(score)};
}

// Creates the tables of a new database, or upgrades an older one, in one
// transaction. A database of a newer release is left alone.
bool prepare_schema(const SqlBackend *sql, void *conn, std::string *error)
{
    auto run = [&](const char *text, SqlRows *rows = nullptr) { return sql->run(conn, text, nullptr, 0, rows, error); };
    for (const char *const *s = sql->settings; *s; s++)
        if (!run(*s)) return false;
    if (!run(sql->begin) || (sql->schema_lock && !run(sql->schema_lock))) return false;
    auto fail = [&] {
        std::string why = *error;
        run("ROLLBACK");
        *error = why;
        return false;
    };
    SqlRows rows;
    if (!run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)") ||
        !run("SELECT version FROM schema_version", &rows))
        return fail();
    // No version: a new database, or one of the first release (its tables
    // are already there).
    if (rows.empty()) {
        for (const char *const *s = sql->tables; *s; s++)
            if (!run(*s)) return fail();
        if (!run("INSERT INTO schema_version (version) VALUES (0)")) return fail();
    }
    int version = rows.empty() ? 0 : int(number(rows[0][0]));
    if (version > STORE_SCHEMA_VERSION) {
        *error = "the database's schema (version " + std::to_string(version) + ") is newer than this service's (" +
                 std::to_string(STORE_SCHEMA_VERSION) + ")";
        return fail();
    }
    for (int v = version; v < STORE_SCHEMA_VERSION; v++) {
        if (v == 1 && std::strcmp(sql->name, "sqlite") == 0)
            for (const char *const *s = SQLITE_SESSION_IDS_ONCE; *s; s++)
                if (!run(*s)) return fail();
        for (const char *const *s = UPGRADES[v] ? UPGRADES[v] : games_upgrade_for(sql); *s; s++)
            if (!run(*s)) return fail();
    }
    if (version < STORE_SCHEMA_VERSION) {
        std::string set = "UPDATE schema_version SET version = " + std::to_string(STORE_SCHEMA_VERSION);
        if (!run(REBUILD_BEST) || !run(set.c_str())) return fail();
    }
    return run("COMMIT") || fail();
}

// Runs jobs in one transaction, each behind a savepoint of its own when there
// are several (one that fails takes back only its own changes), then reads
// the tables the reports answer with once, after all their changes, and
// commits. A result stands only once the commit succeeded.
void run_jobs(Lease &db, StoreJob *const *jobs, size_t count)
{
    auto fail_all = [&] {
        db.fail();
        for (size_t i = 0; i < count; i++) {
            jobs[i]->result = STORE_FAILED;
            jobs[i]->error = last_error;
        }
    };
    if (!db.begin()) return fail_all();
    bool reports = false, best = false;
    int64_t now = 0;
    for (size_t i = 0; i < count; i++) {
        StoreJob *j = jobs[i];
        bool alone = count == 1;
        if (!alone && !db.run("SAVEPOINT job", {})) return fail_all();
        j->result = j->work(db);
        if (j->result == STORE_FAILED) {
            j->error = last_error;
            if (alone) return fail_all();
            if (!db.run("ROLLBACK TO job", {})) return fail_all();
        }
        if (!alone && !db.run("RELEASE job", {})) return fail_all();
        if (j->result == STORE_OK && j->tables) {
            reports = true;
            best = best || j->best;
            now = std::max(now, j->now_ms);
        }
    }
    SqlRows current, best_rows;
    if (reports && !db.run(SELECT_CURRENT, {sql_int(now - STORE_CURRENT_MS)}, &current)) return fail_all();
    if (best && !db.run(SELECT_BEST, {}, &best_rows)) return fail_all();
    if (!db.commit()) return fail_all();
    if (!reports) return;
    std::vector<TableRow> current_rows, best_table;
    for (const auto &r : current) current_rows.push_back(row_of(r[1], r[2], r[3], r[4]));
    for (const auto &r : best_rows) best_table.push_back(row_of(r[0], r[1], r[2], r[3]));
    for (size_t i = 0; i < count; i++) {
        StoreJob *j = jobs[i];
        if (j->result != STORE_OK || !j->tables) continue;
        ReportTables *t = j->tables;
        t->current = current_rows;
        t->own = current.size();
        for (size_t k = 0; k < current.size(); k++)
            if (number(current[k][0]) == j->session) t->own = k;
        if (j->best) t->best = best_table;
        else t->best.clear();
    }
}

// Runs a job. With several connections (PostgreSQL) on one of them in a
// transaction of its own: the database then lets the commits of its
// connections share their flushes. With one (SQLite), the jobs of the
// threads waiting for it share a transaction: the first thread to find no
// one leading runs the jobs queued so far, so one commit answers them all.
StoreResult run_job(Store *store, StoreJob &job)
{
    if (store->sql->connections > 1) {
        StoreJob *one = &job;
        attempt(store, [&](Lease &db) {
            run_jobs(db, &one, 1);
            return job.result;
        });
        last_error = job.error;
        return job.result;
    }
    std::unique_lock<std::mutex> hold(store->batch_lock);
    store->queue.push_back(&job);
    if (store->leading) job.wake.wait(hold, [&] { return job.done || job.lead; });
    else store->leading = job.lead = true;
    if (!job.done) {
        std::vector<StoreJob *> batch;
        batch.swap(store->queue);
        hold.unlock();
        {
            Lease db(store);
            run_jobs(db, batch.data(), batch.size());
            hold.lock();
            for (StoreJob *j : batch) {
                j->done = true;
                if (j != &job) j->wake.notify_one();
            }
            hold.unlock();
            // The connection's upkeep once the batch's answers can go out;
            // the jobs queued meanwhile wait for it as for a transaction.
            if (store->sql->upkeep) store->sql->upkeep(db.conn);
        }
        hold.lock();
        // The first job that came meanwhile leads the next transaction.
        if (store->queue.empty()) {
            store->leading = false;
        } else {
            store->queue.front()->lead = true;
            store->queue.front()->wake.notify_one();
        }
    }
    last_error = job.error;
    return job.result;
}

} // namespace

Store *store_open(const char *where, int64_t token_ttl_ms, std::string *error)
{
    auto *store = new Store;
    store->sql = sql_backend_for(where);
    store->token_ttl_ms = token_ttl_ms;
    store->where = where;
    store->select_session = std::string(SELECT_SESSION) + store->sql->lock_row;
    for (unsigned i = 0; i < store->sql->connections; i++) {
        void *conn = store->sql->connect(where, error);
        if (!conn) {
            store_close(store);
            return nullptr;
        }
        store->idle.push_back(conn);
        bool ready = i == 0 ? prepare_schema(store->sql, conn, error) : true;
        for (const char *const *sql = store->sql->settings; ready && i > 0 && *sql; sql++)
            ready = store->sql->run(conn, *sql, nullptr, 0, nullptr, error);
        if (!ready) {
            store_close(store);
            return nullptr;
        }
    }
    return store;
}

void store_close(Store *store)
{
    if (!store) return;
    for (void *conn : store->idle) store->sql->disconnect(conn);
    delete store;
}

const char *store_kind(const Store *store)
{
    return store->sql->name;
}

unsigned store_connections(const Store *store)
{
    return store->sql->connections;
}

const std::string &store_last_error(void)
{
    return last_error;
}

StoreResult store_sign_in(Store *store, const std::string &name, const std::string &location,
                          const std::string &address, unsigned max_sessions, int64_t now_ms, std::string *token)
{
    if (!random_token(token)) return STORE_FAILED;
    std::string key = token_key(*token);
    StoreJob job;
    job.now_ms = now_ms;
    job.work = [&](Lease &db) {
        int64_t banned = db.count(SELECT_BANNED, {sql_text(name), sql_text(address)});
        if (banned < 0) return STORE_FAILED;
        if (banned > 0) return STORE_BANNED;
        if (!db.run(DELETE_EXPIRED, {sql_int(now_ms - store->token_ttl_ms)})) return STORE_FAILED;
        int64_t live = db.count(COUNT_ADDRESS_SESSIONS, {sql_text(address)});
        if (live < 0) return STORE_FAILED;
        if (live >= int64_t(max_sessions)) return STORE_LIMITED;
        if (!db.run(INSERT_SESSION, {sql_text(key), sql_text(name), sql_text(location), sql_text(address),
                                     sql_int(now_ms), sql_int(now_ms)}))
            return STORE_FAILED;
        return STORE_OK;
    };
    return run_job(store, job);
}

StoreResult store_report(Store *store, const ScoreRequest &req, int64_t now_ms, ReportTables *out)
{
    std::string key = token_key(req.token);
    StoreJob job;
    job.now_ms = now_ms;
    job.tables = out;
    job.best = req.best;
    job.work = [&](Lease &db) {
        SqlRows found;
        if (!db.run(store->select_session.c_str(), {sql_text(key)}, &found)) return STORE_FAILED;
        if (found.empty()) return STORE_UNKNOWN_TOKEN;
        const std::vector<std::string> &s = found[0];
        int64_t id = number(s[0]);
        if (number(s[3]) < now_ms - store->token_ttl_ms)
            return db.run(DELETE_SESSION_ID, {sql_int(id)}) ? STORE_EXPIRED_TOKEN : STORE_FAILED;
        const std::string &name = s[1], &location = s[2], &address = s[7];
        // The game's moves first: the limits on plays below never drop them.
        // A replay the verifier kept for moves this job then took back (its
        // savepoint or the batch rolled back) is ahead of the moves stored:
        // the next report lets it go and rebuilds it (verify_take).
        GamesDb games{store->sql, db.conn, &last_error, store->verifier};
        int64_t game = 0, held = 0, added = 0;
        if (!games_take_moves(games, id, name, location, req.record, now_ms, &game, &held, &added))
            return STORE_FAILED;
        // Plays stored before the moves that reach them are verified now.
        SqlRows reached;
        if (added > 0 && !games_verify_plays(games, game, &reached)) return STORE_FAILED;
        for (const auto &p : reached)
            if (store->verified_only && !db.run(UPSERT_BEST, {sql_text(p[1]), sql_text(p[2]), sql_text(p[3]),
                                                              sql_int(number(p[4])), sql_int(number(p[0]))}))
                return STORE_FAILED;
        bool repeat = !s[4].empty() && s[4] == req.word && number(s[5]) == req.score;
        bool too_soon = !s[6].empty() && now_ms - number(s[6]) < STORE_PLAY_GAP_MS;
        if (req.word != REQUEST_NO_WORD && !repeat && !too_soon) {
            SqlRows play;
            bool verified = false;
            if (!db.run(INSERT_PLAY, {sql_int(id), sql_text(name), sql_text(location), sql_text(address),
                                      sql_text(req.word), sql_int(req.score), sql_int(now_ms)},
                        &play) ||
                play.empty() || !games_judge_play(games, number(play[0][0]), game, req.word, req.score, &verified) ||
                (!(store->verified_only && !verified) &&
                 !db.run(UPSERT_BEST, {sql_text(name), sql_text(location), sql_text(req.word), sql_int(req.score),
                                       sql_int(number(play[0][0]))})) ||
                !db.run(UPDATE_PLAYED, {sql_text(req.word), sql_int(req.score), sql_int(now_ms), sql_int(id)}))
                return STORE_FAILED;
        }
        if (!db.run(UPDATE_REPORT, {sql_text(req.word), sql_int(req.score), sql_int(now_ms), sql_int(now_ms),
                                    sql_int(id)}))
            return STORE_FAILED;
        out->practice = false;
        out->held = store->verifier ? held : -1;
        out->game = game;
        if (!req.daily.empty()) {
            // The day's game counts while the day lasts (UTC); the first
            // session of the player that reports it holds the day.
            int64_t start = day_start_ms(req.daily);
            if (now_ms < start || now_ms >= start + 86400000) {
                out->practice = true;
            } else {
                if (!db.run(CLAIM_DAILY, {sql_text(req.daily), sql_text(name), sql_text(location), sql_int(id),
                                          sql_int(0)}))
                    return STORE_FAILED;
                SqlRows holder;
                if (!db.run("SELECT session FROM daily WHERE date = ? AND name = ? AND location = ?",
                            {sql_text(req.daily), sql_text(name), sql_text(location)}, &holder))
                    return STORE_FAILED;
                out->practice = holder.empty() || number(holder[0][0]) != id;
                if (!out->practice &&
                    !db.run(UPDATE_DAILY, {sql_int(req.daily_score), sql_text(req.word), sql_text(req.word),
                                           sql_int(now_ms), sql_text(req.daily), sql_text(name), sql_text(location),
                                           sql_int(id)}))
                    return STORE_FAILED;
            }
        }
        job.session = id;
        return STORE_OK;
    };
    return run_job(store, job);
}

namespace {

// The web's tables: the protocol's, each row with the game that verifies it
// (empty: none). A current row is verified by its session's play of that
// word and score, a daily one by the session's game replayed to its score.
constexpr const char *WEB_CURRENT =
    "SELECT s.name, s.location, s.word, s.score, (SELECT p.game FROM plays p WHERE p.session = s.id"
    " AND p.word = s.word AND p.score = s.score AND p.verified = 1 ORDER BY p.id DESC LIMIT 1)"
    " FROM sessions s WHERE s.reported >= ? ORDER BY s.score DESC, s.reported ASC, s.id ASC LIMIT 33";
constexpr const char *WEB_BEST =
    "SELECT b.name, b.location, b.word, b.score, (SELECT p.game FROM plays p WHERE p.id = b.play AND p.verified = 1)"
    " FROM best b ORDER BY b.score DESC, b.play ASC LIMIT 33";
// The daily table holds verified games only: the day's row of a player
// whose game the replay has not brought to its score is left out.
constexpr const char *WEB_DAILY =
    "SELECT name, location, word, score, game FROM (SELECT d.name, d.location, d.word, d.score, d.updated,"
    " (SELECT g.id FROM games g WHERE g.session = d.session AND g.state = 'verified' AND g.score = d.score"
    " ORDER BY g.id DESC LIMIT 1) AS game FROM daily d WHERE d.date = ? AND d.updated > 0) v"
    " WHERE game IS NOT NULL ORDER BY score DESC, updated ASC LIMIT 33";

void web_rows(const SqlRows &rows, std::vector<StoreRow> *out)
{
    out->clear();
    for (const auto &r : rows) {
        int64_t game = number(r[4]);
        out->push_back(StoreRow{r[0], r[1], r[2], number(r[3]), game > 0, game});
    }
}

} // namespace

StoreResult store_tables(Store *store, int64_t now_ms, const std::string &date, StoreTables *out)
{
    return attempt(store, [&](Lease &db) {
        SqlRows current, best, daily;
        if (!db.begin() || !db.run(WEB_CURRENT, {sql_int(now_ms - STORE_CURRENT_MS)}, &current) ||
            !db.run(WEB_BEST, {}, &best) || !db.run(WEB_DAILY, {sql_text(date)}, &daily) || !db.commit())
            return db.fail();
        web_rows(current, &out->current);
        web_rows(best, &out->best);
        out->date = date;
        web_rows(daily, &out->daily);
        return STORE_OK;
    });
}

StoreResult store_game(Store *store, int64_t id, StoreGame *out)
{
    return attempt(store, [&](Lease &db) {
        GamesDb games{store->sql, db.conn, &last_error, store->verifier};
        return games_read(games, id, out);
    });
}

StoreResult store_sign_off(Store *store, const std::string &token)
{
    std::string key = token_key(token);
    StoreJob job;
    job.work = [&](Lease &db) { return db.run(DELETE_SESSION, {sql_text(key)}) ? STORE_OK : STORE_FAILED; };
    return run_job(store, job);
}

StoreResult store_plays(Store *store, const std::string &name, int64_t since_ms, StoreRows *rows)
{
    return attempt(store, [&](Lease &db) {
        rows->clear();
        return db.run("SELECT id, played, name, location, address, word, score FROM plays"
                      " WHERE (? = '' OR lower(name) = lower(?)) AND played >= ? ORDER BY id DESC",
                      {sql_text(name), sql_text(name), sql_int(since_ms)}, rows)
                   ? STORE_OK
                   : STORE_FAILED;
    });
}

StoreResult store_sessions(Store *store, StoreRows *rows)
{
    return attempt(store, [&](Lease &db) {
        rows->clear();
        return db.run("SELECT id, created, last_seen, name, location, address, coalesce(word, ''),"
                      " coalesce(score, 0) FROM sessions ORDER BY id",
                      {}, rows)
                   ? STORE_OK
                   : STORE_FAILED;
    });
}

StoreResult store_bans(Store *store, StoreRows *rows)
{
    return attempt(store, [&](Lease &db) {
        rows->clear();
        return db.run("SELECT kind, value, created FROM bans ORDER BY kind, value", {}, rows) ? STORE_OK
                                                                                             : STORE_FAILED;
    });
}

namespace {

// Runs the statements of a change and rebuilds the best table, in one transaction.
StoreResult change_and_rebuild(Lease &db, std::initializer_list<std::pair<const char *, std::vector<SqlValue>>> steps)
{
    if (!db.begin()) return db.fail();
    for (const auto &step : steps)
        if (!db.store->sql->run(db.conn, step.first, step.second.data(), step.second.size(), nullptr, &last_error))
            return db.fail();
    if (!db.run("DELETE FROM best", {}) || !db.run(db.store->verified_only ? REBUILD_BEST_VERIFIED : REBUILD_BEST, {}) ||
        !db.commit())
        return db.fail();
    return STORE_OK;
}

} // namespace

StoreResult store_delete_play(Store *store, int64_t id, bool *found)
{
    return attempt(store, [&](Lease &db) {
        int64_t n = db.count("SELECT count(*) FROM plays WHERE id = ?", {sql_int(id)});
        if (n < 0) return STORE_FAILED;
        *found = n > 0;
        return change_and_rebuild(db, {{"DELETE FROM plays WHERE id = ?", {sql_int(id)}}});
    });
}

StoreResult store_ban(Store *store, const std::string &kind, const std::string &value, int64_t now_ms)
{
    bool name = kind == "name";
    std::string key = value;
    if (name)
        for (char &c : key) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const char *end_sessions = name ? "DELETE FROM sessions WHERE lower(name) = ?" : "DELETE FROM sessions WHERE address = ?";
    return attempt(store, [&](Lease &db) {
        return change_and_rebuild(db, {{"DELETE FROM bans WHERE kind = ? AND value = ?", {sql_text(kind), sql_text(key)}},
                                       {"INSERT INTO bans (kind, value, created) VALUES (?, ?, ?)",
                                        {sql_text(kind), sql_text(key), sql_int(now_ms)}},
                                       {end_sessions, {sql_text(key)}}});
    });
}

StoreResult store_unban(Store *store, const std::string &kind, const std::string &value, bool *found)
{
    std::string key = value;
    if (kind == "name")
        for (char &c : key) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return attempt(store, [&](Lease &db) {
        int64_t n = db.count("SELECT count(*) FROM bans WHERE kind = ? AND value = ?", {sql_text(kind), sql_text(key)});
        if (n < 0) return STORE_FAILED;
        *found = n > 0;
        return change_and_rebuild(db, {{"DELETE FROM bans WHERE kind = ? AND value = ?", {sql_text(kind), sql_text(key)}}});
    });
}

StoreResult store_prune(Store *store, int64_t cutoff_ms, int64_t *plays, int64_t *sessions)
{
    return attempt(store, [&](Lease &db) {
        *plays = db.count("SELECT count(*) FROM plays WHERE played < ?", {sql_int(cutoff_ms)});
        *sessions = db.count("SELECT count(*) FROM sessions WHERE last_seen < ?", {sql_int(cutoff_ms)});
        if (*plays < 0 || *sessions < 0) return STORE_FAILED;
        return change_and_rebuild(db, {{"DELETE FROM plays WHERE played < ?", {sql_int(cutoff_ms)}},
                                       {"DELETE FROM sessions WHERE last_seen < ?", {sql_int(cutoff_ms)}}});
    });
}

StoreResult store_backup(Store *store, const std::string &file)
{
    if (!store->sql->backup) {
        last_error = "backup copies SQLite databases; back PostgreSQL up with pg_dump";
        return STORE_FAILED;
    }
    return attempt(store, [&](Lease &db) { return db.run(store->sql->backup, {sql_text(file)}) ? STORE_OK : STORE_FAILED; });
}

StoreResult store_set_verifier(Store *store, Verifier *verifier, bool verified_only)
{
    store->verifier = verifier;
    store->verified_only = verified_only;
    return attempt(store, [&](Lease &db) { return change_and_rebuild(db, {}); });
}
