// The PostgreSQL backend through libpq. Several vell-scored processes may
// share one database: everything a request needs, its token included, lives
// in the database, and the schema is created under an advisory lock.
#include "scored_sql.h"

#include <libpq-fe.h>

#include <cstring>
#include <string>

namespace {

// Both lists end with nullptr.
const char *const POSTGRES_SETTINGS[] = {
    "SET client_min_messages = warning",
    nullptr,
};

// These are the schema version 0 tables. Each statement uses IF NOT EXISTS, so running the list
// again on an existing database changes nothing.
const char *const POSTGRES_TABLES[] = {
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id BIGSERIAL PRIMARY KEY, token TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " location TEXT NOT NULL, created BIGINT NOT NULL, last_seen BIGINT NOT NULL,"
    " word TEXT, score BIGINT, reported BIGINT)",
    "CREATE INDEX IF NOT EXISTS sessions_reported ON sessions (reported)",
    "CREATE INDEX IF NOT EXISTS sessions_last_seen ON sessions (last_seen)",
    "CREATE TABLE IF NOT EXISTS plays ("
    " id BIGSERIAL PRIMARY KEY, session BIGINT NOT NULL, name TEXT NOT NULL,"
    " location TEXT NOT NULL, word TEXT NOT NULL, score BIGINT NOT NULL, played BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS plays_score ON plays (score DESC, id)",
    nullptr,
};

// libpq's messages end with a line break.
void trim_end(std::string *text)
{
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
}

void *postgres_connect(const char *where, std::string *error)
{
    // libpq returns null here only when it runs out of memory. Otherwise a failed connection still
    // needs PQfinish, and the code calls it before returning null.
    PGconn *conn = PQconnectdb(where);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        *error = conn ? PQerrorMessage(conn) : "out of memory";
        trim_end(error);
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

void postgres_disconnect(void *conn)
{
    if (conn) PQfinish(static_cast<PGconn *>(conn));
}

// "?" placeholders become $1, $2, ... (the statements hold no other "?").
std::string numbered(const char *sql)
{
    // Numbers the placeholders in order of appearance. For example, "a = ? AND b = ?" becomes "a =
    // $1 AND b = $2".
    std::string out;
    int n = 0;
    for (const char *p = sql; *p; p++) {
        if (*p == '?')
            out += "$" + std::to_string(++n);
        else
            out += *p;
    }
    return out;
}

int postgres_alive(void *conn)
{
    // Reads the state libpq has recorded for the connection. It does not ask the server.
    return PQstatus(static_cast<PGconn *>(conn)) == CONNECTION_OK;
}

int postgres_run(void *conn, const char *sql, const SqlValue *values, size_t count, SqlRows *rows,
                 std::string *error)
{
    auto *pg = static_cast<PGconn *>(conn);
    // Both vectors are sized once, before the loop. texts never reallocates, so the c_str pointers
    // stored in params stay valid until PQexecParams returns.
    std::vector<std::string> texts(count);
    std::vector<const char *> params(count);
    for (size_t i = 0; i < count; i++) {
        if (values[i].text) {
            params[i] = values[i].text;
        } else {
            // Numbers are sent as decimal text. Because the parameter types are left null, the
            // server infers each type from the statement.
            texts[i] = std::to_string(values[i].number);
            params[i] = texts[i].c_str();
        }
    }
    std::string text = numbered(sql);
    PGresult *res = PQexecParams(pg, text.c_str(), int(count), nullptr, params.data(), nullptr,
                                 nullptr, 0);
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = PQresultErrorMessage(res);
        // If no result was produced, the result message is empty, so the connection's own message
        // is used instead.
        if (error->empty()) *error = PQerrorMessage(pg);
        trim_end(error);
        PQclear(res);
        return 0;
    }
    if (rows && status == PGRES_TUPLES_OK) {
        for (int r = 0, n = PQntuples(res); r < n; r++) {
            std::vector<std::string> row;
            // PQgetvalue gives "" for a NULL column, which matches the rule that NULL reads as "".
            for (int c = 0, m = PQnfields(res); c < m; c++) row.emplace_back(PQgetvalue(res, r, c));
            rows->push_back(std::move(row));
        }
    }
    PQclear(res);
    return 1;
}

} // namespace

// The store gets 8 connections, and every value is bound as text. The schema transaction takes a
// transaction-scoped advisory lock, which is released at commit or rollback. No backup statement
// or upkeep function is offered.
const SqlBackend sql_postgres = {
    "postgresql", postgres_connect, postgres_disconnect, postgres_run, postgres_alive, "BEGIN", " FOR UPDATE",
    POSTGRES_SETTINGS, "SELECT pg_advisory_xact_lock(8470)", POSTGRES_TABLES, 8, nullptr, nullptr,
};

const SqlBackend *sql_backend_for(const char *where)
{
    if (std::strncmp(where, "postgresql://", 13) == 0 || std::strncmp(where, "postgres://", 11) == 0)
        return &sql_postgres;
    return &sql_sqlite;
}
