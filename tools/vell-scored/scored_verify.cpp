// Verified plays: records read from "pgr" and replayed through the rules core.
#include "scored_verify.h"

#include <charconv>
#include <string_view>

#include "rules_record.h"

namespace {

// Empty fields are kept: "a;;b;" gives "a", "", "b", "". An empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(at, start);
        if (end == std::string_view::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Only spaces are trimmed.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Matches a whole first word: "seed" and "seed 5" match, "seeds 5" does not.
bool starts_with(std::string_view s, std::string_view word)
{
    return s.size() >= word.size() && s.substr(0, word.size()) == word &&
           (s.size() == word.size() || s[word.size()] == ' ');
}

// The header lines of a record (all but its moves).
bool header_line(std::string_view s)
{
    return starts_with(s, "vell-record") || starts_with(s, "seed") || starts_with(s, "mode") ||
           starts_with(s, "reversed");
}

// The whole text must parse, so an empty text, a leading space or a trailing character fails.
template <typename T>
bool number_of(std::string_view t, T &v, int base = 10)
{
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size();
}

// One to sixteen ASCII letters or digits.
bool nonce_ok(std::string_view n)
{
    if (n.empty() || n.size() > 16) return false;
    for (char c : n)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// "vell-verify 1 rules R dict D game N": the versions and the game's number.
bool first_line(std::string_view line, unsigned *rules, uint32_t *dict, std::string *nonce)
{
    // Exactly eight words, so a doubled space, which makes an empty word, is refused. The
    // dictionary is exactly 8 hex digits and the rules version is decimal.
    auto t = split(trim(line), ' ');
    if (t.size() != 8 || t[0] != "vell-verify" || t[1] != "1" || t[2] != "rules" || t[4] != "dict" ||
        t[6] != "game")
        return false;
    if (!number_of(t[3], *rules) || t[5].size() != 8 || !number_of(t[5], *dict, 16) || !nonce_ok(t[7]))
        return false;
    *nonce = std::string(t[7]);
    return true;
}

} // namespace

bool verify_chunk_read(const std::string &pgr, VerifyChunk *out)
{
    *out = VerifyChunk{};
    auto parts = split(pgr, ';');
    // Bounds the parts before any of them is read.
    if (parts.empty() || int64_t(parts.size()) > VERIFY_MOVES_MAX + 8) return false;
    std::string_view first = trim(parts[0]);
    size_t i = 1;
    // Header lines are taken only before the first move, skipping blank parts. A header line after
    // that is kept as a move, and verify_apply later refuses it.
    if (starts_with(first, "vell-verify")) {
        unsigned rules;
        uint32_t dict;
        if (!first_line(first, &rules, &dict, &out->nonce)) return false;
        out->start = true;
        out->header = std::string(first) + "\n";
        for (; i < parts.size() && (header_line(trim(parts[i])) || trim(parts[i]).empty()); i++)
            if (!trim(parts[i]).empty()) out->header += std::string(trim(parts[i])) + "\n";
    } else {
        // A continuation must be "from K" with K from 0 to VERIFY_MOVES_MAX.
        auto t = split(first, ' ');
        if (t.size() != 2 || t[0] != "from" || !number_of(t[1], out->from) || out->from < 0 ||
            out->from > VERIFY_MOVES_MAX)
            return false;
    }
    // Blank parts are skipped; a single move longer than 200 characters refuses the whole value.
    for (; i < parts.size(); i++) {
        std::string_view m = trim(parts[i]);
        if (m.empty()) continue;
        if (m.size() > 200) return false;
        out->moves.emplace_back(m);
    }
    return true;
}

// The dictionary is borrowed and must outlive the verifier; its version is computed once here.
Verifier *verify_new(const RulesDict *dict)
{
    auto *v = new Verifier;
    v->dict = dict;
    v->dict_version = rules_dict_version(*dict);
    return v;
}

void verify_free(Verifier *v)
{
    delete v;
}

// The first line is checked again, then the rest is read as a record that must hold no moves. Both
// versions must match the service's exactly.
VerifyResult verify_start(const Verifier *v, const std::string &header, VerifyReplay *out)
{
    size_t nl = header.find('\n');
    unsigned rules;
    uint32_t dict;
    std::string nonce;
    if (nl == std::string::npos || !first_line(std::string_view(header).substr(0, nl), &rules, &dict, &nonce))
        return VERIFY_BAD_RECORD;
    if (rules != RULES_VERSION || dict != v->dict_version) return VERIFY_UNKNOWN_VERSION;
    RulesRecord rec;
    std::string error;
    if (!rules_record_read(std::string_view(header).substr(nl + 1), rec, error) || !rec.moves.empty())
        return VERIFY_BAD_RECORD;
    out->state = rules_new_game(rec.seed, rec.action);
    out->state.reversed = rec.reversed;
    out->applied = 0;
    return VERIFY_OK;
}

// A cell whose letter code is not 1 to 26 shows as '.'.
std::string verify_board(const RulesState &s)
{
    std::string board(RULES_CELLS, '.');
    for (unsigned i = 0; i < RULES_CELLS; i++) {
        unsigned letter = s.blocks[i] & CODE_LETTER;
        if (letter >= 1 && letter <= 26) board[i] = char('A' + letter - 1);
    }
    return board;
}

// The move is wrapped in a one-move record (seed 0) for the record reader. A line break or a
// header keyword would change the record's header, so either one is refused, and exactly one move
// must come out.
VerifyResult verify_apply(const Verifier *v, VerifyReplay *replay, const std::string &move, VerifyMove *out)
{
    RulesRecord one;
    std::string error;
    if (move.find('\n') != std::string::npos || header_line(move) ||
        !rules_record_read("vell-record 1\nseed 0\n" + move + "\n", one, error) || one.moves.size() != 1)
        return VERIFY_BAD_MOVE;
    const RulesMove &m = one.moves[0];
    RulesState next;
    RulesResult r;
    rules_apply(replay->state, v->dict, m, RulesParams{}, next, r);
    // The replay is updated only after the rules accept the move, so a refused move leaves it as
    // it was.
    if (!r.ok) return VERIFY_BAD_MOVE;
    if (out) {
        *out = VerifyMove{};
        if (m.kind == MOVE_WORD) {
            out->word = r.word;
            out->board_before = verify_board(replay->state);
            for (unsigned i = 0; i < m.count; i++) out->path.push_back(m.cells[i]);
            // The points are those of the last word event; the score is set for any move, word or
            // not.
            for (const RulesEvent &e : r.events)
                if (e.kind == EV_WORD) out->points = e.value;
        }
        out->score = next.score;
    }
    replay->state = next;
    replay->applied++;
    return VERIFY_OK;
}

// An entry whose count differs is dropped as well as taken, so a stale replay is never returned;
// the caller then rebuilds.
bool verify_take(Verifier *v, int64_t game, int64_t applied, VerifyReplay *out)
{
    std::lock_guard<std::mutex> hold(v->lock);
    auto it = v->kept.find(game);
    if (it == v->kept.end()) return false;
    bool current = it->second.replay.applied == applied;
    if (current) *out = it->second.replay;
    v->kept.erase(it);
    return current;
}

void verify_keep(Verifier *v, int64_t game, const VerifyReplay &replay)
{
    std::lock_guard<std::mutex> hold(v->lock);
    // At capacity, keeping a new game evicts the entry with the smallest use stamp, found by a
    // linear scan; replacing a game that is already kept evicts nothing.
    if (v->kept.size() >= VERIFY_KEPT_MAX && !v->kept.count(game)) {
        auto oldest = v->kept.begin();
        for (auto it = v->kept.begin(); it != v->kept.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        v->kept.erase(oldest);
    }
    // Each keep takes the next clock value, so the smallest stamp is the least recently kept.
    v->kept[game] = Verifier::Kept{replay, ++v->clock};
}
