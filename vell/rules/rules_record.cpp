// Game records: writing, reading and replaying them.
#include "rules_record.h"

#include <charconv>
#include <cstdio>

namespace {

const char *const KIND_NAMES[] = {"new", "word", "key", "scrambler", "timeout", "resume"};

// Each pair is written with a leading space, so it joins the line's other tokens the way split
// reads them back.
void append_u32(std::string &s, const char *key, uint32_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " %s %u", key, v);
    s += buf;
}

// True only when the whole token is a decimal number that fits in 32 bits: "12x", an empty token,
// "-1" and values over 4294967295 all fail.
bool parse_u32(std::string_view t, uint32_t &v)
{
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size();
}

// Splits on spaces, tabs and carriage returns and never yields an empty token, so "word  00\t01\r"
// gives "word", "00" and "01".
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

std::string rules_record_write(const RulesRecord &rec)
{
    // The header has to match the one rules_record_read requires on its first non-blank,
    // non-comment line.
    std::string s = "vell-record 1\n";
    s += "seed " + std::to_string(rec.seed) + "\n";
    s += rec.action ? "mode action\n" : "mode relaxed\n";
    if (rec.reversed) s += "reversed 1\n";
    for (const RulesMove &m : rec.moves) {
        // New-game moves and kinds past MOVE_RESUME are not written; the reader would refuse a
        // "new" line as unknown in any case.
        if (m.kind == MOVE_NEW_GAME || m.kind > MOVE_RESUME) continue;
        s += KIND_NAMES[m.kind];
        for (unsigned i = 0; m.kind == MOVE_WORD && i < m.count; i++) {
            s += ' ';
            // A cell is written as column digit then row digit, taken from cell / RULES_ROWS and
            // cell % RULES_ROWS; the reader rebuilds it as column * RULES_ROWS + row.
            s += char('0' + m.cells[i] / RULES_ROWS % 10);
            s += char('0' + m.cells[i] % RULES_ROWS);
        }
        if (m.shown != RULES_SHOWN_CAUGHT_UP) append_u32(s, "shown", m.shown);
        if (m.shown_fall != RULES_SHOWN_CAUGHT_UP) append_u32(s, "fall", m.shown_fall);
        if (m.shown_after != RULES_SHOWN_CAUGHT_UP) append_u32(s, "after", m.shown_after);
        if (m.shown_open != RULES_SHOWN_CAUGHT_UP) append_u32(s, "open", m.shown_open);
        // A zero time is left out.
        if (m.time_ms) append_u32(s, "at", m.time_ms);
        s += '\n';
    }
    return s;
}

bool rules_record_read(std::string_view text, RulesRecord &rec, std::string &error)
{
    // On failure, rec keeps whatever was read before the failing line.
    rec = RulesRecord{};
    bool header = false, seed = false;
    unsigned line_no = 0;
    // Puts the current line number into error and returns false, so each check can end with return
    // fail(...).
    auto fail = [&](const char *why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line with no newline is still read; once text is empty, the loop ends.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        line_no++;
        auto t = split(line);
        // Blank lines and lines whose first token starts with '#' are skipped, even before the
        // header; split never gives an empty token, so t[0][0] exists.
        if (t.empty() || t[0][0] == '#') continue;
        if (!header) {
            if (t.size() != 2 || t[0] != "vell-record" || t[1] != "1") return fail("not a game record (vell-record 1)");
            header = true;
            continue;
        }
        // After the header, seed, mode and reversed may come in any order and may repeat; the last
        // value wins.
        if (t[0] == "seed") {
            if (t.size() != 2 || !parse_u32(t[1], rec.seed)) return fail("seed takes one number");
            seed = true;
            continue;
        }
        if (t[0] == "mode") {
            if (t.size() != 2 || (t[1] != "relaxed" && t[1] != "action")) return fail("mode is relaxed or action");
            rec.action = t[1] == "action";
            continue;
        }
        if (t[0] == "reversed") {
            if (t.size() != 2 || (t[1] != "0" && t[1] != "1")) return fail("reversed is 0 or 1");
            rec.reversed = t[1] == "1";
            continue;
        }
        RulesMove m = {};
        size_t i = 1;
        if (t[0] == "word") {
            m.kind = MOVE_WORD;
            // Cells are read while tokens are exactly two digits; the first other token starts the
            // key and value pairs.
            for (; i < t.size() && t[i].size() == 2 && t[i][0] >= '0' && t[i][0] <= '9' && t[i][1] >= '0' &&
                   t[i][1] <= '9';
                 i++) {
                // The count is checked before the store, which keeps m.cells in bounds.
                if (m.count >= RULES_PATH_MAX) return fail("a word uses at most 16 cells");
                m.cells[m.count++] = uint8_t((t[i][0] - '0') * RULES_ROWS + (t[i][1] - '0'));
            }
            if (m.count == 0) return fail("a word needs its cells");
        } else if (t[0] == "key") {
            m.kind = MOVE_KEY;
        } else if (t[0] == "scrambler") {
            m.kind = MOVE_SCRAMBLER;
        } else if (t[0] == "timeout") {
            m.kind = MOVE_TIMEOUT;
        } else if (t[0] == "resume") {
            m.kind = MOVE_RESUME;
        } else {
            return fail("unknown line");
        }
        // The remaining tokens are read in pairs, so a key with no value fails.
        for (; i < t.size(); i += 2) {
            uint32_t v;
            if (i + 1 >= t.size() || !parse_u32(t[i + 1], v)) return fail("a value needs a number");
            // A counter value stands for itself: the game's marker of a move
            // applied in parts is no counter.
            if (t[i] != "at" && v == RULES_SHOWN_LATER) return fail("a counter value out of range");
            if (t[i] == "shown") m.shown = v;
            else if (t[i] == "fall") m.shown_fall = v;
            else if (t[i] == "after") m.shown_after = v;
            else if (t[i] == "open") m.shown_open = v;
            else if (t[i] == "at") m.time_ms = v;
            else return fail("unknown value");
        }
        rec.moves.push_back(m);
    }
    // Reached for a text with only blank or comment lines.
    if (!header) return fail("empty record");
    if (!seed) return fail("no seed");
    return true;
}

size_t rules_replay(const RulesRecord &rec, const RulesDict *dict, const RulesParams &p, RulesState &out,
                    std::vector<std::string> *words)
{
    out = rules_new_game(rec.seed, rec.action);
    out.reversed = rec.reversed;
    RulesResult r;
    r.events.reserve(512);
    RulesState next;
    size_t applied = 0;
    for (const RulesMove &m : rec.moves) {
        // rules_apply writes into next, and out is replaced only when the move is accepted, so out
        // ends as the state after the last applied move.
        rules_apply(out, dict, m, p, next, r);
        if (!r.ok) break;
        out = next;
        if (words && m.kind == MOVE_WORD) words->push_back(r.word);
        applied++;
    }
    return applied;
}
