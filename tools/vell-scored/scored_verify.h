// scored_verify: verified plays. A game's record comes in over its session's
// reports: the first report carries the record from its seed (with the
// dictionary and rules version), in the added form field "pgr"; the answer
// says in the added field "pgn" how many moves the service holds for the
// game; later reports send the moves from there, split over several reports
// when they exceed the request's limit. A service that does not know "pgr"
// ignores it and answers no "pgn", and the game then sends no more.
//
// "pgr" is the record's lines joined by ";" (a form value holds no line
// breaks):
//
//   vell-verify 1 rules R dict D game N;vell-record 1;seed S;mode relaxed;word 00 01 12;...
//   from K;word 33 34 44 shown 950;key;...
//
// The first form starts a game: R the rules' version (RULES_VERSION), D the
// dictionary's (rules_dict_version, 8 hex digits), N a number the game draws
// for each game it plays (a session may play several, and the daily castle
// deals the same seed to every game of the day); then the record's header
// lines (docs/GAME-RECORDS.md) and its first moves. The second goes on from
// move K (the "pgn" last answered); a form from another move than the
// service holds adds nothing, and the answer's "pgn" says where to go on.
//
// The service replays what it holds through the rules core, keeps the
// replayed state per game (in memory, bounded, rebuilt from the stored moves
// after a restart or when it was let go), and marks a play verified when
// the replay reaches exactly the reported word and score. Any other play is
// unverified, with the reason.
//
// Stored form (schema version 3):
//
//   games (id, session, name, location, started, header TEXT, -- the start's header lines
//          nonce TEXT,                                        -- N
//          moves BIGINT,                                      -- the "pgn" answered
//          state TEXT,            -- 'replaying', 'verified' (a play of it verified), 'unverified'
//          reason TEXT,           -- why unverified
//          score BIGINT)          -- the replay's score
//   moves (game, n, text, word, points, score)   -- word NULL for a move that plays none
//   plays + game BIGINT (NULL: none), verified INTEGER, reason TEXT
//
// Moves are never dropped by the limits on storing plays (those drop table
// rows only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules.h"
#include "rules_dict.h"

enum VerifyResult { VERIFY_OK, VERIFY_UNKNOWN_VERSION, VERIFY_BAD_RECORD, VERIFY_BAD_MOVE };

// Most moves a game may hold: a record past this is not replayed (an
// unverified game), which bounds the work and the storage of one session.
constexpr int64_t VERIFY_MOVES_MAX = 20000;
// Replays kept in memory at once (the least recently used one goes first).
constexpr size_t VERIFY_KEPT_MAX = 4096;

// One "pgr" value read: a start (header filled) or a continuation (from).
struct VerifyChunk {
    bool start = false;
    std::string header;   // "vell-verify ..." then the record's header lines, each ending in "\n"
    std::string nonce;    // the game's number
    int64_t from = 0;     // the index of moves[0]
    std::vector<std::string> moves;
};
// Reads a "pgr" value; false for one that is neither form (or longer than
// the moves a game may hold).
bool verify_chunk_read(const std::string &pgr, VerifyChunk *out);

// One move as the replay played it (what the game page shows).
struct VerifyMove {
    std::string word;                // empty for a move that plays no word
    int64_t points = 0;              // the word's
    int64_t score = 0;               // the game's after it
    std::string board_before;        // 100 letters, board order ('.' an empty cell)
    std::vector<unsigned> path;      // cell indices
};

// A replay in progress: the state after `applied` moves.
struct VerifyReplay {
    RulesState state;
    int64_t applied = 0;
};

// The dictionary the service replays with, and the replays it keeps.
struct Verifier {
    const RulesDict *dict;
    uint32_t dict_version;
    std::mutex lock;
    struct Kept {
        VerifyReplay replay;
        uint64_t used;
    };
    std::unordered_map<int64_t, Kept> kept;
    uint64_t clock = 0;
};

// A verifier over a dictionary it borrows.
Verifier *verify_new(const RulesDict *dict);
void verify_free(Verifier *v);

// A replay from a start's header: VERIFY_UNKNOWN_VERSION for a rules or
// dictionary version other than the service's, VERIFY_BAD_RECORD for a
// header that cannot be read.
VerifyResult verify_start(const Verifier *v, const std::string &header, VerifyReplay *out);
// Applies one move in the record's text form (one line); VERIFY_BAD_MOVE when
// it cannot be read or the rules refuse it (the replay is then unchanged).
// out (when given) receives what the move did.
VerifyResult verify_apply(const Verifier *v, VerifyReplay *replay, const std::string &move, VerifyMove *out);
// The 100 letters of a state's board.
std::string verify_board(const RulesState &s);

// The replay kept for a game when it has applied exactly `applied` moves
// (taken out: a caller gives it back with verify_keep once it has gone on);
// false when there is none, or an older one (then the caller rebuilds it).
bool verify_take(Verifier *v, int64_t game, int64_t applied, VerifyReplay *out);
void verify_keep(Verifier *v, int64_t game, const VerifyReplay &replay);
