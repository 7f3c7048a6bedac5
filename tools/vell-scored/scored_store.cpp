// Sessions and plays over the SQL backends.
#include "scored_store.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "scored_sql.h"

struct Store {
    const SqlBackend *sql;
    int64_t token_ttl_ms;
    std::mutex lock;
    std::condition_variable freed;
    std::vector<void *> idle;  // connections not in use
    std::string where;
    // Housekeeping: its own connection and thread, stopped by store_close.
    void *keeper_conn = nullptr;
    std::thread keeper;
    bool stopping = false;
    std::condition_variable stop;
};

namespace {

thread_local std::string last_error;

constexpr const char *SELECT_SESSION_SQLITE =
    "SELECT id, name, location, word, score, last_seen FROM sessions WHERE token = ?";
constexpr const char *SELECT_SESSION_POSTGRES =
    "SELECT id, name, location, word, score, last_seen FROM sessions WHERE token = ? FOR UPDATE";
constexpr const char *INSERT_SESSION =
    "INSERT INTO sessions (token, name, location, created, last_seen) VALUES (?, ?, ?, ?, ?)";
constexpr const char *DELETE_EXPIRED = "DELETE FROM sessions WHERE last_seen < ?";
constexpr const char *DELETE_SESSION = "DELETE FROM sessions WHERE token = ?";
constexpr const char *DELETE_SESSION_ID = "DELETE FROM sessions WHERE id = ?";
constexpr const char *INSERT_PLAY =
    "INSERT INTO plays (session, name, location, word, score, played) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char *UPDATE_REPORT =
    "UPDATE sessions SET word = ?, score = ?, reported = ?, last_seen = ? WHERE id = ?";
constexpr const char *SELECT_CURRENT =
    "SELECT id, name, location, word, score FROM sessions WHERE reported >= ?"
    " ORDER BY score DESC, reported ASC, id ASC LIMIT 33";
constexpr const char *SELECT_BEST =
    "SELECT name, location, word, score FROM plays ORDER BY score DESC, id ASC LIMIT 33";

// A connection for the length of one call.
struct Lease {
    Store *store;
    void *conn;
    bool broken = false;
    explicit Lease(Store *s) : store(s), conn(nullptr)
    {
        std::unique_lock<std::mutex> hold(s->lock);
        s->freed.wait(hold, [s] { return !s->idle.empty(); });
        conn = s->idle.back();
        s->idle.pop_back();
    }
    ~Lease()
    {
        std::lock_guard<std::mutex> hold(store->lock);
        store->idle.push_back(conn);
        store->freed.notify_one();
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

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
};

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
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(token.data(), token.size(), digest, &n, EVP_sha256(), nullptr)) return std::string();
    return hex_of(digest, n);
}

int64_t number(const std::string &s)
{
    return s.empty() ? 0 : std::stoll(s);
}

TableRow row_of(const std::string &name, const std::string &location, const std::string &word,
                const std::string &score)
{
    return {name, location, word, number(score)};
}

void housekeeping(Store *store)
{
    std::string error;
    bool reported = false;
    std::unique_lock<std::mutex> hold(store->lock);
    while (!store->stop.wait_for(hold, std::chrono::seconds(1), [store] { return store->stopping; })) {
        hold.unlock();
        int ok = store->sql->run(store->keeper_conn, store->sql->housekeeping, nullptr, 0, nullptr, &error);
        if (!ok && !reported) std::fprintf(stderr, "vell-scored: housekeeping failed: %s\n", error.c_str());
        reported = reported || !ok;
        hold.lock();
    }
}

} // namespace

Store *store_open(const char *where, int64_t token_ttl_ms, std::string *error)
{
    auto *store = new Store;
    store->sql = sql_backend_for(where);
    store->token_ttl_ms = token_ttl_ms;
    store->where = where;
    for (unsigned i = 0; i < store->sql->connections; i++) {
        void *conn = store->sql->connect(where, error);
        if (!conn) {
            store_close(store);
            return nullptr;
        }
        store->idle.push_back(conn);
        if (i == 0) {
            for (const char *const *sql = store->sql->schema; *sql; sql++) {
                if (!store->sql->run(conn, *sql, nullptr, 0, nullptr, error)) {
                    store_close(store);
                    return nullptr;
                }
            }
        }
    }
    if (store->sql->housekeeping) {
        store->keeper_conn = store->sql->connect(where, error);
        if (!store->keeper_conn) {
            store_close(store);
            return nullptr;
        }
        store->keeper = std::thread(housekeeping, store);
    }
    return store;
}

void store_close(Store *store)
{
    if (!store) return;
    if (store->keeper.joinable()) {
        {
            std::lock_guard<std::mutex> hold(store->lock);
            store->stopping = true;
        }
        store->stop.notify_all();
        store->keeper.join();
    }
    store->sql->disconnect(store->keeper_conn);
    for (void *conn : store->idle) store->sql->disconnect(conn);
    delete store;
}

const char *store_kind(const Store *store)
{
    return store->sql->name;
}

const std::string &store_last_error(void)
{
    return last_error;
}

StoreResult store_sign_in(Store *store, const std::string &name, const std::string &location,
                          int64_t now_ms, std::string *token)
{
    if (!random_token(token)) return STORE_FAILED;
    Lease db(store);
    if (!db.begin()) return db.fail();
    if (!db.run(DELETE_EXPIRED, {sql_int(now_ms - store->token_ttl_ms)}) ||
        !db.run(INSERT_SESSION, {sql_text(token_key(*token)), sql_text(name), sql_text(location), sql_int(now_ms),
                                 sql_int(now_ms)}) ||
        !db.commit())
        return db.fail();
    return STORE_OK;
}

StoreResult store_report(Store *store, const ScoreRequest &req, int64_t now_ms, ReportTables *out)
{
    Lease db(store);
    if (!db.begin()) return db.fail();
    SqlRows found;
    const char *select = store->sql == &sql_postgres ? SELECT_SESSION_POSTGRES : SELECT_SESSION_SQLITE;
    if (!db.run(select, {sql_text(token_key(req.token))}, &found)) return db.fail();
    if (found.empty()) {
        db.run("ROLLBACK", {});
        return STORE_UNKNOWN_TOKEN;
    }
    const std::vector<std::string> &s = found[0];
    int64_t id = number(s[0]);
    if (number(s[5]) < now_ms - store->token_ttl_ms) {
        if (!db.run(DELETE_SESSION_ID, {sql_int(id)}) || !db.commit()) return db.fail();
        return STORE_EXPIRED_TOKEN;
    }
    const std::string &name = s[1], &location = s[2];
    bool repeat = s[3] == req.word && number(s[4]) == req.score;
    if (!repeat && req.word != REQUEST_NO_WORD &&
        !db.run(INSERT_PLAY, {sql_int(id), sql_text(name), sql_text(location), sql_text(req.word),
                              sql_int(req.score), sql_int(now_ms)}))
        return db.fail();
    if (!db.run(UPDATE_REPORT, {sql_text(req.word), sql_int(req.score), sql_int(now_ms), sql_int(now_ms),
                                sql_int(id)}))
        return db.fail();
    SqlRows current, best;
    if (!db.run(SELECT_CURRENT, {sql_int(now_ms - STORE_CURRENT_MS)}, &current)) return db.fail();
    if (req.best && !db.run(SELECT_BEST, {}, &best)) return db.fail();
    if (!db.commit()) return db.fail();
    out->current.clear();
    out->own = current.size();
    for (size_t i = 0; i < current.size(); i++) {
        const auto &r = current[i];
        if (number(r[0]) == id) out->own = i;
        out->current.push_back(row_of(r[1], r[2], r[3], r[4]));
    }
    out->best.clear();
    for (const auto &r : best) out->best.push_back(row_of(r[0], r[1], r[2], r[3]));
    return STORE_OK;
}

StoreResult store_sign_off(Store *store, const std::string &token)
{
    Lease db(store);
    if (!db.run(DELETE_SESSION, {sql_text(token_key(token))})) return STORE_FAILED;
    return STORE_OK;
}
