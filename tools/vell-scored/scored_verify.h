// scored_verify: verified plays (the interface the rules core fills; not yet
// built into the service). A game's record comes in over its session's
// reports: the first report carries the record from its seed (with the
// dictionary and rules version), in the added form field "pgr"; the answer
// says in the added field "pgn" how many moves the service holds for the
// game; later reports send the moves from there, split over several reports
// when they exceed the request's limit. A service that does not know "pgr"
// ignores it and answers no "pgn", and the game then sends no more.
//
// The service replays what it holds through the rules core, keeps the
// replayed state per session (stored with the moves, so a restart rebuilds
// it), and marks a play verified when the replay reaches exactly the
// reported word and score. Any other play is unverified, with the reason.
//
// Stored form (schema version 2):
//
//   games (id BIGINT PRIMARY KEY, session BIGINT NOT NULL, name TEXT, location TEXT,
//          started BIGINT, header TEXT,           -- seed, dictionary and rules version
//          moves BIGINT NOT NULL DEFAULT 0,       -- the "pgn" answered
//          state TEXT NOT NULL,                   -- 'replaying', 'verified', 'unverified'
//          reason TEXT,                           -- why unverified
//          score BIGINT NOT NULL DEFAULT 0,       -- the replay's score
//          daily TEXT, final INTEGER NOT NULL DEFAULT 0)
//   moves (game BIGINT NOT NULL, n BIGINT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (game, n))
//   plays, best: + game BIGINT (NULL: none), + verified INTEGER NOT NULL DEFAULT 0
//
// Moves are never dropped by the limits on storing plays (those drop table
// rows only); games of pruned sessions go with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum VerifyResult { VERIFY_OK, VERIFY_UNKNOWN_VERSION, VERIFY_BAD_RECORD, VERIFY_BAD_MOVE };

// One move as the replay played it (what the game page shows).
struct VerifyMove {
    std::string word;                // empty for a move that plays no word
    int64_t points;                  // the word's
    int64_t score;                   // the game's after it
    std::string board_before;        // 100 letters, board order
    std::vector<unsigned> path;      // cell indices
};

// The rules core's side: a table of functions the service calls. Every
// function is safe on any bytes (the record is the peer's text).
struct VerifyRules {
    // A replay from the record's header (seed, dictionary, rules version);
    // none with VERIFY_UNKNOWN_VERSION or VERIFY_BAD_RECORD in why.
    void *(*start)(const char *header, size_t length, VerifyResult *why);
    // Applies one move in the record's text form; VERIFY_BAD_MOVE when it
    // does not replay.
    VerifyResult (*apply)(void *replay, const char *move, size_t length, VerifyMove *out);
    // The replay's final board (100 letters) and the end of the game.
    std::string (*board)(const void *replay);
    bool (*over)(const void *replay);
    void (*free)(void *replay);
};
