// The opening of the game: the game's method table, its configure, load_data
// and load_movies work against a small archive, the splash handing over to the
// title menu, and the menu's commands, keys and window close.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "vell_dict.h"
#include "vell_args.h"
#include "vell_game.h"
#include "vell_menu.h"
#include "vell_files.h"
#include "vell_store_prefs.h"
#include "vell_store_scores.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_main_loop.h"
#include "zeb_mouse.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_snd.h"
#include "zeb_splash_screen.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

namespace {

// ---------------------------------------------------------------------------
// Fixture: the harness, the engine parts the game installs, a game table
// whose find_movie answers from movies parsed here, and a quit recorder.

int quit_requests = 0;
// Each entry is pushed by middle_begin, and the constructor of Opening clears it, so a test sees
// only its own calls.
std::vector<std::string> calls;
// Starts empty. Opening::parse moves parsed movies into it, and ~Opening frees each tree and then
// the storage, so no test inherits another's movies.
zeb_array fixture_movies = {0, 0, 8, nullptr};

// The movies parsed here first, then the engine's own lookup.
Movie *fixture_find(const char *name)
{
    // A null name skips the fixture list. A parsed movie shadows an engine movie of the same name
    // because it is looked up first.
    Movie *m = name ? movie_list_find(&fixture_movies, name) : nullptr;
    return m ? m : find_movie_default(name);
}

// Counts requests instead of quitting, so a test can check how often the menu asked to quit while
// the process keeps running.
void record_quit(void)
{
    quit_requests++;
}

// A title menu of filled rectangles: a Quit button (centred on 200, 485, as
// in the shipped menu) and a New Game button.
const char *const MENU_SOURCE = R"(
parallel VELLSPLASHNEW {
    -abs true
    mouse-action { -rect (232, 52) -pos (200, 485)
        fill-rect { -rect (232, 52) } fill-rect { -rect (232, 52) } fill-rect { -rect (232, 52) }
        report { -cmd quit/vellsplash } }
    mouse-action { -rect (232, 52) -pos (200, 259)
        fill-rect { -rect (232, 52) } fill-rect { -rect (232, 52) } fill-rect { -rect (232, 52) }
        report { -cmd newgame/vellsplash } }
}
parallel VELLSPLASHINGAME { -abs true fill-rect { -rect (10, 10) } }
fill-rect Prompt { -rect (10, 10) }
fill-rect Web-No-Browser { -rect (10, 10) }
)";

// Each test builds one of these. The constructor resets the engine's globals, installs and
// resolves a game table, then parses MENU_SOURCE. The destructor frees the menu movies, the splash
// and the parsed movies, and clears the screen stack.
struct Opening {
    harness_session h;
    zeb_game_methods table = {};

    // quit_recorder: request_quit only counts; otherwise the engine's
    // (save_state, then quit, which shuts down).
    explicit Opening(bool quit_recorder = true)
    {
        // These are globals shared by every test, so they must be reset before anything can record
        // into them.
        quit_requests = 0;
        calls.clear();
        EXPECT_EQ(harness_open_media(), 1);
        vell_engine_install();
        transform_stack_reset();
        pending_reports_clear();
        load_problems_clear();
        // The menu state and the game-open hook are cleared so a menu or hook left by an earlier
        // test never leaks in.
        vell_menu = {};
        menu_game_open = nullptr;
        vell_methods_init(&table);
        // Set before game_methods_resolve so the resolved table keeps this lookup; left unset, the
        // slot would be inherited from zeb_default_methods, as the first test shows.
        table.find_movie = fixture_find;
        // These fixtures hold the opening's movies only; binding the board's
        // is the game screen's business (checked against the real archive).
        table.bind_movies = [] {};
        // With false, the slot is left for resolution to fill, so ClickingQuitEndsNormally gets a
        // real exit to catch.
        if (quit_recorder) table.request_quit = record_quit;
        game_methods_resolve(&table);
        // Parsing comes after resolving, and references are resolved through fixture_find, which
        // needs fixture_movies ready.
        parse(MENU_SOURCE);
    }
    ~Opening()
    {
        // Both menu movies are freed before vell_menu is zeroed; zeroing first would lose the
        // pointers.
        if (vell_menu.movie) movie_free(vell_menu.movie);
        if (vell_menu.prompt) movie_free(vell_menu.prompt);
        vell_menu = {};
        screen_stack_clear();
        if (splash_movie) movie_free(splash_movie);
        splash_movie = nullptr;
        // Resets the engine's monadic movie state before the parsed trees it may refer to are
        // freed.
        movie_monadic_reset();
        for (uint32_t i = 0; i < fixture_movies.count; i++)
            movie_tree_free(static_cast<Movie *>(array_get(&fixture_movies, i)));
        array_free_storage(&fixture_movies);
        pending_reports_clear();
        transform_stack_reset();
        load_problems_clear();
    }
    Opening(const Opening &) = delete;
    Opening &operator=(const Opening &) = delete;

    static void parse(const std::string &src)
    {
        // The returned list's entries are moved into fixture_movies, which now owns them; only the
        // list container is released by array_free.
        zeb_array *list = movie_parse_text(src.c_str(), src.size(), "opening.vud");
        // A failing ASSERT here returns from parse only, not from the calling test.
        ASSERT_NE(list, nullptr);
        for (uint32_t i = 0; i < list->count; i++) array_push(&fixture_movies, array_get(list, i));
        array_free(list);
        // References are resolved across all fixture movies, including those from earlier parse
        // calls. For example, the splash test's $VELLSPLASHNEW finds the movie parsed from
        // MENU_SOURCE. The lambda ignores its context pointer.
        ASSERT_EQ(movie_resolve_refs(&fixture_movies, [](const char *n, void *) { return fixture_find(n); },
                                     nullptr),
                  1);
    }

    // One pass 1 ms later.
    static void pass()
    {
        // The clock moves 1 ms before the pass so that timed movie steps make progress.
        harness_advance(1);
        harness_pass();
    }
    // Press and release at (x, y): each button event reaches a pass of its own.
    static void click(uint16_t x, uint16_t y)
    {
        // Motion comes first so the pointer is over the target before the press. The extra pass
        // after each button event lets the reaction to that event settle before the next one.
        harness_push_motion(x, y, 0, 0);
        pass();
        harness_push_button(SDL_BUTTON_LEFT, true, x, y);
        pass();
        pass();
        harness_push_button(SDL_BUTTON_LEFT, false, x, y);
        pass();
        pass();
    }
};

// False while the menu has no screen or the stack is empty. Otherwise, the menu must be the last
// (top) screen.
bool menu_on_top(void)
{
    return vell_menu.screen && screen_stack.count &&
           array_last(&screen_stack) == static_cast<void *>(vell_menu.screen);
}

// ---------------------------------------------------------------------------
// The table

TEST(GameOpening, TableResolvesGameSlotsAndInheritsTheRest)
{
    // No Opening here: the table is built and resolved from scratch, with no overrides.
    harness_session h;
    zeb_game_methods t = {};
    vell_methods_init(&t);
    game_methods_resolve(&t);
    // Resolving also makes this table the current game_methods.
    ASSERT_EQ(game_methods, &t);
    EXPECT_EQ(t.parent, &zeb_default_methods);

    struct Row {
        const char *slot;
        void (*got)(void);
        void (*want)(void);
    };
    // Casts every slot to one function type so slots with different signatures fit one row table.
    // These pointers are only compared, never called.
    auto f = [](auto p) { return reinterpret_cast<void (*)(void)>(p); };
    // Game-specific slots must point at the vell functions (load_settings at prefs_load). All
    // other slots must be inherited from zeb_default_methods.
    const Row rows[] = {
        {"prepare", f(t.prepare), f(vell_prepare)},
        {"title", f(t.title), f(vell_title)},
        {"configure", f(t.configure), f(vell_configure)},
        {"load_data", f(t.load_data), f(vell_load_data)},
        {"load_movies", f(t.load_movies), f(vell_load_movies)},
        {"bind_movies", f(t.bind_movies), f(vell_bind_movies)},
        {"begin", f(t.begin), f(vell_begin)},
        {"load_settings", f(t.load_settings), f(prefs_load)},
        {"load_scores", f(t.load_scores), f(vell_load_scores)},
        {"save_state", f(t.save_state), f(vell_save_state)},
        {"run", f(t.run), f(zeb_default_methods.run)},
        {"parse_args", f(t.parse_args), f(vell_parse_args)},
        {"open_archive", f(t.open_archive), f(zeb_default_methods.open_archive)},
        {"init_media", f(t.init_media), f(zeb_default_methods.init_media)},
        {"start", f(t.start), f(zeb_default_methods.start)},
        {"preload_main", f(t.preload_main), f(zeb_default_methods.preload_main)},
        {"find_movie", f(t.find_movie), f(zeb_default_methods.find_movie)},
        {"request_quit", f(t.request_quit), f(zeb_default_methods.request_quit)},
        {"quit", f(t.quit), f(zeb_default_methods.quit)},
    };
    // The second check catches a row where got and want are both null and would compare equal.
    for (const Row &r : rows) {
        EXPECT_EQ(r.got, r.want) << r.slot;
        EXPECT_NE(r.got, nullptr) << r.slot;
    }
    EXPECT_STREQ(t.title(), "Vell Castle");
    // Both calls return the same pointer, so the title text is built once and cached.
    EXPECT_EQ(t.title(), t.title());  // one cached text
}

// begin runs its parent's begin first, then shows the title menu.
void middle_begin(void)
{
    // Records whether the menu screen already existed when the parent's begin ran. "parent" means
    // it ran before the game opened the menu.
    calls.push_back(vell_menu.screen ? "parent after menu" : "parent");
}

// Options of the command line win over the preferences for the run and are
// never written back; without them the preferences decide (the size stays
// 800 by 600).
TEST(GameOpening, CommandLineWinsOverPreferencesAndIsNotSaved)
{
    // Writes the real prefs file at game_file_path, and removes it at the end.
    harness_session h;
    zeb_game_methods t = {};
    vell_methods_init(&t);
    game_methods_resolve(&t);
    const char *path = game_file_path(PREFS_FILE);
    ASSERT_NE(path, nullptr);
    // Compares whole lines, newline included. Once found, the result stays true for the rest of
    // the file.
    auto file_holds = [&](const char *line) {
        FILE *f = std::fopen(path, "r");
        if (!f) return false;
        char buf[256];
        bool found = false;
        while (std::fgets(buf, sizeof buf, f)) found = found || std::strcmp(buf, line) == 0;
        std::fclose(f);
        return found;
    };
    // The file always says fullscreen and 16 bpp. "-w" gives full_screen 0, and "1024x768x32"
    // gives 1024 by 768 at depth 32. With no options, the file's values and the 800 by 600 default
    // apply.
    const struct {
        std::vector<const char *> args;
        int full_screen, width, height, depth;
    } cases[] = {
        {{"vell-castle"}, 1, 800, 600, 16},
        {{"vell-castle", "-w"}, 0, 800, 600, 16},
        {{"vell-castle", "-geom", "640x480"}, 1, 640, 480, 16},
        {{"vell-castle", "-w", "-geom", "1024x768x32"}, 0, 1024, 768, 32},
    };
    for (const auto &c : cases) {
        // Traces by the last argument, e.g. "640x480" for the third case.
        SCOPED_TRACE(c.args.back());
        // The file is rewritten for each case so an earlier case's save cannot carry over.
        FILE *f = std::fopen(path, "w");
        ASSERT_NE(f, nullptr);
        std::fputs("pref-fullscreen=true\npref-bpp=16\n", f);
        std::fclose(f);
        // The defaults and parsed arguments are reset so each case starts from the same state.
        settings_reset_defaults();
        vell_args = {};
        t.parse_args(int(c.args.size()), const_cast<char **>(c.args.data()));
        t.load_settings();
        EXPECT_EQ(zeb_full_screen, c.full_screen);
        EXPECT_EQ(zeb_requested_mode.width, c.width);
        EXPECT_EQ(zeb_requested_mode.height, c.height);
        EXPECT_EQ(zeb_requested_mode.depth, c.depth);
        // Saving after the options were applied must still write the file's own values. This shows
        // that the command line never reaches the prefs.
        prefs_save();
        EXPECT_TRUE(file_holds("pref-fullscreen=true\n"));
        EXPECT_TRUE(file_holds("pref-bpp=16\n"));
    }
    vell_args = {};
    unlink(path);
}

TEST(GameOpening, BeginCallsItsParentFirstThenOpensTheTitleMenu)
{
    Opening o;
    // Chain: root <- middle (fills begin) <- game.
    static zeb_game_methods middle = {};
    middle = {};
    middle.begin = middle_begin;
    // The root becomes current so middle resolves against the defaults. Resolving then makes
    // middle current, and game resolves with middle as its parent.
    game_methods = &zeb_default_methods;
    game_methods_resolve(&middle);
    zeb_game_methods game = {};
    vell_methods_init(&game);
    // Lets the menu find the VELLSPLASHNEW movie parsed by Opening.
    game.find_movie = fixture_find;
    game_methods_resolve(&game);

    game_methods->begin();
    // One entry, "parent" rather than "parent after menu": the parent's begin ran before the game
    // opened the menu.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "parent");
    EXPECT_TRUE(menu_on_top());
    ASSERT_NE(vell_menu.movie, nullptr);
    EXPECT_STREQ(vell_menu.movie->name, MENU_MOVIE_NEW);
    EXPECT_FALSE(movie_is_done(vell_menu.movie));
}

TEST(GameOpening, PreparePrimesThePoolsTheGameFillsFirst)
{
    // Pooling is forced on so prepare primes the pools, then restored so later tests keep the
    // setting they had.
    bool saved = zeb_alloc_pooling;
    zeb_alloc_pooling = true;
    vell_prepare();
    struct Row {
        size_t size;
        unsigned count;
    };
    // Each row gives a minimum block count per size class. EXPECT_GE lets other code's pooled
    // blocks add to it.
    const Row rows[] = {{8, 6857}, {16, 10670}, {64, 6565}, {128, 3004}, {sizeof(Movie), 17832}, {256, 546}};
    for (const Row &r : rows)
        EXPECT_GE(zeb_pool_count(unsigned(zeb_size_class(r.size))), r.count) << r.size << " bytes";
    zeb_alloc_pooling = saved;
}

// ---------------------------------------------------------------------------
// configure, load_data and load_movies against a small archive

struct WadFile {
    // Builds a temporary archive in memory and writes it to disk. All words are 32-bit big-endian,
    // and each section is padded to a multiple of 8 bytes.
    std::string path;
    explicit WadFile(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        // mkstemp replaces the X's and opens the file. The resulting name is kept so the
        // destructor can unlink it.
        char tmpl[] = "/tmp/opening-wad-XXXXXX";
        int fd = mkstemp(tmpl);
        path = tmpl;
        std::string out;
        // Most significant byte first: 300 is written as 00 00 01 2C.
        auto word = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xff));
        };
        auto align = [&] {
            while (out.size() % 8) out.push_back('\0');
        };
        // A leading word of 1, padded to 8 bytes.
        word(1);
        align();
        // Each entry is a zero word, the data size, and the name length counting its terminator,
        // followed by the name and the data, each padded. For "a.vud", 12 header bytes plus 6 name
        // bytes make 18, which is padded to 24.
        for (const auto &[name, data] : entries) {
            word(0);
            word(uint32_t(data.size()));
            word(uint32_t(name.size() + 1));
            out += name;
            out.push_back('\0');
            align();
            out += data;
            align();
        }
        // The whole image must be written in one call.
        EXPECT_EQ(write(fd, out.data(), out.size()), ssize_t(out.size()));
        close(fd);
    }
    ~WadFile() { unlink(path.c_str()); }
};

// A tiny image (BMP bytes; the image loader reads them whatever the name).
std::string tiny_image(void)
{
    // A 4 by 3, 32-bit surface is saved as a BMP into a 4096-byte buffer. SDL_RWtell, read before
    // closing, gives the number of bytes written.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    std::vector<char> buf(4096);
    SDL_RWops *rw = SDL_RWFromMem(buf.data(), int(buf.size()));
    SDL_SaveBMP_RW(s, rw, 0);
    int n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buf.data(), size_t(n));
}

// A word list of 26 single-letter roots, 'c' carrying "cat".
std::string tiny_word_list(void)
{
    // Each node byte is a letter index ORed with flags. For 'c', the nodes are c (child), a
    // (child), t (terminal), so "cat" is a word. The other 25 letters are terminal single letters.
    std::string nodes;
    for (int i = 0; i < 26; i++) {
        if (i == 2) {
            nodes.push_back(char(2 | DICT_CHILD));
            nodes.push_back(char(0 | DICT_CHILD));
            nodes.push_back(char(19 | DICT_TERMINAL));
        } else {
            nodes.push_back(char(i | DICT_TERMINAL));
        }
    }
    // An 8-byte header whose last byte is the node count: 25 + 3 = 28. The count must stay below
    // 256 to fit in that byte.
    std::string out(8, '\0');
    out[7] = char(nodes.size());
    return out + nodes;
}

// Declares the movie that load_movies is expected to read from mvs/preload.vud.
const std::string PRELOAD_FILE = "parallel %Preload-Before-Splash { delay { -dur 1 } }\n";

struct ArchiveRun {
    // Captured at construction, so the destructor frees and drops only the movies this run added
    // to movie_list.
    uint32_t movies_before = movie_list.count;
    explicit ArchiveRun(const WadFile &wad)
    {
        surface_registry_reset();
        snd_registry_reset();
        vell_game_reset();
        // With audio off, registered sounds stay unloaded, which the archive test checks.
        no_audio = 1;
        audio_disabled = 1;
        // The game methods read the archive through this global.
        zeb_archive = wad_open(wad.path.c_str());
        EXPECT_NE(zeb_archive, nullptr);
    }
    ~ArchiveRun()
    {
        for (uint32_t i = movies_before; i < movie_list.count; i++)
            movie_tree_free(static_cast<Movie *>(array_get(&movie_list, i)));
        if (movie_list.count > movies_before) movie_list.count = movies_before;
        if (zeb_archive) {
            wad_close(zeb_archive);
            wad_free(zeb_archive);
        }
        zeb_archive = nullptr;
        vell_game_reset();
        surface_registry_reset();
        snd_registry_reset();
    }
    ArchiveRun(const ArchiveRun &) = delete;
    ArchiveRun &operator=(const ArchiveRun &) = delete;
};

TEST(GameOpening, ConfigureLoadDataAndLoadMoviesPrepareWhatTheGameNeeds)
{
    Opening o;
    // score_x is not a digit and must be skipped. score_1 precedes score_0 to show that configure
    // keeps archive order rather than sorting.
    WadFile wad({{"img/score/score_1.png", tiny_image()},
                 {"img/score/score_x.png", tiny_image()},  // not a score digit
                 {"img/score/score_0.png", tiny_image()},
                 {"mvs/preload.vud", PRELOAD_FILE},
                 {"words/wordlist.dat", tiny_word_list()}});
    ArchiveRun run(wad);

    game_methods->configure();
    EXPECT_STREQ(zeb_icon_file, "img/icon.png");
    EXPECT_EQ(double_click_ms, 300u);
    ASSERT_EQ(vell_preload_surfaces.count, 2u);
    const char *want[] = {"img/score/score_1.png", "img/score/score_0.png"};  // archive order
    for (uint32_t i = 0; i < 2; i++) {
        auto *e = static_cast<SurfaceEntry *>(array_get(&vell_preload_surfaces, i));
        EXPECT_STREQ(e->file, want[i]);
        EXPECT_TRUE(e->keep_alpha_channel);
        EXPECT_EQ(e->pixels, nullptr);  // loaded after the movies
    }
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(vell_splash_surfaces[i], nullptr);
        EXPECT_STREQ(vell_splash_surfaces[i]->file, VELL_SPLASH_IMAGES[i]);
    }
    // configure registers the sound by id and does not load it.
    SoundEntry *s = snd_get_by_id(vell_not_a_word);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->file, "snd/not_a_word.wav");

    game_methods->load_data();
    ASSERT_NE(vell_dictionary, nullptr);
    // "cot" fails because c's only child is a.
    EXPECT_STREQ(dict_lookup(vell_dictionary, "cat", 3, nullptr), "cat");
    EXPECT_EQ(dict_lookup(vell_dictionary, "cot", 3, nullptr), nullptr);

    game_methods->load_movies();
    // load_movies both reads the preload movie and fills the pixels that configure left empty.
    EXPECT_NE(movie_list_find(&movie_list, "%Preload-Before-Splash"), nullptr);
    for (uint32_t i = 0; i < 2; i++)
        EXPECT_NE(static_cast<SurfaceEntry *>(array_get(&vell_preload_surfaces, i))->pixels, nullptr);
    EXPECT_EQ(s->chunk, nullptr);  // audio off: the sound stays unloaded
}

TEST(GameOpening, MissingScoreImagesOrWordListAreFatal)
{
    struct Row {
        const char *what;
        std::vector<std::pair<std::string, std::string>> entries;
        void (*step)(void);
        const char *message;
    };
    // Each archive lacks what its step needs. The doubled backslash in the C string leaves a
    // single \d+ in the expected message.
    const Row rows[] = {
        {"no score images", {{"img/score/score.png", tiny_image()}}, [] { game_methods->configure(); },
         "Not found: img/score/score_\\d+.png"},
        {"no word list", {{"words/other.dat", tiny_word_list()}}, [] { game_methods->load_data(); },
         "Not found: words/wordlist.dat"},
    };
    for (const Row &r : rows) {
        // A fresh fixture and archive for each row, so the first row's exit leaves nothing behind
        // for the second.
        Opening o;
        WadFile wad(r.entries);
        ArchiveRun run(wad);
        // stderr is captured around the step so the fatal message can be searched.
        testing::internal::CaptureStderr();
        harness_exit_status st = harness_catch_exit(r.step);
        std::string err = testing::internal::GetCapturedStderr();
        // ended and abnormal together mean the step exited with a failure status.
        EXPECT_TRUE(st.ended) << r.what;
        EXPECT_TRUE(st.abnormal) << r.what;
        EXPECT_NE(err.find(r.message), std::string::npos) << r.what << ": " << err;
    }
}

// ---------------------------------------------------------------------------
// The splash hands over to the title menu

TEST(GameOpening, SplashEndsInTheTitleMenu)
{
    Opening o;
    // The splash reports begin-preload at 100 ms and ends at 200 ms. The after-splash preload
    // includes the menu movie.
    Opening::parse(R"(
sequence VUVODIVIRORU { delay { -dur 100 } report { -cmd begin-preload } delay { -dur 100 } }
parallel %Preload-After-Splash { $VELLSPLASHNEW }
)");
    preload_done = 0;
    game_methods->start();
    ASSERT_NE(splash_movie, nullptr);
    // At 150 ms the preload has run, but the splash is still playing, so the menu is not yet on
    // top.
    harness_run_until(150);
    EXPECT_EQ(preload_done, 1);
    EXPECT_FALSE(menu_on_top());
    // By 300 ms the splash has ended and been freed, and the menu is the only screen.
    harness_run_until(300);
    EXPECT_EQ(splash_movie, nullptr);
    EXPECT_TRUE(menu_on_top());
    EXPECT_EQ(screen_stack.count, 1u);
    ASSERT_NE(vell_menu.movie, nullptr);
    EXPECT_STREQ(vell_menu.movie->name, MENU_MOVIE_NEW);
}

// ---------------------------------------------------------------------------
// Menu commands, keys and window close

TEST(GameOpening, MenuCommands)
{
    // recognised is menu_command's return value, quits counts request_quit calls, and closes says
    // whether the menu closes when a game-open hook is set.
    struct Row {
        const char *cmd;
        int recognised;
        int quits;
        bool closes;  // with a game screen to open
    };
    // Matching is exact and case-sensitive: a capital Q or a trailing space is not recognised, and
    // begin-preload is no menu command.
    const Row rows[] = {
        {"quit/vellsplash", 1, 1, false},
        {"newgame/vellsplash", 1, 0, true},
        {"backtogame/vellsplash", 1, 0, true},
        // "options/vellsplash" and "highscores/vellsplash" open their screens
        // (tests/play/screens.play, with the real archive).
        {"tumblygames/vellsplash", 1, 0, false},
        {"checkup/vellsplash", 1, 0, false},
        // "intro-tilde" shows its movie (tests/play/tildes.play).
        {"useSavedGame", 1, 0, false},
        {"IntroMenu", 1, 0, false},
        {"Quit/vellsplash", 0, 0, false},
        {"quit/vellsplash ", 0, 0, false},
        {"begin-preload", 0, 0, false},
    };
    // The web links find no browser to start (PATH names an empty folder):
    // a note says so.
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    // mkdtemp creates an empty directory; pointing PATH at it leaves no browser to find.
    char empty[] = "/tmp/vell-no-browser.XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    setenv("PATH", empty, 1);
    // Every row runs twice: once without a game-open hook and once with one.
    for (bool game_screen : {false, true}) {
        for (const Row &r : rows) {
            Opening o;
            // Static because the captureless lambda assigned to menu_game_open cannot capture a
            // local. It is reset for each row.
            static int games_opened;
            games_opened = 0;
            if (game_screen) menu_game_open = [] { games_opened++; };
            menu_open(0);
            // The command is queued as a pending report, and a single pass delivers it to the open
            // menu.
            array_push(&pending_reports, str_dup(r.cmd));
            Opening::pass();
            // Without a hook, newgame and backtogame leave the menu on top, and no game is opened.
            bool closed = game_screen && r.closes;
            EXPECT_EQ(quit_requests, r.quits) << r.cmd;
            EXPECT_EQ(menu_on_top(), !closed) << r.cmd << (game_screen ? " with" : " without") << " a game";
            EXPECT_EQ(games_opened, closed ? 1 : 0) << r.cmd;
            // Only commands starting with tumblygames/ or checkup/ must show the Web-No-Browser
            // prompt.
            bool web = std::strstr(r.cmd, "tumblygames/") == r.cmd || std::strstr(r.cmd, "checkup/") == r.cmd;
            EXPECT_EQ(vell_menu.prompt && !std::strcmp(vell_menu.prompt->name, "Web-No-Browser"), web) << r.cmd;
            // Called directly only when the menu stayed open, and only after the pass's effects
            // were already compared.
            if (!closed) {
                EXPECT_EQ(menu_command(r.cmd), r.recognised) << r.cmd;
            }
        }
    }
    // The saved PATH is restored and the empty directory removed, so later tests see the
    // environment as before.
    setenv("PATH", saved_path.c_str(), 1);
    rmdir(empty);
}

TEST(GameOpening, InGameMenuClosesBackToTheScreenBeneath)
{
    Opening o;
    // A screen with an empty handler sits beneath the menu, so closing the menu has somewhere to
    // return.
    screen_push(screen_new(handler_new(nullptr, nullptr, nullptr, nullptr)));
    void *game_screen = array_last(&screen_stack);
    // An argument of 1 opens the in-game menu movie instead of the title one.
    menu_open(1);
    ASSERT_NE(vell_menu.movie, nullptr);
    EXPECT_STREQ(vell_menu.movie->name, MENU_MOVIE_IN_GAME);
    array_push(&pending_reports, str_dup("backtogame/vellsplash"));
    Opening::pass();
    EXPECT_EQ(array_last(&screen_stack), game_screen);
    // Closing the menu also drops its movie.
    EXPECT_EQ(vell_menu.movie, nullptr);
}

TEST(GameOpening, MenuKeysAndWindowClose)
{
    struct Row {
        const char *what;
        SDL_Event event;
        bool prompt;
        int quits;
    };
    // Only the type and sym are set; every other field stays zero.
    auto key = [](SDLKey k) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    };
    SDL_Event close = {};
    close.type = SDL_QUIT;
    // Escape and window close quit from the bare menu. Under the prompt, Escape does not quit, but
    // window close still does.
    const Row rows[] = {
        {"Escape", key(SDLK_ESCAPE), false, 1},
        {"window close", close, false, 1},
        {"Space", key(SDLK_SPACE), false, 0},
        {"q", key(SDLK_q), false, 0},
        {"Escape under the saved-game prompt", key(SDLK_ESCAPE), true, 0},
        {"window close under the saved-game prompt", close, true, 1},
    };
    for (const Row &r : rows) {
        Opening o;
        menu_open(0);
        // The prompt is made from the fixture's Prompt movie and placed on the menu directly.
        if (r.prompt) vell_menu.prompt = movie_instantiate(fixture_find("Prompt"));
        harness_push(r.event);
        Opening::pass();
        EXPECT_EQ(quit_requests, r.quits) << r.what;
    }
}

// Clicking Quit on the title menu ends the game normally (status 0).
TEST(GameOpening, ClickingQuitEndsNormally)
{
    // With false, the engine's own request_quit saves state and quits. harness_catch_exit turns
    // that exit into a status.
    Opening o(false);
    menu_open(0);
    // One pass before input, so the menu has run once before the click arrives.
    Opening::pass();
    harness_exit_status st = harness_catch_exit([] { Opening::click(200, 485); });
    EXPECT_TRUE(st.ended);
    EXPECT_FALSE(st.abnormal);
}

TEST(GameOpening, ClickingBesideQuitDoesNothing)
{
    Opening o;
    menu_open(0);
    Opening::pass();
    // The Quit area is 232 by 52, centred on (200, 485), giving half sizes of 116 and 26. x = 317
    // lies just past the right edge, and y = 458 just above the top.
    Opening::click(200 + 117, 485);  // just right of the area
    Opening::click(200, 485 - 27);   // just above it
    EXPECT_EQ(quit_requests, 0);
    // (315, 510) lies just inside the lower right corner, so this click is the first and only one
    // to count.
    Opening::click(200 + 115, 485 + 25);  // inside, at its corner
    EXPECT_EQ(quit_requests, 1);
}

}  // namespace
