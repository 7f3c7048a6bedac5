// scored_store_games: the store's part of verified plays (scored_verify.h):
// a session's games and their moves in the database, replayed as they come,
// the verdict of each play, and a verified game read back for its page.
// Private to the store: every function runs inside the caller's transaction
// on its connection.
#pragma once

#include <cstdint>
#include <string>

#include "scored_sql.h"
#include "scored_store.h"
#include "scored_verify.h"

struct GamesDb {
    const SqlBackend *sql;
    void *conn;
    std::string *error;
    Verifier *verifier;  // none: nothing is replayed (admin)
};

// The upgrade to the schema's version 3 for the database: games, moves, and
// the verdict of each play.
const char *const *games_upgrade_for(const SqlBackend *sql);

// Takes the "pgr" of a session's report (may be empty): starts a game or
// adds its moves, replaying them. game: the session's game after it (0:
// none), held: the moves the service holds for it (the answer's "pgn"),
// added: the moves this report added.
bool games_take_moves(GamesDb &db, int64_t session, const std::string &name, const std::string &location,
                      const std::string &pgr, int64_t now_ms, int64_t *game, int64_t *held, int64_t *added);

// Sets a stored play's game and verdict (verified when the game's replay has
// reached that word with that score; otherwise why not). verified receives it.
bool games_judge_play(GamesDb &db, int64_t play, int64_t game, const std::string &word, int64_t score,
                      bool *verified);

// Marks verified the plays of the game its replay has now reached; rows
// receives each one newly verified (id, name, location, word, score).
bool games_verify_plays(GamesDb &db, int64_t game, SqlRows *rows);

// A verified game for its page, replayed from its stored moves;
// STORE_UNKNOWN_TOKEN when there is none of that id.
StoreResult games_read(GamesDb &db, int64_t id, StoreGame *out);
