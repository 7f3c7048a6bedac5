// The game's three files survive a kill in the middle of a write: a child
// process writes one of them over and over, alternating two contents, and is
// killed (SIGKILL) at a different moment each round; what is left must always
// read as one of the two contents, whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "vell_files.h"
#include "vell_scores.h"
#include "vell_state.h"
#include "vell_store_prefs.h"
#include "vell_store_save.h"
#include "vell_store_scores.h"
#include "zeb_harness.h"

namespace {

constexpr int ROUNDS = 60;

// Forks a writer running write_one(0), write_one(1), ... for ever, kills it
// after `after_us` microseconds and waits for it.
template <typename F>
void write_and_kill(F write_one, unsigned after_us)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (unsigned i = 0;; i++) write_one(i & 1);
    }
    usleep(after_us);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string read_all(const char *path)
{
    std::string out;
    FILE *f = std::fopen(path, "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// A game record with many played words, so that a write takes a while.
void fill_game(unsigned variant)
{
    game.score = variant ? 222222 : 111111;
    for (uint32_t i = 0; i < game.played_words.count; i++) zeb_free(array_item<PlayedWord>(&game.played_words, i)->word);
    array_clear(&game.played_words);
    game.played_words.step = 4;
    for (unsigned i = 0; i < 4000; i++) {
        PlayedWord p = {str_dup(variant ? "stronger" : "quit"), i, 0, 0};
        array_push_copy(&game.played_words, &p, sizeof p);
    }
    game.in_progress = 1;
}

TEST(FilesUnderKill, SavedGameIsOldOrNewWhole)
{
    harness_session h;
    const char *path = game_file_path(SAVE_FILE);
    ASSERT_NE(path, nullptr);
    fill_game(0);
    ASSERT_EQ(save_write(path), 1);
    for (int round = 0; round < ROUNDS; round++) {
        write_and_kill(
            [path](unsigned v) {
                fill_game(v);
                save_write(path);
            },
            200 + unsigned(round) * 97 % 20000);
        SavedGame *s = save_read(path);
        ASSERT_NE(s, nullptr) << "round " << round;
        uint32_t score = s->words[SAVE_W_SCORE];
        EXPECT_TRUE(score == 111111 || score == 222222) << score;
        EXPECT_EQ(s->played.count, 4000u);
        save_free(s);
    }
    fill_game(0);
    for (uint32_t i = 0; i < game.played_words.count; i++) zeb_free(array_item<PlayedWord>(&game.played_words, i)->word);
    array_free_storage(&game.played_words);
    game.in_progress = 0;
    unlink(path);
}

TEST(FilesUnderKill, PreferencesAndHighScoresAreOldOrNewWhole)
{
    harness_session h;
    const char *prefs_path = game_file_path(PREFS_FILE);
    const char *scores_path = game_file_path(SCORES_FILE);
    ASSERT_NE(prefs_path, nullptr);
    ASSERT_NE(scores_path, nullptr);
    auto set_scores = [](unsigned v) {
        scores_clear();
        for (unsigned i = 0; i < 5; i++) scores_append(v ? 5000 - i : 900 - i, v ? "variant-b" : "variant-a", 0);
    };
    auto set_prefs = [](unsigned v) { prefs.action = int(v); };
    set_prefs(0);
    prefs_save();
    set_scores(0);
    scores_save();
    const std::string prefs_a = read_all(prefs_path), scores_a = read_all(scores_path);
    set_prefs(1);
    prefs_save();
    set_scores(1);
    scores_save();
    const std::string prefs_b = read_all(prefs_path), scores_b = read_all(scores_path);
    ASSERT_NE(prefs_a, prefs_b);
    ASSERT_NE(scores_a, scores_b);
    for (int round = 0; round < ROUNDS; round++) {
        unsigned after = 100 + unsigned(round) * 53 % 5000;
        write_and_kill(
            [&](unsigned v) {
                set_prefs(v);
                prefs_save();
            },
            after);
        std::string now = read_all(prefs_path);
        EXPECT_TRUE(now == prefs_a || now == prefs_b) << "round " << round << ": " << now;
        write_and_kill(
            [&](unsigned v) {
                set_scores(v);
                scores_save();
            },
            after);
        now = read_all(scores_path);
        EXPECT_TRUE(now == scores_a || now == scores_b) << "round " << round << ": " << now;
    }
    scores_clear();
    prefs.action = 0;
    unlink(prefs_path);
    unlink(scores_path);
}

}  // namespace
