// play_script: the command reader of vell-play.
#include "play_script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Ties a script word to its verb and to the shape of the arguments play_parse_line reads after it.
struct VerbEntry {
    const char *word;
    play_verb verb;
    enum { NO_ARGS, TEXT_ARG, REST_ARG, OPTIONAL_REST, TWO_CELLS, TWO_FLOATS, ONE_COUNT, COUNT_AND_PICK, COUNT_UNIT_PICK } args;
};

// Searched word by word in full, so a repeated word would take its last entry; wheelup and
// wheeldown share PLAY_WHEEL and differ only in the direction set from the word.
constexpr VerbEntry VERBS[] = {
    {"new", PLAY_NEW, VerbEntry::NO_ARGS},
    {"daily", PLAY_DAILY, VerbEntry::OPTIONAL_REST},
    {"load", PLAY_LOAD, VerbEntry::TEXT_ARG},
    {"cell", PLAY_CELL, VerbEntry::TWO_CELLS},
    {"click", PLAY_CLICK, VerbEntry::TWO_FLOATS},
    {"wheelup", PLAY_WHEEL, VerbEntry::TWO_FLOATS},
    {"wheeldown", PLAY_WHEEL, VerbEntry::TWO_FLOATS},
    {"key", PLAY_KEY, VerbEntry::TEXT_ARG},
    {"command", PLAY_COMMAND, VerbEntry::REST_ARG},
    {"wait", PLAY_WAIT, VerbEntry::ONE_COUNT},
    {"settle", PLAY_SETTLE, VerbEntry::NO_ARGS},
    {"board", PLAY_BOARD, VerbEntry::NO_ARGS},
    {"codes", PLAY_CODES, VerbEntry::NO_ARGS},
    {"state", PLAY_STATE, VerbEntry::NO_ARGS},
    {"words", PLAY_WORDS, VerbEntry::NO_ARGS},
    {"save", PLAY_SAVE, VerbEntry::TEXT_ARG},
    {"record", PLAY_RECORD, VerbEntry::TEXT_ARG},
    {"replay", PLAY_REPLAY, VerbEntry::TEXT_ARG},
    {"shot", PLAY_SHOT, VerbEntry::TEXT_ARG},
    {"quit", PLAY_QUIT, VerbEntry::NO_ARGS},
    {"scores", PLAY_SCORES, VerbEntry::NO_ARGS},
    {"batch", PLAY_BATCH, VerbEntry::REST_ARG},
    {"prefs", PLAY_PREFS, VerbEntry::NO_ARGS},
    {"close", PLAY_CLOSE, VerbEntry::NO_ARGS},
    {"find", PLAY_FIND, VerbEntry::NO_ARGS},
    {"hint", PLAY_HINT, VerbEntry::NO_ARGS},
    {"autoplay", PLAY_AUTOPLAY, VerbEntry::COUNT_AND_PICK},
    {"soak", PLAY_SOAK, VerbEntry::COUNT_UNIT_PICK},
    {"online", PLAY_ONLINE, VerbEntry::NO_ARGS},
    {"netwait", PLAY_NETWAIT, VerbEntry::NO_ARGS},
    {"timing", PLAY_TIMING, VerbEntry::NO_ARGS},
    {"stats", PLAY_STATS, VerbEntry::NO_ARGS},
    {"window", PLAY_WINDOW, VerbEntry::TEXT_ARG},
    {"type", PLAY_TYPE, VerbEntry::TEXT_ARG},
};

// The six C whitespace characters, tested directly so no locale affects the split.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Splits off the next word of s.
std::string_view next_word(std::string_view *s)
{
    // Skips leading blanks and takes the run up to the next blank, leaving *s at that blank: "
    // cell 3 4" gives "cell" and leaves " 3 4". An all-blank input gives an empty word and an
    // empty rest.
    size_t i = 0;
    while (i < s->size() && blank((*s)[i])) i++;
    size_t j = i;
    while (j < s->size() && !blank((*s)[j])) j++;
    std::string_view w = s->substr(i, j - i);
    *s = s->substr(j);
    return w;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// strtol needs a terminated string and a string_view has none, so the word is copied first; 32 or
// more bytes are refused. Trailing characters ("3x"), overflow through errno and values outside
// lo..hi all return false and leave *out untouched.
bool parse_long(std::string_view w, long lo, long hi, long *out)
{
    char buf[32];
    if (w.empty() || w.size() >= sizeof buf) return false;
    std::memcpy(buf, w.data(), w.size());
    buf[w.size()] = '\0';
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(buf, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Same copy as parse_long; strtof accepts "inf" and "nan", which isfinite then refuses.
bool parse_float(std::string_view w, float *out)
{
    char buf[48];
    if (w.empty() || w.size() >= sizeof buf) return false;
    std::memcpy(buf, w.data(), w.size());
    buf[w.size()] = '\0';
    char *end = nullptr;
    errno = 0;
    float v = std::strtof(buf, &end);
    if (errno || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// The text must be non-empty, fit with its terminator (at most 1023 bytes) and hold no NUL, since
// it is read back as a C string.
bool put_text(std::string_view t, PlayCommand *out)
{
    if (t.empty() || t.size() >= PLAY_TEXT_MAX || t.find('\0') != std::string_view::npos) return false;
    std::memcpy(out->text, t.data(), t.size());
    out->text[t.size()] = '\0';
    return true;
}

// Always returns 0, so a parse step can return fail(...) directly; a size of 0 writes no message.
int fail(char *error, size_t size, const char *text)
{
    if (size) std::snprintf(error, size, "%s", text);
    return 0;
}

}  // namespace

int play_parse_line(const char *line, size_t n, PlayCommand *out, char *error, size_t error_size)
{
    *out = PlayCommand{};
    std::string_view s(line, n);
    // A "#" anywhere ends the line, even inside text arguments, so no text can contain one.
    size_t hash = s.find('#');
    if (hash != std::string_view::npos) s = s.substr(0, hash);
    std::string_view verb = next_word(&s);
    // A blank or comment-only line succeeds with verb PLAY_NONE.
    if (verb.empty()) return 1;
    const VerbEntry *e = nullptr;
    for (const VerbEntry &v : VERBS)
        if (verb == v.word) e = &v;
    if (!e) {
        char msg[96];
        // Echoes at most 40 bytes of the unknown word, so the message fits its 96-byte buffer.
        std::snprintf(msg, sizeof msg, "unknown command \"%.*s\"", int(verb.size() > 40 ? 40 : verb.size()),
                      verb.data());
        return fail(error, error_size, msg);
    }
    out->verb = e->verb;
    if (e->verb == PLAY_WHEEL) out->a = verb == "wheelup" ? -1 : 1;
    switch (e->args) {
    case VerbEntry::NO_ARGS:
        break;
    case VerbEntry::TEXT_ARG: {
        std::string_view w = next_word(&s);
        if (!put_text(w, out)) return fail(error, error_size, "expected one word after the command");
        break;
    }
    case VerbEntry::REST_ARG:
        if (!put_text(trim(s), out)) return fail(error, error_size, "expected a command text");
        // The rest is consumed here, so the trailing-text check below passes.
        s = {};
        break;
    case VerbEntry::OPTIONAL_REST:
        // An empty rest is accepted and leaves text empty from the reset.
        if (!trim(s).empty() && !put_text(trim(s), out)) return fail(error, error_size, "text too long");
        s = {};
        break;
    case VerbEntry::TWO_CELLS:
        // a takes the column and b the row, each 0 to 9.
        if (!parse_long(next_word(&s), 0, 9, &out->a) || !parse_long(next_word(&s), 0, 9, &out->b))
            return fail(error, error_size, "expected a column and a row from 0 to 9");
        break;
    case VerbEntry::TWO_FLOATS:
        if (!parse_float(next_word(&s), &out->x) || !parse_float(next_word(&s), &out->y))
            return fail(error, error_size, "expected two numbers");
        break;
    case VerbEntry::ONE_COUNT:
        if (!parse_long(next_word(&s), 0, 86400000L, &out->a))
            return fail(error, error_size, "expected a number of milliseconds from 0 to 86400000");
        break;
    case VerbEntry::COUNT_AND_PICK:
    case VerbEntry::COUNT_UNIT_PICK: {
        // The count runs from 1 to PLAY_AUTOPLAY_MAX, the number the message spells out.
        if (!parse_long(next_word(&s), 1, PLAY_AUTOPLAY_MAX, &out->a))
            return fail(error, error_size, "expected a number from 1 to 100000000");
        if (e->args == VerbEntry::COUNT_UNIT_PICK) {
            std::string_view unit = next_word(&s);
            // The unit is stored in x: 0 for words, 1 for games.
            if (unit == "words") out->x = 0;
            else if (unit == "games") out->x = 1;
            else return fail(error, error_size, "expected words or games after the number");
        }
        std::string_view pick = next_word(&s);
        // A missing pick means best.
        if (pick.empty() || pick == "best") out->b = PLAY_PICK_BEST;
        else if (pick == "random") out->b = PLAY_PICK_RANDOM;
        else if (pick == "steady") out->b = PLAY_PICK_STEADY;
        else return fail(error, error_size, "expected best, random or steady after the number of words");
        break;
    }
    }
    // Leftover words are refused: "new game" fails here.
    if (!trim(s).empty()) return fail(error, error_size, "unexpected text after the command");
    return 1;
}
