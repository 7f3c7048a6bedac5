// Start-up: the game method table, the command line, the start-up sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_surface.h"

namespace {

// Distinct functions whose addresses the method-table tests compare slot by slot; the title
// strings are read back only where the test calls them.
const char *title_mid(void) { return "mid"; }
const char *title_game(void) { return "game"; }
void quit_mid(void) {}
void save_game(void) {}

TEST(RuntimeMethods, ThreeDeepChainResolvesEachSlotFromNearestAncestor)
{
    harness_session h;
    zeb_game_methods mid = {};
    mid.title = title_mid;
    mid.quit = quit_mid;
    // Resolving mid first puts it under the defaults; resolving game next chains it under mid, as
    // the checks below show.
    game_methods_resolve(&mid);
    zeb_game_methods game = {};
    game.title = title_game;
    game.save_state = save_game;
    game_methods_resolve(&game);

    ASSERT_EQ(game_methods, &game);
    EXPECT_EQ(game.parent, &mid);
    EXPECT_EQ(mid.parent, &zeb_default_methods);
    // Each slot game left empty takes the value of its nearest ancestor that set it: quit comes
    // from mid, while run, find_movie and request_quit come from the defaults.
    struct {
        const char *slot;
        const void *got, *want;
    } cases[] = {
        {"title", (const void *)game.title, (const void *)title_game},
        {"quit", (const void *)game.quit, (const void *)quit_mid},
        {"save_state", (const void *)game.save_state, (const void *)save_game},
        {"run", (const void *)game.run, (const void *)zeb_default_methods.run},
        {"find_movie", (const void *)game.find_movie, (const void *)zeb_default_methods.find_movie},
        {"request_quit", (const void *)game.request_quit, (const void *)zeb_default_methods.request_quit},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.want) << c.slot;
    // The parent keeps its own title after the child overrides it.
    EXPECT_STREQ(game_methods->parent->title(), "mid");
}

TEST(RuntimeMethods, EmptyGameTableBehavesLikeTheDefaults)
{
    harness_session h;
    zeb_game_methods game = {};
    game_methods_resolve(&game);
// ZEB_GAME_SLOTS applies the check once per listed slot, so a slot added to that list is covered
// here without editing the test.
#define ZEB_CHECK_SLOT(slot) EXPECT_EQ((void *)game.slot, (void *)zeb_default_methods.slot) << #slot;
    ZEB_GAME_SLOTS(ZEB_CHECK_SLOT)
#undef ZEB_CHECK_SLOT
    EXPECT_STREQ(game_methods->title(), "Tumbly Games - Untitled");
}

// Assigning game_methods directly makes root the parent without resolving root itself. Its null
// run slot is copied as null, even though the defaults have one.
TEST(RuntimeMethods, SlotNoTableFillsStaysEmpty)
{
    harness_session h;
    zeb_game_methods root = {};
    root.title = title_mid;
    game_methods = &root;
    zeb_game_methods game = {};
    game_methods_resolve(&game);
    EXPECT_EQ((void *)game.title, (void *)title_mid);
    EXPECT_EQ(game.run, nullptr);
}

// ---------------------------------------------------------------------------
// Command line

struct settings_seen {
    int full_screen, parachute, full_flips, drects_on, columns, rows, no_audio, audio_disabled;
    int width, height, depth;
    bool grey;
};

// Snapshot of the globals that parse_args writes, in the field order of settings_seen, so the
// braced initializers in the cases line up.
settings_seen current_settings(void)
{
    return {zeb_full_screen, zeb_parachute,     zeb_full_flips,           zeb_drects_on,
            zeb_drect_columns, zeb_drect_rows,  no_audio,                 audio_disabled,
            zeb_requested_mode.width, zeb_requested_mode.height, zeb_requested_mode.depth,
            grayscale_mode};
}

// Field-by-field equality, so a whole snapshot can be compared in one check.
bool operator==(const settings_seen &a, const settings_seen &b)
{
    return a.full_screen == b.full_screen && a.parachute == b.parachute && a.full_flips == b.full_flips &&
           a.drects_on == b.drects_on && a.columns == b.columns && a.rows == b.rows &&
           a.no_audio == b.no_audio && a.audio_disabled == b.audio_disabled && a.width == b.width &&
           a.height == b.height && a.depth == b.depth && a.grey == b.grey;
}

// The arguments are taken by value, so the program name goes in front as argv[0] without touching
// the caller's list.
void parse(std::vector<const char *> args)
{
    args.insert(args.begin(), "vell-castle");
    zeb_default_methods.parse_args(int(args.size()), const_cast<char **>(args.data()));
}

TEST(RuntimeMethods, CommandLineSettings)
{
    // The values after an empty command line; every case starts from a fresh harness_session.
    const settings_seen d = {1, 1, 1, 1, 8, 8, 0, 0, 800, 600, 0, false};
    // The later option wins: "-w -f" is back to full screen. -U sets columns, then rows, and turns
    // dirty rectangles back on after -u. Numbers take C prefixes: "4 0x10" gives 4 and 16, and
    // "010 3" gives 8 and 3. --noaudio and -A both set no_audio and audio_disabled.
    struct {
        std::vector<const char *> args;
        settings_seen want;
    } cases[] = {
        {{}, d},
        {{"-w"}, {0, 1, 1, 1, 8, 8, 0, 0, 800, 600, 0, false}},
        {{"-w", "-f"}, d},
        {{"-f", "-w"}, {0, 1, 1, 1, 8, 8, 0, 0, 800, 600, 0, false}},
        {{"-P", "-F"}, {1, 0, 0, 1, 8, 8, 0, 0, 800, 600, 0, false}},
        {{"-u"}, {1, 1, 1, 0, 8, 8, 0, 0, 800, 600, 0, false}},
        {{"-u", "-U", "4", "0x10"}, {1, 1, 1, 1, 4, 16, 0, 0, 800, 600, 0, false}},
        {{"-U", "010", "3", "-w"}, {0, 1, 1, 1, 8, 3, 0, 0, 800, 600, 0, false}},
        // Values missing: nothing changes and nothing past the end is read.
        {{"-u", "-U", "4"}, {1, 1, 1, 0, 8, 8, 0, 0, 800, 600, 0, false}},
        {{"--noaudio"}, {1, 1, 1, 1, 8, 8, 1, 1, 800, 600, 0, false}},
        {{"-A"}, {1, 1, 1, 1, 8, 8, 1, 1, 800, 600, 0, false}},
        {{"-geom", "1024x768x32"}, {1, 1, 1, 1, 8, 8, 0, 0, 1024, 768, 32, false}},
        {{"-grayscale"}, {1, 1, 1, 1, 8, 8, 0, 0, 800, 600, 0, true}},
        // Unknown arguments (case matters) are ignored.
        {{"-W", "--help-me", "bogus"}, d},
    };
    for (const auto &c : cases) {
        harness_session h;
        parse(c.args);
        std::string shown;
        // The arguments are joined only to label a failing case.
        for (const char *a : c.args) shown += std::string(a) + " ";
        EXPECT_TRUE(current_settings() == c.want) << shown;
    }
}

// -h and --help end normally, and a bad -geom after --help is never reported. A -geom without both
// width and height, or with no value at all, ends abnormally with the format message. "800x600"
// does not end the run.
TEST(RuntimeMethods, CommandLineEndings)
{
    struct {
        std::vector<const char *> args;
        bool ended, abnormal;
        const char *message;
    } cases[] = {
        {{"-w", "-h"}, true, false, ""},
        {{"--help", "-geom"}, true, false, ""},
        {{"-geom", "x600"}, true, true, "Error: bad format for -geom. use WxHxBpp, or WxH. Example: 800x600x16"},
        {{"-geom", "800"}, true, true, "Error: bad format for -geom. use WxHxBpp, or WxH. Example: 800x600x16"},
        {{"-geom"}, true, true, "Error: bad format for -geom. use WxHxBpp, or WxH. Example: 800x600x16"},
        {{"-geom", "800x600"}, false, false, ""},
    };
    for (const auto &c : cases) {
        harness_session h;
        testing::internal::CaptureStderr();
        harness_exit_status s = harness_catch_exit([&] { parse(c.args); });
        std::string err = testing::internal::GetCapturedStderr();
        // Every case has at least one argument, so args[0] can label it.
        EXPECT_EQ(s.ended, c.ended) << c.args[0];
        EXPECT_EQ(s.abnormal, c.abnormal) << c.args[0];
        // rfind with position 0 succeeds only when the message is a prefix of stderr; an empty
        // expected message demands silent stderr.
        if (*c.message) EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        else EXPECT_EQ(err, "");
    }
}

// ---------------------------------------------------------------------------
// Start-up sequence

// Runs in a fresh temporary folder, going back afterwards.
struct temp_folder {
    // mkdtemp fills the template in place, and old keeps the folder to return to.
    char path[64] = "/tmp/zeb-runtime-XXXXXX";
    char old[4096];
    temp_folder()
    {
        // The current folder is saved before chdir so the destructor can go back.
        EXPECT_NE(getcwd(old, sizeof old), nullptr);
        EXPECT_NE(mkdtemp(path), nullptr);
        EXPECT_EQ(chdir(path), 0);
    }
    ~temp_folder()
    {
        EXPECT_EQ(chdir(old), 0);
        // The folder is removed with whatever start-up wrote into it, after leaving it.
        std::string cmd = std::string("rm -rf ") + path;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
};

// The order in which the recording slots ran.
std::vector<std::string> steps;
void step_prepare(void) { steps.push_back("prepare"); }
void step_load_settings(void) { steps.push_back("load_settings"); }
void step_load_scores(void) { steps.push_back("load_scores"); }
void step_configure(void) { steps.push_back("configure"); }
void step_load_data(void) { steps.push_back("load_data"); }
// parse_args, open_archive and init_media record and then forward to the defaults, so start-up
// really parses, opens the archive and opens media; the other recorders only record.
void step_parse_args(int argc, char **argv)
{
    steps.push_back("parse_args");
    zeb_default_methods.parse_args(argc, argv);
}
void step_open_archive(void)
{
    steps.push_back("open_archive");
    zeb_default_methods.open_archive();
}
void step_init_media(void)
{
    steps.push_back("init_media");
    zeb_default_methods.init_media();
}
void step_load_movies(void) { steps.push_back("load_movies"); }
void step_start(void)
{
    steps.push_back("start");
    // Goes on to the parent table's start after recording.
    game_methods->parent->start();
}

// A table with each start-up slot set to a recorder; every other slot stays null.
zeb_game_methods recording_game(void)
{
    zeb_game_methods g = {};
    g.prepare = step_prepare;
    g.parse_args = step_parse_args;
    g.load_settings = step_load_settings;
    g.load_scores = step_load_scores;
    g.open_archive = step_open_archive;
    g.configure = step_configure;
    g.init_media = step_init_media;
    g.load_data = step_load_data;
    g.load_movies = step_load_movies;
    g.start = step_start;
    return g;
}

// Writes an 8-byte header and nothing more; the start-up tests treat it as an archive holding no
// movie files.
void write_empty_archive(const char *path = "data.wad")
{
    FILE *f = std::fopen(path, "wb");
    // A fatal assertion in a helper returns only from the helper, not from the calling test.
    ASSERT_NE(f, nullptr);
    const unsigned char header[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    std::fwrite(header, 1, sizeof header, f);
    std::fclose(f);
}

TEST(RuntimeMethods, StartUpRunsTheSlotsInOrderThenStartsTheLoop)
{
    harness_session h;
    temp_folder dir;
    write_empty_archive();
    steps.clear();
    zeb_game_methods game = recording_game();
    harness_set_time(1234);
    // The empty archive has no splash movie, so the splash hook is taken out for this run and
    // restored right after.
    void (*splash)(void) = zeb_splash_start;  // no splash movie here
    zeb_splash_start = nullptr;
    const char *argv[] = {"vell-castle", "-w", "-geom", "640x480"};
    // The count 4 matches the four argv entries.
    harness_exit_status s = harness_run_startup(&game, 4, argv);
    zeb_splash_start = splash;
    EXPECT_TRUE(s.stopped_after_start);
    // The slots must run in exactly this order, with start last.
    std::vector<std::string> want = {"prepare",   "parse_args", "load_settings", "load_scores", "open_archive",
                                     "configure", "init_media", "load_data",     "load_movies", "start"};
    EXPECT_EQ(steps, want);
    EXPECT_STREQ(std::getenv("SDL_VIDEO_CENTERED"), "1");
    EXPECT_EQ(double_click_ms, 300u);
    // Both clocks begin at the time set before start-up.
    EXPECT_EQ(frame_clock.time, 1234u);
    EXPECT_EQ(action_clock.time, 1234u);
    ASSERT_NE(screen_entry.pixels, nullptr);
    // -geom 640x480 sizes the screen surface.
    EXPECT_EQ(screen_entry.pixels->w, 640);
    EXPECT_EQ(screen_entry.pixels->h, 480);
    EXPECT_TRUE(audio_open);
    EXPECT_NE(zeb_archive, nullptr);
    // Shutdown is caught as an exit; afterwards the archive and audio must both be closed.
    harness_catch_exit([] { zeb_shutdown(0); });
    EXPECT_EQ(zeb_archive, nullptr);
    EXPECT_FALSE(audio_open);
}

TEST(RuntimeMethods, StartUpFailures)
{
    struct {
        const char *archive;  // the empty archive written, if any
        const char *wad_option;
        const char *message;
    } cases[] = {
        {nullptr, nullptr, "Error: Could not open wad file."},
        // An archive without movie files gets as far as the splash preload.
        {"data.wad", nullptr, "Error: splash movie \"%Preload-Before-Splash\" not found."},
        {"other.wad", "other.wad", "Error: splash movie \"%Preload-Before-Splash\" not found."},
        // "--wad" names the only archive looked at.
        {"data.wad", "missing.wad", "Error: Could not open wad file \"missing.wad\"."},
    };
    for (const auto &c : cases) {
        harness_session h;
        temp_folder dir;
        if (c.archive) write_empty_archive(c.archive);
        testing::internal::CaptureStderr();
        const char *argv[] = {"vell-castle", "-w", "--noaudio", "--wad", c.wad_option};
        // With no --wad option the count 3 leaves out "--wad" and its null value; with one, 5
        // takes both.
        harness_exit_status s = harness_run_startup(nullptr, c.wad_option ? 5 : 3, argv);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(s.ended && s.abnormal) << c.message;
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        // No failure may leave the archive open.
        EXPECT_EQ(zeb_archive, nullptr);
    }
}

TEST(RuntimeMethods, MediaStartWithAndWithoutAudio)
{
    struct {
        const char *name;
        const char *audio_driver;
        bool no_audio_option;
        int want_no_audio, want_open;
    } cases[] = {
        {"audio device", "dummy", false, 0, 1},
        {"--noaudio", "dummy", true, 1, 0},
        {"no usable audio device", "no-such-driver", false, 1, 0},
    };
    for (const auto &c : cases) {
        harness_session h;
        setenv("SDL_AUDIODRIVER", c.audio_driver, 1);
        if (c.no_audio_option) parse({"--noaudio"});
        // The expected size shows a zero height given with width 1024 coming out as 768.
        parse({"-w", "-geom", "1024x0"});
        zeb_default_methods.init_media();
        EXPECT_EQ(no_audio, c.want_no_audio) << c.name;
        EXPECT_EQ(audio_disabled, c.want_no_audio) << c.name;
        EXPECT_EQ(audio_open, c.want_open) << c.name;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, c.want_open == 1) << c.name;
        ASSERT_NE(screen_entry.pixels, nullptr) << c.name;
        EXPECT_EQ(screen_entry.pixels->w, 1024) << c.name;
        EXPECT_EQ(screen_entry.pixels->h, 768) << c.name;
        // Eight columns over a width of 1024 make each cell 128 pixels wide, so the second cell
        // starts at x 128.
        EXPECT_EQ(drects.columns, 8) << c.name;
        EXPECT_EQ(drects.cells[1].rect.x, 128.0f) << c.name;
        char caption[64] = "";
        char *title = nullptr, *icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        // The title may be null; the buffer then stays empty and the comparison fails instead of
        // reading a null pointer.
        if (title) std::snprintf(caption, sizeof caption, "%s", title);
        EXPECT_STREQ(caption, "Tumbly Games - Untitled") << c.name;
        harness_catch_exit([] { zeb_shutdown(0); });
        EXPECT_EQ(audio_open, 0) << c.name;
    }
}

// --help must end normally before any window exists, so the screen surface stays null and start
// never runs.
TEST(RuntimeMethods, HelpEndsBeforeAnyWindow)
{
    harness_session h;
    temp_folder dir;
    const char *argv[] = {"vell-castle", "-w", "--help"};
    harness_exit_status s = harness_run_startup(nullptr, 3, argv);
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.abnormal);
    EXPECT_FALSE(s.stopped_after_start);
    EXPECT_EQ(screen_entry.pixels, nullptr);
}

}  // namespace
