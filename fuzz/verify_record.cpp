// Fuzz target: a game's record as the score service receives it in the form
// field "pgr" (scored_verify.h): read as a start or a continuation, then
// replayed move by move through the rules core, on a small dictionary. A
// start whose header names other versions, or any bytes at all, must end in
// a result, never a crash; a replay that goes on must keep a board of
// letters and a score that never falls.
#include "scored_verify.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const RulesDict &dict(void)
{
    static RulesDict d;
    static bool built = false;
    if (!built) {
        const char *words[] = {"cat", "act", "tea", "eat", "rate", "tear", "stare", "quiz", "zebra", "ears"};
        rules_dict_from_words(words, sizeof words / sizeof words[0], d);
        built = true;
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Verifier *v = verify_new(&dict());
    std::string pgr(reinterpret_cast<const char *>(data), size);
    VerifyChunk chunk;
    if (!verify_chunk_read(pgr, &chunk)) return 0;
    VerifyReplay replay;
    // A continuation goes on from a new game of seed 1.
    if (!chunk.start) replay.state = rules_new_game(1, false);
    else if (verify_start(v, chunk.header, &replay) != VERIFY_OK) {
        // The same header with this dictionary's version, so that its moves replay.
        size_t at = chunk.header.find(" dict ");
        if (at == std::string::npos || at + 14 > chunk.header.size()) return 0;
        char version[9];
        std::snprintf(version, sizeof version, "%08x", v->dict_version);
        chunk.header.replace(at + 6, 8, version);
        if (verify_start(v, chunk.header, &replay) != VERIFY_OK) return 0;
    }
    uint32_t score = replay.state.score;
    for (const std::string &m : chunk.moves) {
        VerifyMove out;
        VerifyResult r = verify_apply(v, &replay, m, &out);
        if (r != VERIFY_OK && r != VERIFY_BAD_MOVE) std::abort();
        if (r != VERIFY_OK) continue;
        if (replay.state.score < score || verify_board(replay.state).size() != RULES_CELLS) std::abort();
        if (!out.word.empty() && (out.path.empty() || out.board_before.size() != RULES_CELLS)) std::abort();
        score = replay.state.score;
    }
    return 0;
}
