// scored_request: one request of the score service read and checked, and the
// answers written, without the network or the database: the scrambled form
// of the field "x-tnet-encoded-00" in, Base64 of a scrambled form out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longest texts a request may carry: a player's name and location as the
// game's dialogs take them, a word as the game's word buffer holds it, the
// whole scrambled form.
constexpr size_t REQUEST_NAME_MAX = 10;
constexpr size_t REQUEST_LOCATION_MAX = 16;
constexpr size_t REQUEST_WORD_MAX = 31;
constexpr size_t REQUEST_BODY_MAX = 4096;
// Tokens: 16 random bytes written as 32 lower-case hex digits.
constexpr size_t REQUEST_TOKEN_BYTES = 16;
constexpr size_t REQUEST_TOKEN_LENGTH = 2 * REQUEST_TOKEN_BYTES;
// The word and score the game reports before its first word.
constexpr const char *REQUEST_NO_WORD = "xxx";

enum RequestCommand { REQUEST_NONE, REQUEST_HELLO, REQUEST_REPORT, REQUEST_BYE };

// The command's letters for the log ("-" for none).
const char *request_command_name(RequestCommand command);

struct ScoreRequest {
    RequestCommand command;
    std::string name, location;  // "H"
    std::string token;           // "XR", "B"
    std::string word;            // "XR"
    int64_t score;               // "XR"
    bool best;                   // "XR" with "Mode" "M": the best table too
    // "XR" of a daily castle (the added fields "dd", the day, and "ds", the
    // game's score; an older game sends neither): daily empty otherwise.
    std::string daily;
    int64_t daily_score = 0;
    // "XR" with the game's record or its next moves (the added field "pgr",
    // scored_verify.h); empty when the game sends none.
    std::string record;
};

// Why a request is refused: the HTTP status and the text of "tnet_error".
struct Refusal {
    int status;
    const char *reason;
};

// 1 when the word is one the game accepts (dictionary, not blocked).
using WordCheck = int (*)(void *context, const char *word, size_t length);

// Unscrambles and reads one request's field contents. Returns 1 with req
// filled, or 0 with the refusal (req->command then names the command when it
// was read): 413 for a body over REQUEST_BODY_MAX, 403
// when the unscrambled bytes are not form text (a wrong key or a damaged
// body), 400 for a value that decodes to a control byte, a missing command, an unknown one or a missing field, 401
// for a token that cannot be one of ours, 422 for a name, location, word or
// score the game could not send (a word not in the dictionary, a score no
// selection of the word could earn).
int request_read(const char *bytes, size_t length, const char *key, WordCheck known,
                 void *context, ScoreRequest *req, Refusal *refusal);

// A row of a table in an answer.
struct TableRow {
    std::string name, location, word;
    int64_t score;
};

// The answer bodies (Base64 of the scrambled form).
std::string answer_token(const std::string &token, const char *key);
std::string answer_empty(const char *key);
std::string answer_error(const char *reason, const char *key);
// The current table ("pn", "pcs", "pr", "pcw", "pl" and "cpr", the index of
// the player's own row: own, or the row count when the player is not listed),
// and with best also the best table ("pbn", "pbw", "pbs", "pbl").
// A practice game (a daily castle after the player's first of the day) adds
// "dpr" "1" (a field an older game ignores). held >= 0 adds "pgn", the moves
// the service holds of the session's game; a page address adds "pgu".
std::string answer_tables(const std::vector<TableRow> &current, size_t own,
                          const std::vector<TableRow> *best, const char *key, bool practice = false,
                          int64_t held = -1, const std::string &page = std::string());
// The form text of an answer body (decoding, for tests and tools).
std::string answer_form(const std::string &body, const char *key);
