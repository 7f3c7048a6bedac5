// The game's rules that need no movies: the letter supply's table, the turn
// length, the weak-word rule, the cells the iron bars lock, the length
// factor, and the saved-game record's reader against damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vell_bars.h"
#include "vell_castle.h"
#include "vell_extras.h"
#include "vell_scores.h"
#include "vell_store_prefs.h"
#include "vell_store_scores.h"
#include "zeb_game.h"
#include "vell_clock.h"
#include "vell_falls.h"
#include "vell_store_save.h"
#include "vell_score.h"
#include "vell_select.h"
#include "vell_state.h"

namespace {

// A draw value n is matched against running sums of the weights: 'a' covers 0 to 11, so its weight
// is 12, while 'b' covers only 12 and 'c' starts at 13.
TEST(LetterSupply, DrawValuesPickLettersByTheirWeights)
{
    const struct {
        unsigned n;
        char letter;
    } cases[] = {{0, 'a'}, {11, 'a'}, {12, 'b'}, {13, 'c'}, {40, 'e'}, {41, 'f'}, {99, 'q'}, {142, 'y'}, {143, 'z'}};
    for (const auto &c : cases) EXPECT_EQ(char('a' + rules_letter_for_value(c.n)), c.letter) << c.n;
}

TEST(ActionClock, TurnLengthShrinksWithCastleAndStage)
{
    // The cases fit 15000 ms less 2500 per castle and 500 per stage, with a floor of 2000. Castle
    // 2, stage 4 gives 15000 − 5000 − 2000 = 8000, and castle 9 stays at 2000.
    const struct {
        uint32_t castle, stage, ms;
    } cases[] = {{0, 0, 15000}, {0, 3, 13500}, {0, 10, 10000}, {2, 4, 8000}, {5, 1, 2000}, {9, 0, 2000}, {4, 0, 5000}};
    for (const auto &c : cases) EXPECT_EQ(turn_period(c.castle, c.stage), c.ms) << c.castle << "/" << c.stage;
}

// Only the scores are set; the text is null and the other fields are 0.
std::vector<PlayedWord> words_of(std::initializer_list<uint32_t> scores)
{
    std::vector<PlayedWord> w;
    for (uint32_t s : scores) w.push_back(PlayedWord{nullptr, s, 0, 0});
    return w;
}

TEST(WeakWords, JudgedAgainstTheWordsBeforeTheNewest)
{
    // The tenth word is never weak, however low.
    auto ten = words_of({200, 200, 200, 200, 200, 200, 200, 200, 200, 10});
    EXPECT_FALSE(word_is_weak(ten.data(), uint32_t(ten.size()), 0));
    // The eleventh below a steady mean is.
    auto eleven = words_of({200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 150});
    EXPECT_TRUE(word_is_weak(eleven.data(), uint32_t(eleven.size()), 0));
    // At or above the mean it is not.
    eleven.back().score = 200;
    EXPECT_FALSE(word_is_weak(eleven.data(), uint32_t(eleven.size()), 0));
    // Spread scores: mean 150, deviation 50. 120 is within 0.5 deviations
    // in the first castle, beyond 0.2 (the floor) in a late one.
    auto spread = words_of({100, 200, 100, 200, 100, 200, 100, 200, 100, 200, 130});
    EXPECT_FALSE(word_is_weak(spread.data(), uint32_t(spread.size()), 0));
    EXPECT_TRUE(word_is_weak(spread.data(), uint32_t(spread.size()), 20));
    // Only the 25 words before the newest count.
    std::vector<PlayedWord> long_game = words_of({1, 1, 1, 1, 1});
    for (int i = 0; i < 25; i++) long_game.push_back(PlayedWord{nullptr, 300, 0, 0});
    long_game.push_back(PlayedWord{nullptr, 290, 0, 0});
    // If the five 1s counted, the mean would be about 250 and 290 would not be weak.
    EXPECT_TRUE(word_is_weak(long_game.data(), uint32_t(long_game.size()), 0));
}

struct BarsCase {
    uint32_t formed, pending, forming;
    unsigned free_cells;
};

// On the 10 × 10 grid each bar locks the outermost free ring, leaving 100, 64, 36 and 16 free
// cells, and the fourth bar locks the whole remaining centre. Pending and forming bars count like
// formed ones.
TEST(IronBars, EachBarLocksOneMoreRing)
{
    const BarsCase cases[] = {{0, 0, 0, 100}, {1, 0, 0, 64}, {0, 1, 0, 64}, {1, 0, 1, 36},
                              {3, 0, 0, 16},  {2, 1, 0, 16}, {4, 0, 0, 0},  {3, 0, 1, 0}};
    for (const BarsCase &c : cases) {
        // The bar counts live in the global game, so they are reset at the end.
        game.bars_formed = c.formed;
        game.bars_pending = c.pending;
        game.bars_forming = c.forming;
        unsigned free_cells = 0;
        for (unsigned col = 0; col < 10; col++)
            for (unsigned row = 0; row < 10; row++) free_cells += !cell_locked(col, row);
        EXPECT_EQ(free_cells, c.free_cells) << c.formed << c.pending << c.forming;
    }
    game.bars_formed = 1;
    game.bars_pending = game.bars_forming = 0;
    EXPECT_TRUE(cell_locked(0, 5));
    EXPECT_FALSE(cell_locked(1, 5));
    game.bars_formed = 4;
    EXPECT_EQ(bars_counted(), 4u);
    EXPECT_TRUE(bars_full());
    game.bars_formed = game.bars_pending = game.bars_forming = 0;
}

TEST(Scoring, LengthFactor)
{
    const unsigned factors[17] = {1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Lengths up to 6 give 1, then each extra letter adds 1, so 7 gives 2 and 16 gives 11; entries
    // 0 to 2 are unused.
    for (unsigned L = 3; L <= 16; L++) EXPECT_EQ(length_factor(L), factors[L]) << L;
}

// ---------------------------------------------------------------------------
// The saved-game record

std::vector<uint8_t> encoded(SavedGame *s)
{
    size_t size = 0;
    // The record is copied out, and the encoder's buffer is freed with zeb_free.
    uint8_t *bytes = save_encode(s, &size);
    std::vector<uint8_t> out(bytes, bytes + size);
    zeb_free(bytes);
    return out;
}

SavedGame *sample(unsigned words)
{
    // Zeroed, with only the fields the tests read set; the word count is not set here, yet it
    // reads back as 3.
    SavedGame *s = zeb_new_zeroed<SavedGame>();
    s->words[SAVE_W_MAGIC] = SAVE_MAGIC;
    s->words[SAVE_W_VERSION] = SAVE_VERSION;
    s->words[SAVE_W_SCORE] = 12345;
    s->words[SAVE_W_CODES + 37] = 0x8123;
    s->played.step = 4;
    const char *texts[] = {"cat", "quit", "stronger"};
    for (unsigned i = 0; i < words; i++) {
        // Each word owns its str_dup text, which save_free releases; for i = 2 this gives
        // "stronger", 180, castle 2, stage 3.
        PlayedWord p = {str_dup(texts[i % 3]), 60 * (i + 1), i, i + 1};
        array_push_copy(&s->played, &p, sizeof p);
    }
    return s;
}

void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(SavedGame, RecordWithoutWordsIs464Bytes)
{
    SavedGame *s = sample(0);
    EXPECT_EQ(encoded(s).size(), 464u);
    save_free(s);
}

TEST(SavedGame, ReadsBackWhatWasWritten)
{
    SavedGame *s = sample(3);
    std::vector<uint8_t> bytes = encoded(s);
    // Each word takes 16 bytes plus its text with the terminator: "cat" takes 4, "quit" 5 and
    // "stronger" 9.
    EXPECT_EQ(bytes.size(), 464u + 3 * 16 + 4 + 5 + 9);
    SavedGame *back = save_decode(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->words[SAVE_W_SCORE], 12345u);
    EXPECT_EQ(back->words[SAVE_W_CODES + 37], 0x8123u);
    EXPECT_EQ(back->words[SAVE_W_WORD_COUNT], 3u);
    ASSERT_EQ(back->played.count, 3u);
    const PlayedWord *w = array_item<PlayedWord>(&back->played, 2);
    EXPECT_STREQ(w->word, "stronger");
    EXPECT_EQ(w->score, 180u);
    EXPECT_EQ(w->castle, 2u);
    EXPECT_EQ(w->stage, 3u);
    save_free(back);
    save_free(s);
}

TEST(SavedGame, DamagedFilesReadAsNone)
{
    SavedGame *s = sample(3);
    const std::vector<uint8_t> good = encoded(s);
    save_free(s);
    // Every cut short of the whole file.
    for (size_t n = 0; n < good.size(); n++) {
        SavedGame *t = save_decode(good.data(), n);
        EXPECT_EQ(t, nullptr) << n;
        save_free(t);
    }
    auto altered = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        put32(b, at, v);
        return b;
    };
    // Offsets: the magic is at 0, the version at 4, the word count at 460 (the last field before
    // the words), and the first word's text length at 476.
    const std::vector<uint8_t> bad[] = {
        altered(0, 0x12345678),              // magic
        altered(4, 47),                      // version
        altered(460, 0xFFFFFFFF),            // a count no file can hold
        altered(460, 4),                     // one word more than there is
        altered(464 + 12, 0x7FFFFFFF),       // a text longer than the file
    };
    for (const auto &b : bad) {
        SavedGame *t = save_decode(b.data(), b.size());
        EXPECT_EQ(t, nullptr);
        save_free(t);
    }
}

TEST(SavedGame, TextsWithoutTheirZeroAreEndedAnyway)
{
    SavedGame *s = sample(1);
    std::vector<uint8_t> b = encoded(s);
    save_free(s);
    // "cat\0" becomes "cats" with n = 4: no zero in the file.
    b[b.size() - 1] = 's';
    SavedGame *t = save_decode(b.data(), b.size());
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(array_item<PlayedWord>(&t->played, 0)->word, "cats");
    save_free(t);
}

}  // namespace

namespace {

TEST(Shields, ThresholdsOfTheCastle)
{
    // In these cases keys fall 8500 above each multiple of 10000 and scramblers 3500 above; a
    // threshold equal to the score still counts as the next one (28500 gives 28500).
    game.castle = 2;
    EXPECT_EQ(next_key_at(28000), 28500u);
    EXPECT_EQ(next_key_at(28500), 28500u);
    EXPECT_EQ(next_key_at(28600), 38500u);
    EXPECT_EQ(next_scrambler_at(23490), 23500u);
    EXPECT_EQ(next_scrambler_at(23600), 33500u);
    game.castle = 0;
    EXPECT_EQ(next_scrambler_at(3490), 3500u);
    EXPECT_EQ(next_stage_at(), 1000u);
    EXPECT_EQ(next_castle_at(), 10000u);
}

TEST(HighScores, FiveEntriesRankAndCut)
{
    scores_clear();
    for (uint32_t s : {900u, 800u, 700u, 600u, 500u}) scores_append(s, "x", 0);
    // A score equal to the lowest of five gets no rank, while 501 ranks at index 4 and is
    // inserted, making six entries.
    EXPECT_GE(score_offer(500), SCORE_NO_RANK);
    EXPECT_EQ(score_offer(501), 4u);
    EXPECT_EQ(high_scores.entries.count, 6u);
    EXPECT_EQ(score_offer(950), 0u);
    // Equal scores: the newcomer goes after those already there.
    EXPECT_EQ(score_offer(800), 3u);
    scores_clear();
    EXPECT_EQ(score_offer(0), 0u);
    scores_clear();
}

TEST(HighScores, FileValues)
{
    scores_clear();
    const struct {
        const char *value;
        int kept;
        uint32_t score;
        int action;
    } cases[] = {
        {"ann,1200,1", 1, 1200, 1}, {"bob,1200", 1, 1200, 0}, {"cy,0x10,0", 1, 16, 0},
        {",1200,1", 0, 0, 0},       {"dee,", 0, 0, 0},        {"nocomma", 0, 0, 0},
        {"eve,300,2", 1, 300, 0},   {"big name,7,1", 1, 7, 1},
    };
    // A value is a name, a score and an optional action. An empty name or a missing score is
    // refused. The score is read in C notation (0x10 is 16), an action of 2 reads as 0, and names
    // may contain spaces.
    for (const auto &c : cases) {
        uint32_t before = high_scores.entries.count;
        EXPECT_EQ(scores_parse_value(c.value), c.kept) << c.value;
        if (!c.kept) continue;
        ASSERT_EQ(high_scores.entries.count, before + 1);
        const ScoreEntry *e = score_entry(before);
        EXPECT_EQ(e->score, c.score) << c.value;
        EXPECT_EQ(e->action, c.action) << c.value;
    }
    scores_clear();
}

}  // namespace

namespace {

TEST(Extras, InformationTextFillsOnePlaceholderKind)
{
    game.castle = 0;
    game.shown_score = 1000;
    int special = 0;
    // Only %Next-Key% is filled here, and the other placeholder kind stays as written; with castle
    // 0 and score 1000 the next key is 8500.
    char *t = info_text_fill("Key at %Next-Key%, castle at %Next-Castle%.", &special);
    EXPECT_STREQ(t, "Key at 8500, castle at %Next-Castle%.");
    EXPECT_EQ(special, 0);
    zeb_free(t);
    // %Special% is removed and reported through the flag; it does not stop %Next-Castle% being
    // filled.
    t = info_text_fill("%Special%Castle at %Next-Castle%!", &special);
    EXPECT_STREQ(t, "Castle at 10000!");
    EXPECT_EQ(special, 1);
    zeb_free(t);
    game.shown_score = 3600;
    t = info_text_fill("%Next-Scrambler%", &special);
    EXPECT_STREQ(t, "13500");
    zeb_free(t);
    game.shown_score = 0;
}

TEST(Extras, LetterGridAndWebAddress)
{
    EXPECT_EQ(letter_grid_at(515, 100), 'S');
    // The point is built as 510 plus two cell widths of 18.75, and 95 plus one cell height of
    // 18.84, each plus 1, which lands inside column 2, row 1.
    EXPECT_EQ(letter_grid_at(510 + 18.75f * 2 + 1, 95 + 18.84f * 1 + 1), 'T');
    EXPECT_EQ(letter_grid_at(659, 207), 'L');
    // Points outside the grid give 0.
    EXPECT_EQ(letter_grid_at(509, 100), 0);
    EXPECT_EQ(letter_grid_at(515, 209), 0);
    // The returned address is allocated and ends with the given tag; it is freed with zeb_free.
    char *url = web_page_address("vell-home");
    EXPECT_STREQ(url, "https://www.tumblygames.example/go/?x=game&t=vellcastle&v=1.07&os=win&b=vell-home");
    zeb_free(url);
}

}  // namespace

namespace {

TEST(Preferences, ValuesAsTheFileGivesThem)
{
    zeb_requested_mode.depth = 0;
    // Numbers use C notation: "0x10" is 16 and "010" is octal 8. The depth is also copied to the
    // requested mode.
    prefs_apply("pref-bpp", "0x10");
    EXPECT_EQ(prefs.bpp, 16);
    EXPECT_EQ(zeb_requested_mode.depth, 16);
    prefs_apply("pref-bpp", "010");
    EXPECT_EQ(prefs.bpp, 8);
    zeb_full_screen = 1;
    // Only the exact lower-case "true" turns an option on; "TRUE" and "yes" turn it off, and an
    // empty value leaves it alone.
    prefs_apply("pref-fullscreen", "TRUE");
    EXPECT_EQ(zeb_full_screen, 0);
    prefs_apply("pref-fullscreen", "true");
    EXPECT_EQ(zeb_full_screen, 1);
    prefs_apply("pref-action", "true");
    EXPECT_EQ(prefs.action, 1);
    prefs_apply("pref-action", "");  // empty values change nothing
    EXPECT_EQ(prefs.action, 1);
    prefs_apply("pref-action", "yes");
    EXPECT_EQ(prefs.action, 0);
    prefs_apply("pref-screen-name", "Ann");
    EXPECT_STREQ(prefs.screen_name, "Ann");
    struct {
        const char *value;
        int w, h;
    } sizes[] = {{"1280x720", 1280, 720}, {"1600x1200", 1600, 1200}, {"1280x", 0, 0},
                 {"x720", 0, 0},          {"0x720", 0, 0},         {"1280x720x32", 0, 0},
                 {"big", 0, 0},           {"99999x720", 0, 0}};
    // A size must be exactly a width, "x", then a height, both positive and in range; anything
    // else reads back as 0 by 0.
    for (const auto &c : sizes) {
        zeb_remembered_window = {7, 7, 0, 0};
        prefs_apply("pref-window-size", c.value);
        EXPECT_EQ(zeb_remembered_window.width, c.w) << c.value;
        EXPECT_EQ(zeb_remembered_window.height, c.h) << c.value;
    }
    zeb_remembered_window = {0, 0, 0, 0};
    prefs.bpp = 0;
    zeb_requested_mode.depth = 0;
    zeb_free(prefs.screen_name);
    prefs.screen_name = nullptr;
}

}  // namespace
