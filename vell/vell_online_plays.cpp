// The game's record sent with the score reports, so the service can replay
// it and verify the plays ("pgr" out, "pgn" back).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules_dict.h"
#include "rules_record.h"
#include "vell_game.h"
#include "vell_online.h"
#include "vell_record.h"
#include "vell_tnet.h"
#include "vell_tnet_codec.h"

namespace {

struct Sending {
    unsigned serial = 0;       // record_serial of the game being sent
    char nonce[17] = "";       // the game's number for the service
    bool started = false;      // the service holds the game (a "pgn" came back for it)
    unsigned sent_serial = 0;  // the game of the moves in flight
    bool awaiting = false;     // a report with moves waits for its answer
    long held = 0;             // the moves the service holds
    bool refused = false;      // the service answered a "pgr" without "pgn": it does not take them
};
Sending sending;

// The form's bytes of a text as URL encoding may make them (3 for anything
// but a letter or digit), to stay within the service's request limit.
size_t encoded_size(const std::string &text)
{
    size_t n = 0;
    for (unsigned char c : text) n += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? 1 : 3;
    return n;
}

bool header_line(const std::string &line)
{
    for (const char *word : {"vell-record ", "seed ", "mode ", "reversed "})
        if (line.compare(0, std::strlen(word), word) == 0) return true;
    return false;
}

void new_nonce(void)
{
    std::random_device device;
    std::snprintf(sending.nonce, sizeof sending.nonce, "%08x%08x", device(), device());
}

} // namespace

void online_plays_add(tnet_request *r)
{
    if (sending.refused) return;
    std::string text = record_text();
    if (text.empty()) return;
    if (sending.serial != record_serial() || !*sending.nonce) {
        sending.serial = record_serial();
        sending.started = false;
        sending.held = 0;
        new_nonce();
    }
    std::vector<std::string> header, moves;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        (header_line(line) && moves.empty() ? header : moves).push_back(line);
    }
    size_t settled = record_settled_moves();
    if (settled > moves.size()) settled = moves.size();
    std::string pgr;
    size_t from = sending.started ? size_t(sending.held) : 0;
    if (!sending.started) {
        static const uint32_t dict_version = rules_dict_version(vell_rules_dict);
        char first[96];
        std::snprintf(first, sizeof first, "vell-verify 1 rules %u dict %08x game %s", RULES_VERSION, dict_version,
                      sending.nonce);
        pgr = first;
        for (const std::string &line : header) pgr += ";" + line;
    } else {
        if (from >= settled) return;
        pgr = "from " + std::to_string(from);
    }
    size_t size = encoded_size(pgr);
    for (size_t i = from; i < settled; i++) {
        size_t more = 3 + encoded_size(moves[i]);
        if (size + more > ONLINE_RECORD_FIELD_MAX) break;
        pgr += ";" + moves[i];
        size += more;
    }
    sending.sent_serial = sending.serial;
    sending.awaiting = true;
    tnet_add_field(r, "pgr", pgr.c_str());
}

bool online_plays_answer(const KeyedTable *fields)
{
    bool sent_moves = sending.awaiting && sending.sent_serial == sending.serial && sending.serial == record_serial();
    sending.awaiting = false;
    const char *pgn = tnet_field(fields, "pgn");
    if (!pgn) {
        // An older service: it ignores the moves, so they stay home.
        if (sent_moves) sending.refused = true;
        return false;
    }
    if (!sent_moves) return false;
    long before = sending.started ? sending.held : -1;
    sending.held = tnet_field_int(fields, "pgn");
    sending.started = true;
    // More to send, and the service went on: the next report at once.
    return sending.held > before && size_t(sending.held) < record_settled_moves();
}

void online_plays_new_session(void)
{
    sending.awaiting = false;
    sending.started = false;
    sending.held = 0;
    sending.refused = false;
}
