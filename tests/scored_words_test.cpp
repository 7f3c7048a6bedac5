// vell-scored's checks without the network: the highest score a word could
// earn, and requests read from their scrambled form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scored_request.h"
#include "scored_words.h"
#include "vell_tnet_codec.h"

namespace {

uint64_t bound(const char *word)
{
    return words_score_bound(word, std::strlen(word));
}

TEST(ScoredWords, ScoreBoundOfAWord)
{
    // c a t: 30 + 15 + 15 letter points, three blocks, each a 3x word bonus.
    EXPECT_EQ(bound("cat"), 27u * 60u);
    // q u i z: 90 + 15 + 15 + 90, four 3x word bonuses.
    EXPECT_EQ(bound("quiz"), 81u * 210u);
    // Eight letters: eight 3x word bonuses (the most on a board at once), a
    // straight line and the length factor 3.
    EXPECT_EQ(bound("quixotic"), 6561u * (90u + 15 + 15 + 90 + 15 + 15 + 15 + 30) * 2 * 3);
    // Past eight blocks the rest score their letters alone.
    EXPECT_EQ(bound("aaaaaaaaaa"), 6561u * 150u * 2 * 5);
    EXPECT_EQ(bound("Cat"), 0u);
    EXPECT_EQ(bound("c.t"), 0u);
}

TEST(ScoredWords, ScoreBoundCoversTheGamesOwnExamples)
{
    // Scores the rules give for these words must never be refused.
    EXPECT_GE(bound("cat"), 60u);             // in a column
    EXPECT_GE(bound("quit"), 120u);           // Q, I, T blocks
    EXPECT_GE(bound("zebra"), 12u * (90 + 15 + 30 + 15 + 15) * 2);  // 2x, 2x, 3x word, in a line
    EXPECT_GE(bound("axe"), 15u + 6 * 15 * 3 + 15);                   // 3x letter on the X
}

struct Known {
    static int check(void *, const char *word, size_t length)
    {
        std::string w(word, length);
        return w == "cat" || w == "quiz";
    }
};

int read(const std::string &form, ScoreRequest *req, Refusal *why, const char *key = TNET_DEFAULT_KEY)
{
    std::string bytes = form;
    tnet_scramble(bytes.data(), long(bytes.size()), key);
    return request_read(bytes.data(), bytes.size(), TNET_DEFAULT_KEY, Known::check, nullptr, req, why);
}

TEST(ScoredRequest, ReadsTheThreeCommands)
{
    ScoreRequest r;
    Refusal why{};
    ASSERT_TRUE(read("C=H&pn=%20Ann%20Lee%20&pl=Mars", &r, &why));
    EXPECT_EQ(r.command, REQUEST_HELLO);
    EXPECT_EQ(r.name, "Ann Lee");
    EXPECT_EQ(r.location, "Mars");
    const std::string token(32, 'a');
    ASSERT_TRUE(read("C=XR&pcs=60&pcw=cat&Mode=M&T=" + token, &r, &why));
    EXPECT_EQ(r.command, REQUEST_REPORT);
    EXPECT_EQ(r.word, "cat");
    EXPECT_EQ(r.score, 60);
    EXPECT_TRUE(r.best);
    EXPECT_EQ(r.token, token);
    ASSERT_TRUE(read("C=XR&pcs=0&pcw=xxx&Mode=T&T=" + token, &r, &why));
    EXPECT_FALSE(r.best);
    ASSERT_TRUE(read("C=B&T=" + token, &r, &why));
    EXPECT_EQ(r.command, REQUEST_BYE);
}

TEST(ScoredRequest, RefusesWhatTheGameCannotSend)
{
    ScoreRequest r;
    Refusal why{};
    EXPECT_FALSE(read("C=H&pn=Ann&pl=Mars", &r, &why, "0123456789abcdef"));
    EXPECT_EQ(why.status, 403);
    EXPECT_FALSE(read("C=XR&pcs=60&pcw=cat&T=" + std::string(31, 'a'), &r, &why));
    EXPECT_EQ(why.status, 401);
    EXPECT_EQ(r.command, REQUEST_REPORT);
    EXPECT_FALSE(read("C=XR&pcs=60&pcw=cat&T=" + std::string(32, 'A'), &r, &why));
    EXPECT_EQ(why.status, 401);
    EXPECT_FALSE(read("C=XR&pcs=1621&pcw=cat&T=" + std::string(32, 'a'), &r, &why));
    EXPECT_EQ(std::string(why.reason), "score too high for the word");
    std::string big(REQUEST_BODY_MAX + 1, 'x');
    EXPECT_FALSE(request_read(big.data(), big.size(), TNET_DEFAULT_KEY, Known::check, nullptr, &r, &why));
    EXPECT_EQ(why.status, 413);
}

TEST(ScoredRequest, AnswersDecodeAsTheGameDecodesThem)
{
    std::vector<TableRow> rows = {{"Ann Lee", "Mars", "quiz", 300}, {"Bob", "Earth Two", "cat", 60}};
    std::string form = answer_form(answer_tables(rows, 1, &rows, TNET_DEFAULT_KEY), TNET_DEFAULT_KEY);
    EXPECT_EQ(form, "pn=2%2CAnn%20Lee%2CBob&pcs=2%2C300%2C60&pr=2%2C1%2C2&pcw=2%2Cquiz%2Ccat"
                    "&pl=2%2CMars%2CEarth%20Two&cpr=1&pbn=2%2CAnn%20Lee%2CBob&pbw=2%2Cquiz%2Ccat"
                    "&pbs=2%2C300%2C60&pbl=2%2CMars%2CEarth%20Two");
    EXPECT_EQ(answer_form(answer_error("bad name", TNET_DEFAULT_KEY), TNET_DEFAULT_KEY),
              "tnet_error=bad%20name");
    EXPECT_EQ(answer_empty(TNET_DEFAULT_KEY), "");
}

} // namespace
