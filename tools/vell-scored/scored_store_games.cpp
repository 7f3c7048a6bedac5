// The store's part of verified plays: games, moves, verdicts.
#include "scored_store_games.h"

#include <cstring>
#include <ctime>

namespace {

// The columns of games after its id: the upgrades splice an id column in front of them, and the
// closing parenthesis here ends the CREATE TABLE. A new game starts with moves 0, reason '' and
// score 0.
#define GAMES_COLUMNS                                                                                         \
    " session BIGINT NOT NULL, name TEXT NOT NULL, location TEXT NOT NULL, started BIGINT NOT NULL,"         \
    " header TEXT NOT NULL, nonce TEXT NOT NULL, moves BIGINT NOT NULL DEFAULT 0, state TEXT NOT NULL,"      \
    " reason TEXT NOT NULL DEFAULT '', score BIGINT NOT NULL DEFAULT 0)"
// The rest of the upgrade, one statement per array element after the games table, ended by
// nullptr. Plays that already exist get game 0, verified 0 and the reason "no moves", so they read
// as unverified plays with no game.
#define GAMES_REST                                                                                            \
    "CREATE INDEX games_session ON games (session, id)",                                                      \
        "CREATE TABLE moves (game BIGINT NOT NULL, n BIGINT NOT NULL, text TEXT NOT NULL,"                    \
        " word TEXT NOT NULL DEFAULT '', points BIGINT NOT NULL DEFAULT 0, score BIGINT NOT NULL DEFAULT 0,"  \
        " PRIMARY KEY (game, n))",                                                                            \
        "CREATE INDEX moves_word ON moves (game, word, points)",                                              \
        "ALTER TABLE plays ADD COLUMN game BIGINT NOT NULL DEFAULT 0",                                        \
        "ALTER TABLE plays ADD COLUMN verified INTEGER NOT NULL DEFAULT 0",                                   \
        "ALTER TABLE plays ADD COLUMN reason TEXT NOT NULL DEFAULT 'no moves'",                               \
        "CREATE INDEX plays_game ON plays (game, verified)", "CREATE INDEX plays_session ON plays (session, id)", \
        nullptr

// The games' ids count up by themselves in either database.
const char *const UPGRADE_SQLITE[] = {"CREATE TABLE games (id INTEGER PRIMARY KEY," GAMES_COLUMNS, GAMES_REST};
// The two upgrades differ only in the id column; everything else is shared.
const char *const UPGRADE_POSTGRES[] = {"CREATE TABLE games (id BIGSERIAL PRIMARY KEY," GAMES_COLUMNS, GAMES_REST};

// The session's newest game. games_take_moves reads its columns by position: 0 id, 1 header, 2
// nonce, 3 moves held, 4 state.
constexpr const char *SELECT_LATEST =
    "SELECT id, header, nonce, moves, state FROM games WHERE session = ? ORDER BY id DESC LIMIT 1";
// A new game holds 0 moves with score 0, and RETURNING hands back the id it was given.
constexpr const char *INSERT_GAME =
    "INSERT INTO games (session, name, location, started, header, nonce, moves, state, reason, score)"
    " VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 0) RETURNING id";
// n is the move's index from 0, so the (game, n) key refuses a second move at the same index.
constexpr const char *INSERT_MOVE = "INSERT INTO moves (game, n, text, word, points, score) VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char *UPDATE_GAME = "UPDATE games SET moves = ?, state = ?, reason = ?, score = ? WHERE id = ?";
// Read by games_judge_play: column 1 is the state and column 2 the reason.
constexpr const char *SELECT_GAME = "SELECT header, state, reason, score FROM games WHERE id = ?";
constexpr const char *SELECT_MOVES = "SELECT text FROM moves WHERE game = ? ORDER BY n";
// A play is reached when any stored move of the game played that word for exactly those points.
constexpr const char *COUNT_REACHED = "SELECT count(*) FROM moves WHERE game = ? AND word = ? AND points = ?";
constexpr const char *JUDGE_PLAY = "UPDATE plays SET game = ?, verified = ?, reason = ? WHERE id = ?";
// Only plays still unverified change, so a play verified before is not returned again. A play's
// score is matched against a move's points.
constexpr const char *VERIFY_PLAYS =
    "UPDATE plays SET verified = 1, reason = '' WHERE game = ? AND verified = 0 AND EXISTS"
    " (SELECT 1 FROM moves m WHERE m.game = plays.game AND m.word = plays.word AND m.points = plays.score)"
    " RETURNING id, name, location, word, score";
// Only a 'replaying' game moves on, so an 'unverified' one stays so. The game id is bound twice.
constexpr const char *MARK_VERIFIED =
    "UPDATE games SET state = 'verified' WHERE id = ? AND state = 'replaying' AND EXISTS"
    " (SELECT 1 FROM plays WHERE game = ? AND verified = 1)";
// A game with a verified play has a page (up to the first move that does
// not replay, when a later one did not).
constexpr const char *SELECT_SHOWN =
    "SELECT header, name, location, started FROM games WHERE id = ? AND (state = 'verified' OR EXISTS"
    " (SELECT 1 FROM plays WHERE game = ? AND verified = 1))";

// The same text the upgrade gives as the default of plays.reason.
const char *const REASON_NO_MOVES = "no moves";
const char *const REASON_NOT_REACHED = "the replay does not reach this word and score";

// Empty text reads as 0; any other text must be a whole number, or std::stoll throws.
int64_t number(const std::string &s)
{
    return s.empty() ? 0 : std::stoll(s);
}

// Runs one statement on the caller's connection with the values as an array; false on failure,
// with the message in db.error.
bool run(GamesDb &db, const char *sql, std::initializer_list<SqlValue> values, SqlRows *rows = nullptr)
{
    return db.sql->run(db.conn, sql, values.begin(), values.size(), rows, db.error);
}

// VERIFY_OK and VERIFY_BAD_MOVE both give an empty reason.
const char *reason_of(VerifyResult r)
{
    switch (r) {
    case VERIFY_UNKNOWN_VERSION: return "unknown rules or dictionary version";
    case VERIFY_BAD_RECORD: return "unreadable record";
    default: return "";
    }
}

// The replay of a game that has applied `held` moves: kept, or rebuilt from
// the stored ones. False when it cannot be rebuilt (why in *reason).
bool replay_for(GamesDb &db, int64_t game, const std::string &header, int64_t held, VerifyReplay *out,
                std::string *reason, bool *failed)
{
    *failed = false;
    // verify_take removes the kept entry whether or not it matches, so the caller must give the
    // replay back with verify_keep once it has gone on.
    if (verify_take(db.verifier, game, held, out)) return true;
    // Without a kept replay the game is rebuilt from its header and every stored move in n order.
    if (VerifyResult r = verify_start(db.verifier, header, out); r != VERIFY_OK) {
        *reason = reason_of(r);
        return false;
    }
    SqlRows moves;
    // A database error sets failed, so the caller gives up the whole call instead of marking the
    // game unverified.
    if (!run(db, SELECT_MOVES, {sql_int(game)}, &moves)) return *failed = true, false;
    for (const auto &m : moves)
        if (verify_apply(db.verifier, out, m[0], nullptr) != VERIFY_OK) {
            *reason = "move " + std::to_string(out->applied + 1) + " does not replay";
            return false;
        }
    // Every stored move must be counted: held 5 with only 4 rows stored gives "stored moves
    // missing".
    return out->applied == held || (*reason = "stored moves missing", false);
}

} // namespace

// Any backend not named "postgresql" gets the SQLite form.
const char *const *games_upgrade_for(const SqlBackend *sql)
{
    return std::strcmp(sql->name, "postgresql") == 0 ? UPGRADE_POSTGRES : UPGRADE_SQLITE;
}

// game and held are set from the session's newest game before the "pgr" is read, so an ignored or
// unreadable value still answers with what is held. False means only a database error; a "pgr"
// that adds nothing returns true.
bool games_take_moves(GamesDb &db, int64_t session, const std::string &name, const std::string &location,
                      const std::string &pgr, int64_t now_ms, int64_t *game, int64_t *held, int64_t *added)
{
    *added = 0;
    SqlRows latest;
    if (!run(db, SELECT_LATEST, {sql_int(session)}, &latest)) return false;
    *game = latest.empty() ? 0 : number(latest[0][0]);
    *held = latest.empty() ? 0 : number(latest[0][3]);
    VerifyChunk chunk;
    if (pgr.empty() || !db.verifier || !verify_chunk_read(pgr, &chunk)) return true;
    std::string header, state = "replaying", reason;
    // A new game starts as 'replaying'; otherwise the newest game's header and state carry on.
    if (!latest.empty()) header = latest[0][1], state = latest[0][4];
    // A start whose header and nonce match the newest game is a resend of that game's start, so no
    // new game is made and its moves count from index 0.
    if (chunk.start) {
        if (latest.empty() || latest[0][1] != chunk.header || latest[0][2] != chunk.nonce) {
            // A new game of the session.
            VerifyReplay probe;
            // The probe checks the versions and header. When it starts, it is kept under the new
            // id so the moves below go on from it without a rebuild; when it does not, the game is
            // stored 'unverified' with the reason.
            VerifyResult r = verify_start(db.verifier, chunk.header, &probe);
            state = r == VERIFY_OK ? "replaying" : "unverified";
            reason = reason_of(r);
            header = chunk.header;
            SqlRows id;
            if (!run(db, INSERT_GAME,
                     {sql_int(session), sql_text(name), sql_text(location), sql_int(now_ms), sql_text(header),
                      sql_text(chunk.nonce), sql_text(state), sql_text(reason)},
                     &id) ||
                id.empty())
                return false;
            *game = number(id[0][0]);
            *held = 0;
            if (r == VERIFY_OK) verify_keep(db.verifier, *game, probe);
        }
        chunk.from = 0;
    }
    // A continuation with no game to go on adds nothing.
    if (*game == 0) return true;
    // Only the moves from the one the service holds next go on.
    if (chunk.from > *held) return true;
    // Example: held 10, from 7 and five moves give skip 3, so only moves 10 and 11 are stored.
    // When skip is at least the number of moves, every move is already held.
    size_t skip = size_t(*held - chunk.from);
    if (skip >= chunk.moves.size()) return true;
    // Past the limit nothing is stored: held stays, and the game becomes unverified with score 0.
    if (*held + int64_t(chunk.moves.size() - skip) > VERIFY_MOVES_MAX) {
        state = "unverified";
        reason = "too many moves";
        return run(db, UPDATE_GAME, {sql_int(*held), sql_text(state), sql_text(reason), sql_int(0), sql_int(*game)});
    }
    VerifyReplay replay;
    // An unverified game still stores its moves, with empty word and zero points and score, so
    // held keeps counting.
    bool replaying = state != "unverified", failed = false;
    // A game that cannot be rebuilt, as against a database error, turns unverified with the reason
    // replay_for gave.
    if (replaying && !replay_for(db, *game, header, *held, &replay, &reason, &failed)) {
        if (failed) return false;
        replaying = false;
        state = "unverified";
    }
    int64_t score = 0;
    // Each move is stored under the current held as its index. The first move that does not apply
    // stops the replay, and its 1-based number (held + 1) goes into the reason; that move and all
    // later ones are stored blank.
    for (size_t i = skip; i < chunk.moves.size(); i++) {
        VerifyMove m;
        if (replaying && verify_apply(db.verifier, &replay, chunk.moves[i], &m) != VERIFY_OK) {
            replaying = false;
            state = "unverified";
            reason = "move " + std::to_string(*held + 1) + " does not replay";
        }
        // Clears whatever a failed apply left in m.
        if (!replaying) m = VerifyMove{};
        if (!run(db, INSERT_MOVE,
                 {sql_int(*game), sql_int(*held), sql_text(chunk.moves[i]), sql_text(m.word), sql_int(m.points),
                  sql_int(m.score)}))
            return false;
        ++*held;
        ++*added;
    }
    // Only a replay that applied every move is given back; otherwise replay_for has already
    // removed the kept entry.
    if (replaying) {
        score = int64_t(replay.state.score);
        verify_keep(db.verifier, *game, replay);
    }
    // A replaying game keeps its state ('replaying' or 'verified') and its reason; any other game
    // is written 'unverified', with its reason and score 0.
    if (replaying)
        return run(db, "UPDATE games SET moves = ?, score = ? WHERE id = ?",
                   {sql_int(*held), sql_int(score), sql_int(*game)});
    return run(db, UPDATE_GAME, {sql_int(*held), sql_text(state), sql_text(reason), sql_int(0), sql_int(*game)});
}

// Game 0 leaves the play unverified with "no moves". An unverified game passes its reason on to
// the play. Any other game, including an id with no row, is judged by the stored moves.
bool games_judge_play(GamesDb &db, int64_t play, int64_t game, const std::string &word, int64_t score,
                      bool *verified)
{
    *verified = false;
    std::string reason = REASON_NO_MOVES;
    if (game > 0) {
        SqlRows g;
        if (!run(db, SELECT_GAME, {sql_int(game)}, &g)) return false;
        if (!g.empty() && g[0][1] == "unverified") {
            reason = g[0][2];
        } else {
            SqlRows n;
            if (!run(db, COUNT_REACHED, {sql_int(game), sql_text(word), sql_int(score)}, &n)) return false;
            *verified = !n.empty() && number(n[0][0]) > 0;
            reason = *verified ? "" : REASON_NOT_REACHED;
        }
    }
    if (!run(db, JUDGE_PLAY, {sql_int(game), sql_int(*verified ? 1 : 0), sql_text(reason), sql_int(play)}))
        return false;
    // A verified play turns a 'replaying' game 'verified'.
    return !*verified || run(db, MARK_VERIFIED, {sql_int(game), sql_int(game)});
}

// The game's state is only updated when at least one play was newly verified.
bool games_verify_plays(GamesDb &db, int64_t game, SqlRows *rows)
{
    rows->clear();
    if (game <= 0) return true;
    if (!run(db, VERIFY_PLAYS, {sql_int(game)}, rows)) return false;
    return rows->empty() || run(db, MARK_VERIFIED, {sql_int(game), sql_int(game)});
}

// Moves are read only for a game that is shown. With no verifier, or a header that no longer
// starts (other versions), the answer is STORE_UNKNOWN_TOKEN, the same as for a missing game.
StoreResult games_read(GamesDb &db, int64_t id, StoreGame *out)
{
    SqlRows g, moves;
    if (!run(db, SELECT_SHOWN, {sql_int(id), sql_int(id)}, &g) || (!g.empty() && !run(db, SELECT_MOVES, {sql_int(id)}, &moves)))
        return STORE_FAILED;
    if (g.empty() || !db.verifier) return STORE_UNKNOWN_TOKEN;
    VerifyReplay replay;
    if (verify_start(db.verifier, g[0][0], &replay) != VERIFY_OK) return STORE_UNKNOWN_TOKEN;
    *out = StoreGame{};
    out->id = id;
    out->name = g[0][1];
    out->location = g[0][2];
    // Milliseconds become seconds for the UTC day: 86400000 gives 1970-01-02.
    std::time_t t = std::time_t(number(g[0][3]) / 1000);
    std::tm tm = {};
    gmtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    out->date = day;
    // The page stops at the first stored move that does not apply. Moves that play no word change
    // the board but are not listed, and the final board is the state after the last move applied.
    for (const auto &row : moves) {
        VerifyMove m;
        if (verify_apply(db.verifier, &replay, row[0], &m) != VERIFY_OK) break;
        if (m.word.empty()) continue;
        out->moves.push_back(StoreMove{m.word, m.points, m.board_before, m.path});
    }
    out->board = verify_board(replay.state);
    return STORE_OK;
}
