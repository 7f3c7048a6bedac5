// scored_sql: the two databases vell-scored keeps its tables in, behind one
// table of functions: SQLite (a file) and PostgreSQL (a postgresql:// URL).
// Statements are written once with "?" placeholders; every value reaches the
// database as a bound parameter, never inside the statement's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One bound value: a number, or a text when text is set.
struct SqlValue {
    int64_t number;
    const char *text;
};
inline SqlValue sql_int(int64_t n) { return {n, nullptr}; }
inline SqlValue sql_text(const std::string &s) { return {0, s.c_str()}; }

// Rows of a result, each column as text (NULL as "").
using SqlRows = std::vector<std::vector<std::string>>;

struct SqlBackend {
    const char *name;
    // A new connection; none with a reason in error.
    void *(*connect)(const char *where, std::string *error);
    void (*disconnect)(void *conn);
    // Runs one statement; rows (when given) receive its result. 1 on success,
    // 0 with the database's message in error.
    int (*run)(void *conn, const char *sql, const SqlValue *values, size_t count, SqlRows *rows,
               std::string *error);
    // 0 when the connection is lost (the server restarted or went away): the
    // store then makes a new one and tries its work once more.
    int (*alive)(void *conn);
    // Starts a transaction that will write.
    const char *begin;
    // Added to a SELECT that reads a row the transaction then changes.
    const char *lock_row;
    // Settings of every new connection (outside any transaction).
    const char *const *settings;
    // Run first in the transaction that creates or upgrades the schema: it
    // keeps other processes out until the upgrade is committed (none: the
    // transaction's own lock does).
    const char *schema_lock;
    // The tables as the first release made them (schema version 0), created
    // when missing; later versions are upgrades of these (scored_store.cpp).
    const char *const *tables;
    // Connections worth keeping open for the event threads.
    unsigned connections;
    // An online copy of the database into a new file (none: not offered).
    const char *backup;
    // Upkeep the connection left for after a transaction's answers are out
    // (none: there is never any).
    void (*upkeep)(void *conn);
};

extern const SqlBackend sql_sqlite;
extern const SqlBackend sql_postgres;

// The backend for a --db value: PostgreSQL for a postgresql:// or
// postgres:// URL, SQLite for anything else (a file path).
const SqlBackend *sql_backend_for(const char *where);
