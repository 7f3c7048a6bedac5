// The splash screen end to end: the real start-up with a small archive, the
// splash movie's "begin-preload" running the main preload (with its sanity
// check) and bind_movies, Escape before and after it, the movie ending by
// itself, and begin taking over.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_mouse.h"
#include "zeb_screen.h"
#include "zeb_splash_screen.h"
#include "test_wad.h"
#include "zeb_wad.h"

namespace {


// Two box movies with the preload names. They are put in the archive under mvs/preload.vud, beside
// the splash movie.
const char *const PRELOADS =
    "box %Preload-Before-Splash { fill-rect { -rect (1, 1) } }\n"
    "box %Preload-After-Splash { fill-rect { -rect (2, 2) } }\n";

// The splash: 100 ms, the preload report, an unknown report, then 5 s more.
const char *const SPLASH =
    "sequence VUVODIVIRORU {\n"
    "  fill-rect { -rect (800, 600) -top-left true -color #102030 -dur 100 }\n"
    "  report { -cmd begin-preload }\n"
    "  report { -cmd something-else }\n"
    "  fill-rect { -rect (10, 10) -dur 5000 }\n"
    "}\n";

// How many times each game method ran. splash_screens_at_begin stays -1 unless begin ran.
struct Counts {
    int preload = 0;
    int bind = 0;
    int begin = 0;
    int splash_screens_at_begin = -1;
};
Counts counts;
std::string archive_path;

// Opens the archive that start_with wrote to archive_path. A failure is fatal, as it is for the
// game's own archive.
void open_test_archive(void)
{
    zeb_archive = wad_open(archive_path.c_str());
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}
// Counts the call but still runs the default preload_main, so the real preload and its sanity
// check take place.
void counting_preload(void)
{
    counts.preload++;
    zeb_default_methods.preload_main();
}
void counting_bind(void)
{
    counts.bind++;
}
void counting_begin(void)
{
    counts.begin++;
    // Records how many screens were stacked when begin ran. The tests expect 0, meaning the splash
    // was popped first.
    counts.splash_screens_at_begin = int(screen_stack.count);
}

class Splash : public testing::Test {
protected:
    harness_session session;
    zeb_game_methods game = {};

    void SetUp() override
    {
        // mkdtemp creates a fresh directory, so the archive path is unique for each test.
        char tmpl[] = "/tmp/zeb-splash-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        archive_path = dir + "/data.wad";
        // Counts and preload_done are globals, so they are zeroed here. Otherwise an earlier test
        // would leak into this one.
        counts = Counts{};
        preload_done = 0;
        load_problems_clear();
        transform_stack_reset();
        pending_reports_clear();
        movie_player_install();
        splash_install();
        // Movie files are read through the archive, so the .vud files given to start_with are the
        // ones parsed.
        zeb_movie_file_loader = movie_load_wad_file;
        game.open_archive = open_test_archive;
        game.preload_main = counting_preload;
        game.bind_movies = counting_bind;
        game.begin = counting_begin;
    }

    void TearDown() override
    {
        screen_stack_clear();
        movie_free(splash_movie);
        splash_movie = nullptr;
        if (zeb_archive) {
            wad_close(zeb_archive);
            wad_free(zeb_archive);
            zeb_archive = nullptr;
        }
        movie_monadic_reset();
        // Every movie tree parsed from the archive is freed, then the list is emptied for the next
        // test.
        for (uint32_t i = 0; i < movie_list.count; i++)
            movie_tree_free(static_cast<Movie *>(array_get(&movie_list, i)));
        movie_list.count = 0;
        zeb_movie_file_loader = nullptr;
        zeb_splash_start = nullptr;
        load_problems_clear();
        pending_reports_clear();
        std::remove(archive_path.c_str());
        rmdir(dir.c_str());
    }

    // Runs the start-up up to the main loop with an archive of these files.
    void start_with(const std::vector<std::pair<std::string, std::string>> &files)
    {
        // Writes the archive and runs the start-up. It must stop at the main loop with the splash
        // movie as the only screen.
        ASSERT_TRUE(test_wad_write(archive_path, files));
        // Three arguments are passed, matching the count of 3 given to harness_run_startup.
        const char *argv[] = {"vell", "--noaudio", "-w"};
        harness_exit_status st = harness_run_startup(&game, 3, argv);
        ASSERT_TRUE(st.stopped_after_start) << "start-up ended early";
        ASSERT_NE(splash_movie, nullptr);
        ASSERT_EQ(screen_stack.count, 1u);
    }

    void escape(void)
    {
        // Presses Escape, moves the clock 1 ms and runs one pass, so the key is handled exactly
        // once.
        harness_push_key(SDLK_ESCAPE, true);
        harness_advance(1);
        harness_pass();
    }

    std::string dir;
};

TEST_F(Splash, PreloadOnReportThenEscapeEnds)
{
    start_with({{"mvs/preload.vud", PRELOADS}, {"mvs/splash.vud", SPLASH}});
    harness_run_until(50);
    // At 50 ms the begin-preload report at 100 ms has not run, so Escape is ignored.
    escape();  // before the preload: nothing happens
    EXPECT_EQ(screen_stack.count, 1u);
    EXPECT_EQ(counts.preload, 0);

    // By 120 the report has run the preload and bind_movies, each once. begin still waits for
    // Escape or for the movie's end.
    harness_run_until(120);
    EXPECT_EQ(counts.preload, 1);
    EXPECT_EQ(counts.bind, 1);
    EXPECT_EQ(preload_done, 1);
    EXPECT_EQ(counts.begin, 0);
    EXPECT_EQ(screen_stack.count, 1u);

    // Escape after the preload pops the splash, then calls begin. The preload does not run again.
    escape();
    EXPECT_EQ(counts.begin, 1);
    EXPECT_EQ(counts.splash_screens_at_begin, 0);  // popped before begin
    EXPECT_EQ(splash_movie, nullptr);
    EXPECT_EQ(counts.preload, 1);
}

TEST_F(Splash, EndsWhenItsMovieEnds)
{
    start_with({{"mvs/preload.vud", PRELOADS},
                {"mvs/splash.vud", SPLASH},
                {"mvs/unload.vud", "box VUVODIVIRORU-UNLOAD { fill-rect { -rect (1, 1) } }\n"}});
    // The splash lasts 100 + 5000 = 5100 ms, so at 5000 it is still showing. By 5200 it has ended
    // by itself and begin has run.
    harness_run_until(5000, 9);
    EXPECT_EQ(counts.preload, 1);
    EXPECT_EQ(counts.begin, 0);
    harness_run_until(5200, 9);
    EXPECT_EQ(counts.begin, 1);
    EXPECT_EQ(screen_stack.count, 0u);
}

TEST_F(Splash, MovieWithoutPreloadReportEndsWithoutPreload)
{
    start_with({{"mvs/preload.vud", PRELOADS},
                {"mvs/splash.vud", "delay VUVODIVIRORU { -dur 200 }\n"}});
    // This splash has no begin-preload report, so Escape does nothing yet.
    escape();
    EXPECT_EQ(counts.begin, 0);
    // After the 200 ms delay ends, begin runs without preload_main or bind_movies ever running.
    harness_run_until(300);
    EXPECT_EQ(counts.preload, 0);
    EXPECT_EQ(counts.bind, 0);
    EXPECT_EQ(counts.begin, 1);
}

// A movie file with a mistake records a load problem: the main preload's
// sanity check ends the program when the splash asks for the preload.
TEST_F(Splash, SanityCheckRunsAtThePreload)
{
    start_with({{"mvs/preload.vud", PRELOADS},
                {"mvs/splash.vud", SPLASH},
                {"mvs/broken.vud", "display broken { -no-such-thing 1 }\n"}});
    // The sanity check reports on stderr, so stderr is captured around the run.
    testing::internal::CaptureStderr();
    // The report at 100 ms runs the preload. The broken movie's load problem then ends the program
    // abnormally inside this run.
    harness_exit_status st = harness_catch_exit([] { harness_run_until(150); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(st.ended);
    EXPECT_TRUE(st.abnormal);
    EXPECT_NE(err.find("Failed sanity check"), std::string::npos) << err;
    EXPECT_EQ(counts.preload, 1);
    EXPECT_EQ(counts.begin, 0);
}

TEST_F(Splash, WindowCloseQuits)
{
    start_with({{"mvs/preload.vud", PRELOADS}, {"mvs/splash.vud", SPLASH}});
    // A window-close event ends the program normally on the next pass.
    harness_push_quit();
    harness_advance(1);
    harness_exit_status st = harness_catch_exit([] { harness_pass(); });
    EXPECT_TRUE(st.ended);
    EXPECT_FALSE(st.abnormal);
    // The shutdown already closed the archive. Clearing the pointer keeps TearDown from closing it
    // a second time.
    zeb_archive = nullptr;  // closed by the shutdown
}

}  // namespace
