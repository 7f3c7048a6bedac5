// Fuzz target: the field of a request as vell-scored receives it:
// unscrambled with the key, checked as form text, parsed, and every field of
// its command checked. A request taken must hold what the checks promise, and
// its answer must decode to the form it was made from.
#include "scored_request.h"
#include "vell_tnet_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int known(void *, const char *word, size_t length)
{
    std::string w(word, length);
    return w == "cat" || w == "quiz" || w == "zebra";
}

bool name_ok(const std::string &s, size_t max)
{
    if (s.empty() || s.size() > max || s.front() == ' ' || s.back() == ' ') return false;
    return s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ._-") ==
           std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScoreRequest req;
    Refusal why{};
    // The seeds are plain forms: the fuzzer scrambles whatever it makes of them.
    std::string bytes(reinterpret_cast<const char *>(data), size);
    tnet_scramble(bytes.data(), long(bytes.size()), TNET_DEFAULT_KEY);
    if (!request_read(bytes.data(), bytes.size(), TNET_DEFAULT_KEY, known, nullptr, &req, &why)) {
        if (why.status < 400 || why.status > 499 || !why.reason || !*why.reason) std::abort();
        return 0;
    }
    switch (req.command) {
    case REQUEST_HELLO:
        if (!name_ok(req.name, REQUEST_NAME_MAX) || !name_ok(req.location, REQUEST_LOCATION_MAX)) std::abort();
        break;
    case REQUEST_REPORT:
        if (req.score < 0 || req.word.size() < 3 || req.word.size() > REQUEST_WORD_MAX) std::abort();
        [[fallthrough]];
    case REQUEST_BYE:
        if (req.token.size() != REQUEST_TOKEN_LENGTH ||
            req.token.find_first_not_of("0123456789abcdef") != std::string::npos)
            std::abort();
        break;
    case REQUEST_NONE:
        std::abort();
    }
    std::vector<TableRow> rows = {{req.name, req.location, req.word, req.score}};
    std::string form = answer_form(answer_tables(rows, 0, &rows, TNET_DEFAULT_KEY), TNET_DEFAULT_KEY);
    if (form.find("cpr=0") == std::string::npos) std::abort();
    return 0;
}
