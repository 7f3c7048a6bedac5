// Requests read and checked, answers written.
#include "scored_request.h"

#include <cctype>
#include <cstring>

#include "scored_words.h"
#include "vell_daily.h"
#include "vell_tnet_codec.h"

namespace {

// Owns the parsed form's field table and frees it in the destructor, so each return path of
// request_read releases it. Copying is deleted because a copy would free the same table twice.
struct Fields {
    KeyedTable t;
    Fields() { keyed_init(&t, KEYED_DEFAULT_BUCKETS); }
    ~Fields() { tnet_fields_free(&t); }
    Fields(const Fields &) = delete;
    Fields &operator=(const Fields &) = delete;
    const char *get(const char *name) const { return tnet_field(&t, name); }
};

// Fills the refusal and returns false. request_read returns this as its int result, so a refusal
// reads as 0.
bool refuse(Refusal *refusal, int status, const char *reason)
{
    *refusal = {status, reason};
    return false;
}

// Names and locations: what the dialogs let a player type (letters, digits,
// spaces) and what an account name offered as the default may hold (".",
// "_", "-"). Never "," (the list separator) nor anything else.
bool name_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '.' || c == '_' || c == '-';
}

// Trims the spaces at both ends before checking the length and the characters. For example, "  Ann
// " becomes "Ann", and a value of only spaces is refused. A name that is 11 characters long after
// trimming is over REQUEST_NAME_MAX (10), so it is refused.
bool read_name(const char *value, size_t max, std::string *out)
{
    if (!value) return false;
    std::string text = value;
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.size() > max) return false;
    for (unsigned char c : text)
        if (!name_char(c)) return false;
    *out = text;
    return true;
}

// The length must be exactly REQUEST_TOKEN_LENGTH, and the digits must be lower-case hex.
// Upper-case hex is refused.
bool read_token(const char *value, std::string *out)
{
    if (!value || std::strlen(value) != REQUEST_TOKEN_LENGTH) return false;
    for (const char *p = value; *p; p++)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    *out = value;
    return true;
}

// A score as the game writes it: decimal digits, within 32 bits.
bool read_score(const char *value, int64_t *out)
{
    // At most 10 digits keeps n within int64_t while it is built. The largest is 9999999999, which
    // the UINT32_MAX check then refuses.
    if (!value || !*value || std::strlen(value) > 10) return false;
    int64_t n = 0;
    for (const char *p = value; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
    }
    if (n > int64_t(UINT32_MAX)) return false;
    *out = n;
    return true;
}

bool read_report(const Fields &f, WordCheck known, void *context, ScoreRequest *req, Refusal *refusal)
{
    // Both "pcw" and "pcs" must be present (400) before either is checked for form (422).
    const char *word = f.get("pcw");
    const char *score = f.get("pcs");
    if (!word || !score) return refuse(refusal, 400, "missing word or score");
    const char *mode = f.get("Mode");
    // With no "Mode" field the report counts as a plain one. Only "M" asks for the best table as
    // well.
    if (mode && std::strcmp(mode, "T") != 0 && std::strcmp(mode, "M") != 0 && std::strcmp(mode, "0") != 0)
        return refuse(refusal, 400, "unknown mode");
    req->best = mode && std::strcmp(mode, "M") == 0;
    if (!read_score(score, &req->score)) return refuse(refusal, 422, "bad score");
    size_t length = std::strlen(word);
    // A word must be 3 to REQUEST_WORD_MAX (31) lower-case letters. Upper case, digits and spaces
    // are all refused.
    if (length < 3 || length > REQUEST_WORD_MAX) return refuse(refusal, 422, "bad word");
    for (const char *p = word; *p; p++)
        if (*p < 'a' || *p > 'z') return refuse(refusal, 422, "bad word");
    req->word = word;
    // A day needs its own score. If "ds" is missing, read_score gets null and the request is
    // refused with "bad score".
    if (const char *day = f.get("dd")) {
        if (!daily_date_valid(day)) return refuse(refusal, 422, "bad day");
        if (!read_score(f.get("ds"), &req->daily_score)) return refuse(refusal, 422, "bad score");
        req->daily = day;
    }
    // The game's moves, read when the session's game takes them.
    if (const char *record = f.get("pgr")) req->record = record;
    // Only "xxx" with score 0 skips the dictionary and bound checks. "xxx" with any other score
    // must still pass them.
    if (req->word == REQUEST_NO_WORD && req->score == 0) return true;
    if (!known || !known(context, word, length)) return refuse(refusal, 422, "not a word");
    // A score above the bound words_score_bound gives for this word is refused. The score is
    // non-negative here, so casting it to uint64_t keeps its value.
    if (uint64_t(req->score) > words_score_bound(word, length))
        return refuse(refusal, 422, "score too high for the word");
    return true;
}

// Copies the form's bytes and frees its storage. It then scrambles the copy with the key,
// Base64-encodes it and frees the encoded buffer once it has been copied into the result.
std::string encode(zeb_array *form, const char *key)
{
    std::string bytes(static_cast<const char *>(form->items ? form->items : ""), form->count);
    array_free_storage(form);
    tnet_scramble(bytes.data(), long(bytes.size()), key);
    char *text = tnet_base64_encode(bytes.data(), bytes.size());
    std::string out = text;
    zeb_free(text);
    return out;
}

// Writes a count followed by the items, all comma-separated. For example, rows scoring 50 and 40
// give "pcs" = "2,50,40", and their ranks give "pr" = "2,1,2". name_char keeps "," out of names
// and locations, so the separators stay unambiguous.
void add_list(zeb_array *form, const char *name, const std::vector<TableRow> &rows,
              std::string (*item)(const TableRow &, size_t))
{
    std::string value = std::to_string(rows.size());
    for (size_t i = 0; i < rows.size(); i++) value += "," + item(rows[i], i);
    tnet_form_add(form, name, value.c_str());
}

std::string row_name(const TableRow &r, size_t) { return r.name; }
std::string row_location(const TableRow &r, size_t) { return r.location; }
// A player who has played no word yet shows none (not the game's stand-in).
std::string row_word(const TableRow &r, size_t) { return r.word == REQUEST_NO_WORD ? std::string() : r.word; }
std::string row_score(const TableRow &r, size_t) { return std::to_string(r.score); }
// The rank is the row's position plus one, so rows that tie on score still get different ranks.
std::string row_rank(const TableRow &, size_t i) { return std::to_string(i + 1); }

} // namespace

// REQUEST_NONE, and any value outside the enum, falls through to "-".
const char *request_command_name(RequestCommand command)
{
    switch (command) {
    case REQUEST_HELLO: return "H";
    case REQUEST_REPORT: return "XR";
    case REQUEST_BYE: return "B";
    case REQUEST_NONE: break;
    }
    return "-";
}

int request_read(const char *bytes, size_t length, const char *key, WordCheck known, void *context,
                 ScoreRequest *req, Refusal *refusal)
{
    *req = ScoreRequest{};
    // The size limit is checked before the empty check, and both come before any unscrambling. The
    // copy in text is unscrambled, so the caller's bytes are left as they are.
    if (length > REQUEST_BODY_MAX) return refuse(refusal, 413, "request too large");
    if (length == 0) return refuse(refusal, 400, "empty request");
    std::string text(bytes, length);
    tnet_unscramble(text.data(), long(length), key);
    // The game's forms are URL-encoded text: anything else was scrambled
    // with another key, or is not a request at all.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return refuse(refusal, 403, "wrong key or damaged request");
    // Nor may a value decode to a control byte (a NUL would cut it).
    for (size_t i = 0; i + 2 < text.size(); i++) {
        // Decodes each %XX escape. For example, "%0A" (10) and "%7F" are refused, while "%41" (65)
        // passes.
        if (text[i] != '%' || !std::isxdigit((unsigned char)text[i + 1]) || !std::isxdigit((unsigned char)text[i + 2]))
            continue;
        unsigned byte = unsigned(std::stoul(text.substr(i + 1, 2), nullptr, 16));
        if (byte < 0x20 || byte == 0x7F) return refuse(refusal, 400, "control character");
    }
    Fields f;
    tnet_form_parse(text.data(), &f.t);
    const char *command = f.get("C");
    // A form with no "C" field is treated like bytes in the wrong key (403), not like a missing
    // field.
    if (!command) return refuse(refusal, 403, "wrong key or damaged request");
    if (std::strcmp(command, "H") == 0) {
        req->command = REQUEST_HELLO;
        if (!f.get("pn") || !f.get("pl")) return refuse(refusal, 400, "missing name or location");
        if (!read_name(f.get("pn"), REQUEST_NAME_MAX, &req->name)) return refuse(refusal, 422, "bad name");
        if (!read_name(f.get("pl"), REQUEST_LOCATION_MAX, &req->location))
            return refuse(refusal, 422, "bad location");
        // A hello carries no token. Name and location are its only checked fields.
        return 1;
    }
    if (std::strcmp(command, "XR") == 0)
        req->command = REQUEST_REPORT;
    else if (std::strcmp(command, "B") == 0)
        req->command = REQUEST_BYE;
    else
        return refuse(refusal, 400, "unknown command");
    if (!f.get("T")) return refuse(refusal, 401, "missing token");
    if (!read_token(f.get("T"), &req->token)) return refuse(refusal, 401, "unknown token");
    // Report fields are read only after the token has passed. A refused report keeps req->command
    // set, so the log can still name the command.
    if (req->command == REQUEST_REPORT && !read_report(f, known, context, req, refusal)) return 0;
    return 1;
}

std::string answer_token(const std::string &token, const char *key)
{
    zeb_array form;
    array_init(&form);
    tnet_form_add(&form, "T", token.c_str());
    return encode(&form, key);
}

std::string answer_empty(const char *key)
{
    zeb_array form;
    array_init(&form);
    return encode(&form, key);
}

std::string answer_error(const char *reason, const char *key)
{
    zeb_array form;
    array_init(&form);
    tnet_form_add(&form, "tnet_error", reason);
    return encode(&form, key);
}

std::string answer_tables(const std::vector<TableRow> &current, size_t own,
                          const std::vector<TableRow> *best, const char *key, bool practice, int64_t held,
                          const std::string &page)
{
    zeb_array form;
    array_init(&form);
    add_list(&form, "pn", current, row_name);
    add_list(&form, "pcs", current, row_score);
    add_list(&form, "pr", current, row_rank);
    add_list(&form, "pcw", current, row_word);
    add_list(&form, "pl", current, row_location);
    // cpr is the index of the player's own row, or the row count when the player is not listed.
    tnet_form_add_int(&form, "cpr", long(own));
    if (best) {
        add_list(&form, "pbn", *best, row_name);
        add_list(&form, "pbw", *best, row_word);
        add_list(&form, "pbs", *best, row_score);
        add_list(&form, "pbl", *best, row_location);
    }
    if (practice) tnet_form_add(&form, "dpr", "1");
    // The default held of -1 leaves "pgn" out of the answer.
    if (held >= 0) tnet_form_add_int(&form, "pgn", long(held));
    if (!page.empty()) tnet_form_add(&form, "pgu", page.c_str());
    return encode(&form, key);
}

std::string answer_form(const std::string &body, const char *key)
{
    std::string text = body;
    // Decodes the copy in place. The returned count n marks where the form text ends in the
    // buffer.
    size_t n = tnet_decode_body(text.data(), key);
    return text.substr(0, n);
}
