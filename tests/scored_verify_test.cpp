// The replay that verifies plays: records read from the form field "pgr"
// and replayed through the rules core, against a game the steady player
// plays on the shipped dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_ai.h"
#include "rules_record.h"
#include "scored_verify.h"
#include "scored_words.h"

namespace {

struct Game {
    RulesDict dict;
    std::string header;              // "vell-verify ..." and the record's header lines
    std::vector<std::string> moves;  // one line each
    RulesState end;
    std::vector<std::string> words;
};

// A game of n moves from seed through the rules alone, as its record's lines.
Game play(uint32_t seed, size_t n)
{
    Game g;
    std::string error;
    EXPECT_TRUE(words_load_rules(VELL_TEST_WAD, &g.dict, &error)) << error;
    RulesRecord rec;
    rec.seed = seed;
    RulesState s = rules_new_game(seed, false);
    RulesAi ai;
    for (size_t i = 0; i < n && !s.game_over; i++) {
        RulesMove m;
        if (!rules_ai_steady(s, g.dict, RulesParams{}, ai, m)) break;
        RulesState next;
        rules_apply(s, &g.dict, m, RulesParams{}, next, ai.result);
        if (!ai.result.ok) break;
        s = next;
        rec.moves.push_back(m);
        if (m.kind == MOVE_WORD) g.words.push_back(ai.result.word);
    }
    g.end = s;
    std::string text = rules_record_write(rec);
    char first[96];
    std::snprintf(first, sizeof first, "vell-verify 1 rules %u dict %08x game 7f3a", RULES_VERSION,
                  rules_dict_version(g.dict));
    g.header = first + std::string("\n");
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.rfind("word", 0) == 0 || line == "key" || line == "scrambler") g.moves.push_back(line);
        else g.header += line + "\n";
    }
    return g;
}

std::string joined(const std::string &header, const std::vector<std::string> &moves, size_t from, size_t to)
{
    std::string out;
    for (size_t at = 0; at < header.size();) {
        size_t nl = header.find('\n', at);
        out += (out.empty() ? "" : ";") + header.substr(at, nl - at);
        at = nl + 1;
    }
    for (size_t i = from; i < to && i < moves.size(); i++) out += ";" + moves[i];
    return out;
}

TEST(ScoredVerify, ChunksOfTheRecordAreRead)
{
    struct Case {
        const char *pgr;
        bool ok, start;
        int64_t from;
        size_t moves;
    } cases[] = {
        {"vell-verify 1 rules 1 dict 0a0b0c0d game 12ab;vell-record 1;seed 5;mode relaxed;word 00 01 02", true, true,
         0, 1},
        {"vell-verify 1 rules 1 dict 0a0b0c0d game 12ab;vell-record 1;seed 5", true, true, 0, 0},
        {"from 12;word 00 01 02;key;;scrambler", true, false, 12, 3},
        {"from 0", true, false, 0, 0},
        {"from -1;key", false, false, 0, 0},
        {"from 99999999999;key", false, false, 0, 0},
        {"from twelve;key", false, false, 0, 0},
        {"word 00 01 02", false, false, 0, 0},
        {"vell-verify 2 rules 1 dict 0a0b0c0d game 1;seed 5", false, false, 0, 0},
        {"vell-verify 1 rules 1 dict 0a0b0c0d game no,comma;seed 5", false, false, 0, 0},
        {"vell-verify 1 rules 1 dict abc game 1;seed 5", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const Case &c : cases) {
        VerifyChunk chunk;
        EXPECT_EQ(verify_chunk_read(c.pgr, &chunk), c.ok) << c.pgr;
        if (!c.ok) continue;
        EXPECT_EQ(chunk.start, c.start) << c.pgr;
        EXPECT_EQ(chunk.from, c.from) << c.pgr;
        EXPECT_EQ(chunk.moves.size(), c.moves) << c.pgr;
    }
    // Longer than any game may be: refused.
    std::string endless = "from 0";
    for (int64_t i = 0; i < VERIFY_MOVES_MAX + 10; i++) endless += ";key";
    VerifyChunk chunk;
    EXPECT_FALSE(verify_chunk_read(endless, &chunk));
}

// A whole game replays to the rules' own end, each word with its points;
// a header of other versions or a broken one, and moves that do not
// replay, stop it where they are.
TEST(ScoredVerify, ReplaysReachTheGameAndStopAtWhatDoesNotReplay)
{
    Game g = play(11, 40);
    ASSERT_GE(g.moves.size(), 20u);
    Verifier *v = verify_new(&g.dict);
    std::string dict_hex = g.header.substr(g.header.find("dict ") + 5, 8);
    auto with = [&](const std::string &from, const std::string &to) {
        std::string h = g.header;
        h.replace(h.find(from), from.size(), to);
        return h;
    };
    struct Case {
        const char *what;
        std::string header;
        int damaged;             // the index of a move replaced by `move`, or -1
        std::string move;
        VerifyResult start, stop;
        size_t applied;          // moves applied before the replay stops
    } cases[] = {
        {"whole", g.header, -1, "", VERIFY_OK, VERIFY_OK, g.moves.size()},
        {"other rules", with("rules " + std::to_string(RULES_VERSION) + " ", "rules 99 "), -1, "", VERIFY_UNKNOWN_VERSION,
         VERIFY_OK, 0},
        {"other dictionary", with("dict " + dict_hex, "dict 00000000"), -1, "", VERIFY_UNKNOWN_VERSION, VERIFY_OK, 0},
        {"no seed", with("seed 11\n", ""), -1, "", VERIFY_BAD_RECORD, VERIFY_OK, 0},
        {"no first line", g.header.substr(g.header.find('\n') + 1), -1, "", VERIFY_BAD_RECORD, VERIFY_OK, 0},
        {"a path that spells nothing", g.header, 5, "word 00 99", VERIFY_OK, VERIFY_BAD_MOVE, 5},
        {"cells far apart", g.header, 3, "word 00 55 99", VERIFY_OK, VERIFY_BAD_MOVE, 3},
        {"a key with no bar", g.header, 0, "key", VERIFY_OK, VERIFY_BAD_MOVE, 0},
        {"not a move", g.header, 7, "seed 3", VERIFY_OK, VERIFY_BAD_MOVE, 7},
        {"garbage", g.header, 2, "word \x01\x02", VERIFY_OK, VERIFY_BAD_MOVE, 2},
        {"timeout in the relaxed mode", g.header, 4, "timeout at 5", VERIFY_OK, VERIFY_BAD_MOVE, 4},
    };
    for (const Case &c : cases) {
        VerifyReplay r;
        ASSERT_EQ(verify_start(v, c.header, &r), c.start) << c.what;
        if (c.start != VERIFY_OK) continue;
        std::vector<std::string> moves = g.moves;
        if (c.damaged >= 0) moves[size_t(c.damaged)] = c.move;
        VerifyResult last = VERIFY_OK;
        std::vector<VerifyMove> played;
        for (const std::string &m : moves) {
            VerifyMove out;
            if ((last = verify_apply(v, &r, m, &out)) != VERIFY_OK) break;
            if (!out.word.empty()) played.push_back(out);
        }
        EXPECT_EQ(last, c.stop) << c.what;
        EXPECT_EQ(size_t(r.applied), c.applied) << c.what;
        if (c.stop != VERIFY_OK) continue;
        EXPECT_EQ(r.state.score, g.end.score) << c.what;
        EXPECT_EQ(verify_board(r.state), verify_board(g.end));
        ASSERT_EQ(played.size(), g.words.size());
        int64_t total = 0;
        for (size_t i = 0; i < played.size(); i++) {
            EXPECT_EQ(played[i].word, g.words[i]) << i;
            EXPECT_EQ(played[i].board_before.size(), RULES_CELLS);
            EXPECT_GE(played[i].path.size(), 3u);
            EXPECT_GT(played[i].points, 0);
            EXPECT_GE(played[i].score, total + played[i].points) << i;
            total = played[i].score;
        }
    }
    verify_free(v);
}

// The replays kept are bounded, and one kept is given back only for the
// number of moves the caller holds (else it is rebuilt from the stored ones).
TEST(ScoredVerify, KeptReplaysAreBoundedAndMatchTheMovesHeld)
{
    Game g = play(4, 3);
    Verifier *v = verify_new(&g.dict);
    VerifyReplay r;
    ASSERT_EQ(verify_start(v, g.header, &r), VERIFY_OK);
    ASSERT_EQ(verify_apply(v, &r, g.moves[0], nullptr), VERIFY_OK);
    verify_keep(v, 1, r);
    VerifyReplay back;
    EXPECT_FALSE(verify_take(v, 1, 0, &back));  // an older count: let go
    EXPECT_FALSE(verify_take(v, 1, 1, &back));  // gone with it
    verify_keep(v, 1, r);
    EXPECT_TRUE(verify_take(v, 1, 1, &back));
    EXPECT_EQ(back.state.score, r.state.score);
    for (int64_t id = 0; id < int64_t(VERIFY_KEPT_MAX) + 50; id++) verify_keep(v, id, r);
    EXPECT_EQ(v->kept.size(), VERIFY_KEPT_MAX);
    EXPECT_FALSE(verify_take(v, 0, 1, &back));  // the least recently used went first
    EXPECT_TRUE(verify_take(v, int64_t(VERIFY_KEPT_MAX) + 49, 1, &back));
    verify_free(v);
}

// The joined form of a record, as the game sends it, reads back whole.
TEST(ScoredVerify, TheGamesFormReadsBack)
{
    Game g = play(9, 12);
    VerifyChunk chunk;
    ASSERT_TRUE(verify_chunk_read(joined(g.header, g.moves, 0, 5), &chunk));
    EXPECT_TRUE(chunk.start);
    EXPECT_EQ(chunk.header, g.header);
    EXPECT_EQ(chunk.nonce, "7f3a");
    ASSERT_EQ(chunk.moves.size(), 5u);
    EXPECT_EQ(chunk.moves[4], g.moves[4]);
}

} // namespace
