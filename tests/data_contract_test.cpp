// The data contract: every movie the game looks up by name exists in the
// built data.wad with the shape the game relies on (parameter types, toggle
// sequences, containers), and the animations the rules wait for report their
// commands and end by themselves. A missing name would stop a player's game
// with "Failed to find movie", so this runs against the real archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "built_wad.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_wad.h"

#ifndef VELL_TEST_WAD
#define VELL_TEST_WAD ""
#endif

namespace {

// Every name the game's code passes to require_movie, formats expanded.
std::vector<std::string> required_names(void)
{
    // Scratch buffer for the names built with snprintf below; the longest of them,
    // "castle-0/stage-10" and "Bottom-Letters-z", take 17 and 16 characters, well inside 48.
    char buf[48];
    // Fixed names are listed literally here; the loops that follow append the families whose names
    // carry a number or a letter, so the returned list is the literal part followed by the
    // generated part.
    std::vector<std::string> n = {
        "background", "VELLSPLASHNEW", "VELLSPLASHINGAME", "%Fall-1-Tween-Duration", "%Fall-1-Hold-Duration",
        "%Fall-2-Tween-Duration", "%Fall-3-Tween-Duration", "%Fall-3-Hold-Duration", "%Fall-4-Tween-Duration",
        "%Cur-Score-Position", "%Possible-Score-Position", "%Action-Clock", "%Action-Clock-Urgent",
        "Action-Clock-Frame", "Progress-Meter", "Selection-Mask", "Selection-Mask-Valid",
        "Word-Submit-Button-Invalid", "Word-Submit-Button-Valid", "%Rising-Bonus", "H-Bonus", "V-Bonus", "D-Bonus",
        "%Boner-Any-Odds", "Block-Crack", "Block-Crumble", "Bonus-Crumble", "Kshield-Crumble", "Sshield-Crumble",
        "Block-Crack-Sound", "Debris-Land", "Block-Land-Sound", "BlockSlide1", "BlockSlide2", "BlockSlide3",
        "BlockSlide4", "Bad-Crumble", "Inline-Bonus-Flash", "Inline-Bonus-Riser-H", "Inline-Bonus-Riser-V",
        "Inline-Bonus-Riser-D", "Easter-Egg-Found", "Key-Shield-Glow", "Scrambler-Shield-Glow", "Hint-Chime",
        // Castles, shields, the end of a game and the screens.
        "%castle-sound", "%castle-comp-sound", "%Cur-Castle-Params", "current-castle-gold", "KEYSHIELD",
        "SCRAMBLERSHIELD", "Earn-Key-Shield", "Earn-Scrambler-Shield", "%Scram-Delay", "Invalid-Action",
        "CASTLECOMPLETE", "%CC-Letters-Z", "%CC-Delay-Per-Line", "%Big-Scroll-Drop-Delay", "%CC-Score-Pos",
        "%CC-Longest-Word-Pos", "%CC-Strongest-Word-Pos", "%CC-Time-Pos", "Castle-Next", "New-Game-Dialog",
        "Game-Over-Dialog", "Game-Over-Dialog-NewGame", "VELLOPTIONS", "CHECKFULLSCREEN", "CHECKAUDIOON",
        "CHECKHINTS", "CHECKACTION", "HIGHSCORESDIALOG", "HIGHSCORESSCROLL", "%High-Scores-Params",
        "%High-Scores-Scroll-Params", "%HS-Cursor", "HSHourGlass", "hs_:", "CREDITS", "CHECKHINTSLOW",
        // The statistics screen and its chart's pieces.
        "STATSDIALOG", "%Stats-Chart", "%Stats-Chart-Bar", "%Stats-Chart-Best-Bar", "%Stats-Chart-Best",
        "%Stats-Chart-Line", "%Stats-Chart-Grid", "%Stats-Chart-Label-Y", "%Stats-Chart-Label-X",
        "%Stats-Chart-Empty",
        // The saved-game question, help, hints, information texts and extras.
        "RETURNEDTOSAVED", "Help", "Help-Pts-15", "Help-Pts-30", "Help-Pts-45", "Help-Pts-90",
        "Context-Help-First-Play", "Context-Help-First-Slidey", "Context-Help-First-Iron-Bars",
        "Context-Help-First-Glow-Block", "Context-Help-First-Boner", "Context-Help-First-Key-Shield",
        "Context-Help-First-Scrambler-Shield", "Context-Help-Key-No-Bars", "Context-Help-First-Slidey-Clock",
        "Word-Too-Short", "Word-Not-A-Word", "%Word-Rejected-Position", "Web-No-Browser", "%Info-Text-Samples",
        "%Info-Text",
        "Info-Text", "%Info-Text-Glyph-Set", "%Info-Text-Special", "%Info-Text-Normal", "Easter-Egg-Sunset",
        "Easter-Egg-Zorbo", "Intro-Scroll-Tilde", "Options-Scroll-Tilde", "Highscores-Scroll-Tilde",
        // The online corner, its full screen, rows and dialogs.
        "TNet_Icon", "TNet_Tiny", "TNet_Tiny_Row", "TNet_Tiny_Row_ME", ".btr_S", ".btr_W", "TNet_Max",
        "TNet_Max_Row", "TNet_Max_Row_ME", "TNet_Best_Row", "TNet_Best_Row_ME", "TNet_Name_Dlg", "TNet_Loc_Dlg",
        "TNet_Conn_Dlg", "TNet_Success_Dlg", "TNet_Fail_Dlg", "%tn_username", "%tn_location",
        // The daily castle: the question before it replaces a saved game, the
        // sign over the board, the page line of the game-over scroll.
        "Daily-Replace-Saved", "Daily-Sign", "Daily-Sign-Practice", "%Daily-Sign-Title",
        "%Daily-Sign-Practice-Title", "Daily-Game-Page", "%Daily-Game-Page-Address",
    };
    // Stages 0 to 10 inclusive give eleven names, and %02u pads to two digits, so stage 3 becomes
    // "castle-0/stage-03" and stage 10 "castle-0/stage-10".
    for (unsigned stage = 0; stage <= 10; stage++) {
        std::snprintf(buf, sizeof buf, "castle-0/stage-%02u", stage);
        n.push_back(buf);
    }
    // Each digit adds a castle digit and an "hs_" name; with the lower-case loop below and the
    // literal "hs_:" above, the "hs_" names cover the digits, the letters and the colon.
    for (char c = '0'; c <= '9'; c++) {
        n.push_back(std::string("Cur-Castle-Digits-") + c);
        n.push_back(std::string("hs_") + c);
    }
    // Relies on 'a' to 'z' being contiguous, as in ASCII, giving 26 names.
    for (char c = 'a'; c <= 'z'; c++) n.push_back(std::string("hs_") + c);
    // For each upper-case letter, c - 'A' + 'a' gives its lower-case form, so 'C' yields "LTR-C"
    // and "Bottom-Letters-c".
    for (char c = 'A'; c <= 'Z'; c++) {
        std::snprintf(buf, sizeof buf, "LTR-%c", c);
        n.push_back(buf);
        std::snprintf(buf, sizeof buf, "Bottom-Letters-%c", c - 'A' + 'a');
        n.push_back(buf);
    }
    // Each digit fills three formats, thirty names in all; d = 7 gives "Possible-Score-7",
    // "Cur-Score-7" and "R_Score7".
    for (int d = 0; d <= 9; d++) {
        for (const char *f : {"Possible-Score-%d", "Cur-Score-%d", "R_Score%d"}) {
            std::snprintf(buf, sizeof buf, f, d);
            n.push_back(buf);
        }
    }
    // A 10 by 10 grid with single-digit column and row; c = 3, r = 4 gives "%IB34" (the %% prints
    // one percent sign) and "Scram34", two hundred names in all.
    for (unsigned c = 0; c < 10; c++)
        for (unsigned r = 0; r < 10; r++) {
            std::snprintf(buf, sizeof buf, "%%IB%u%u", c, r);
            n.push_back(buf);
            std::snprintf(buf, sizeof buf, "Scram%u%u", c, r);
            n.push_back(buf);
        }
    // Four indices times four formats give sixteen names, such as "Iron-Bars-Form-2" and
    // "iron-lock-0".
    for (unsigned k = 0; k < 4; k++)
        for (const char *f : {"iron-lock-%u", "Iron-Bars-Form-%u", "Iron-Bars-%u", "Iron-Bars-Unform-%u"}) {
            std::snprintf(buf, sizeof buf, f, k);
            n.push_back(buf);
        }
    // Words of 5 to 16 characters show a length prop.
    for (unsigned L = 5; L <= 16; L++) n.push_back("props_" + std::to_string(L));
    // Each of the six bonus kinds needs both its movie and its odds parameter, e.g. "Boner-2x" and
    // "%Boner-2x-Odds".
    for (const char *k : {"Boner-50", "Boner-100", "Boner-2x-Letter", "Boner-3x-Letter", "Boner-2x", "Boner-3x"}) {
        n.push_back(k);
        n.push_back(std::string("%") + k + "-Odds");
    }
    // Duplicates are not removed; the test checks each entry on its own, so a repeat only costs
    // one more lookup.
    return n;
}

// Loads the built archive and every movie file in it once for the whole suite into static members
// shared by all its tests; the per-test SetUp turns a missing archive into a failure of each test.
class DataContract : public ::testing::Test {
protected:
    // Null when the archive could not be opened; every test relies on SetUp failing first in that
    // case.
    static zeb_wad *wad;
    // The top-level movies of every loaded file in one array, searched by name through top.
    static zeb_array movies;

    static void SetUpTestSuite()
    {
        wad = wad_open(built_wad_path());
        // When opening fails, movies is left as initialised below and nothing is loaded; SetUp
        // then fails each test before it reads movies.
        if (!wad) return;
        array_init(&movies);
        // Cleared before loading so that load_problem_count, read in
        // EveryNameTheGameLooksUpExists, counts only the problems of these loads.
        load_problems_clear();
        // The C++ literal's double backslash reaches the pattern as "\.", a literal dot, so only
        // entries under mvs/ whose names end in ".vud" are picked.
        zeb_array *files = wad_list(wad, "mvs/.+\\.vud$");
        // Each listed entry is loaded by name, and its movies are appended to the shared array.
        for (uint32_t i = 0; i < files->count; i++)
            movie_load_wad_file(wad, static_cast<zeb_wad_entry *>(array_get(files, i))->name, &movies);
        array_free(files);
        // References are resolved after every file is loaded, so a reference may point into any
        // file; the callback given returns null for every name it is asked for, so it supplies no
        // movie of its own.
        movie_resolve_refs(&movies, [](const char *, void *) -> Movie * { return nullptr; }, nullptr);
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps Google Test from running the test body, so no test
        // reaches a null archive.
        if (!wad) GTEST_FAIL() << "no data archive at \"" << built_wad_path() << "\"";
    }

    // Linear scan by exact name over the top-level movies; the first match wins, unnamed movies
    // are skipped, and null means not found, which callers assert on.
    static Movie *top(const std::string &name)
    {
        for (uint32_t i = 0; i < movies.count; i++) {
            Movie *m = static_cast<Movie *>(array_get(&movies, i));
            if (m->name && name == m->name) return m;
        }
        return nullptr;
    }

    // The movie and everything below it, references followed.
    static std::vector<Movie *> tree(Movie *root)
    {
        // Iterative depth-first walk: each root is flattened and its movies listed, and reference
        // targets are queued as further roots.
        std::vector<Movie *> out;
        std::set<Movie *> seen;
        std::vector<Movie *> todo = {root};
        while (!todo.empty()) {
            Movie *m = todo.back();
            todo.pop_back();
            // The seen set stops a root reached through several references, or through a cycle of
            // references, from being walked twice; insert().second is false when the movie was
            // already there.
            if (!m || !seen.insert(m).second) continue;
            zeb_array flat;
            array_init(&flat);
            movie_flatten(m, &flat);
            for (uint32_t i = 0; i < flat.count; i++) {
                Movie *f = static_cast<Movie *>(array_get(&flat, i));
                out.push_back(f);
                // Only resolved references are followed; a reference with a null target adds
                // nothing more to the walk.
                if (f->type == MOVIE_REF && f->ref.target) todo.push_back(f->ref.target);
            }
            // The flattened list is local to each round; its storage is released before the next
            // root is taken.
            array_free_storage(&flat);
        }
        return out;
    }

    // True as soon as any report movie in the tree carries exactly this command; report movies
    // with no command are skipped.
    static bool reports(Movie *root, const char *cmd)
    {
        for (Movie *m : tree(root))
            if (m->type == MOVIE_REPORT && m->report.cmd && std::strcmp(m->report.cmd, cmd) == 0) return true;
        return false;
    }
};

zeb_wad *DataContract::wad = nullptr;
// Starts as an empty array; SetUpTestSuite initialises it again once the archive has opened.
zeb_array DataContract::movies = {0, 0, 16, nullptr};

TEST_F(DataContract, EveryNameTheGameLooksUpExists)
{
    // A load problem recorded by any movie file fails the contract even when every name below is
    // found.
    EXPECT_EQ(load_problem_count(), 0u);
    // EXPECT rather than ASSERT, so one run lists every missing name, not just the first.
    for (const std::string &name : required_names()) EXPECT_NE(top(name), nullptr) << name;
}

// Every information text fits its line (the glyphs of a line all take one
// advance), its numbers at six digits.
TEST_F(DataContract, InformationTextsFitTheirLine)
{
    // The line text's rect.x is compared below as the width the line has for its text.
    Movie *line = top("%Info-Text");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->type, MOVIE_DISPLAY_TEXT);
    // The larger glyph width of the two sets is used, so a sample fits whichever set the line
    // shows it in.
    float advance = 0;
    for (const char *name : {"%Info-Text-Normal", "%Info-Text-Special"}) {
        Movie *g = top(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_EQ(g->type, MOVIE_GLYPH_SET) << name;
        advance = std::max(advance, g->glyph_set.glyph_width);
    }
    Movie *samples = top("%Info-Text-Samples");
    ASSERT_NE(samples, nullptr);
    zeb_array *children = movie_children(samples);
    ASSERT_NE(children, nullptr);
    for (uint32_t i = 0; i < children->count; i++) {
        Movie *m = static_cast<Movie *>(array_get(children, i));
        ASSERT_EQ(m->type, MOVIE_DISPLAY_TEXT);
        std::string text = m->display_text.text ? m->display_text.text : "";
        // Only the first occurrence of each mark is replaced: %Special% is dropped and each number
        // mark becomes six digits, so "Next key at %Next-Key%" counts 12 + 6 = 18 characters,
        // needing rect.x of at least 180 at an advance of 10.
        for (const std::string &mark : {std::string("%Special%"), std::string("%Next-Key%"),
                                        std::string("%Next-Scrambler%"), std::string("%Next-Castle%")}) {
            size_t at = text.find(mark);
            if (at != std::string::npos) text.replace(at, mark.size(), mark == "%Special%" ? "" : "100000");
        }
        // size() counts bytes, so a character stored in several bytes counts as several advances.
        EXPECT_LE(float(text.size()) * advance, line->display_text.rect.x) << text;
    }
}

TEST_F(DataContract, ParametersHaveTheirShape)
{
    for (const char *name : {"Progress-Meter", "%Action-Clock", "%Action-Clock-Urgent"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->type, MOVIE_FILL_RECT) << name;
        EXPECT_GT(m->fill_rect.rect.y, 0.0f) << name;
    }
    for (const char *name : {"%Cur-Score-Position", "%Possible-Score-Position"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_TRUE(m->type == MOVIE_FILL_RECT || m->type == MOVIE_MOUSE_ACTION || m->type == MOVIE_DISPLAY_TEXT) << name;
        // The nested conditional reads rect.x from whichever of the three types the movie is, the
        // same three that the assertion above admits.
        float pitch = m->type == MOVIE_FILL_RECT ? m->fill_rect.rect.x
                      : m->type == MOVIE_MOUSE_ACTION ? m->mouse_action.rect.x : m->display_text.rect.x;
        EXPECT_GT(pitch, 0.0f) << name;
    }
    for (const char *name : {"%Fall-1-Tween-Duration", "%Fall-1-Hold-Duration", "%Fall-2-Tween-Duration",
                             "%Fall-3-Tween-Duration", "%Fall-3-Hold-Duration", "%Fall-4-Tween-Duration"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        // Durations are unsigned, so this only rules out zero.
        EXPECT_GT(m->duration, 0u) << name;
    }
    // The statistics screen: the texts its figures go into, the chart's
    // plot area and the pieces the game sizes (fill-rects) or writes (texts).
    Movie *stats = top("STATSDIALOG");
    ASSERT_NE(stats, nullptr);
    for (const char *text : {"%Stats-Games", "%Stats-Words", "%Stats-Best-Game", "%Stats-Best-Word", "%Stats-Average",
                             "%Stats-Longest", "%Stats-Castles"}) {
        // Looked up inside the dialog rather than at top level, so each text must sit within
        // STATSDIALOG itself.
        Movie *t = movie_find(stats, text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->type, MOVIE_DISPLAY_TEXT) << text;
    }
    for (const char *name : {"%Stats-Chart", "%Stats-Chart-Bar", "%Stats-Chart-Best-Bar", "%Stats-Chart-Line",
                             "%Stats-Chart-Grid"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->type, MOVIE_FILL_RECT) << name;
    }
    // Reached only after the loop above has asserted that %Stats-Chart exists and is a fill-rect,
    // so reading fill_rect here is well defined.
    EXPECT_GT(top("%Stats-Chart")->fill_rect.rect.x, 0.0f);
    EXPECT_GT(top("%Stats-Chart")->fill_rect.rect.y, 0.0f);
    for (const char *name : {"%Stats-Chart-Best", "%Stats-Chart-Label-Y", "%Stats-Chart-Label-X", "%Stats-Chart-Empty"})
        EXPECT_EQ(top(name)->type, MOVIE_DISPLAY_TEXT) << name;
    Movie *background = top("background");
    ASSERT_NE(background, nullptr);
    for (const char *toggle : {"%Audio-Toggle", "%Hints-Toggle"}) {
        Movie *t = movie_find(background, toggle);
        ASSERT_NE(t, nullptr) << toggle;
        EXPECT_EQ(t->type, MOVIE_SEQUENCE) << toggle;
        // Exactly two children: the two states the toggle switches between.
        EXPECT_EQ(t->sequence.children.count, 2u) << toggle;
    }
    for (const char *flight : {"Earn-Key-Shield", "Earn-Scrambler-Shield"}) {
        Movie *m = top(flight);
        ASSERT_NE(m, nullptr) << flight;
        // The name is built as, e.g., "%Earn-Key-Shield-Tween"; the temporary string lives until
        // the end of the full expression, so the c_str pointer stays valid for the call.
        Movie *tween = movie_find(m, std::string(std::string("%") + flight + "-Tween").c_str());
        ASSERT_NE(tween, nullptr) << flight;
        EXPECT_EQ(tween->type, MOVIE_TWEEN_LINEAR) << flight;
    }
    for (const char *rows : {"%High-Scores-Params", "%High-Scores-Scroll-Params"}) {
        Movie *m = top(rows);
        ASSERT_NE(m, nullptr) << rows;
        // These parameter movies carry numbers in general fields: duration holds the row pitch and
        // body.mass the letter spacing, as the messages name them.
        EXPECT_GT(m->duration, 0u) << rows << ": row pitch";
        EXPECT_GT(m->body.mass, 0.0f) << rows << ": letter spacing";
    }
    Movie *samples = top("%Info-Text-Samples");
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->type, MOVIE_SEQUENCE);
    for (uint32_t i = 0; i < samples->sequence.children.count; i++)
        EXPECT_EQ(static_cast<Movie *>(array_get(&samples->sequence.children, i))->type, MOVIE_DISPLAY_TEXT);
    Movie *info = top("%Info-Text");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, MOVIE_DISPLAY_TEXT);
    for (const char *set : {"%Info-Text-Special", "%Info-Text-Normal"}) {
        ASSERT_NE(top(set), nullptr) << set;
        EXPECT_EQ(top(set)->type, MOVIE_GLYPH_SET) << set;
    }
    Movie *rising = top("%Rising-Bonus");
    ASSERT_NE(rising, nullptr);
    Movie *container = movie_find(rising, "%Rising-Container");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->type, MOVIE_PARALLEL);
    // The rising bonus must end by itself.
    EXPECT_FALSE(movie_is_endless(rising));
}

TEST_F(DataContract, AnimationsTheRulesWaitForReportAndEnd)
{
    // Movie and command pairs; a movie appears once for each command it must report.
    const struct {
        const char *movie;
        const char *command;
    } waits[] = {
        {"Block-Crumble", "block-crumble-start"},   {"Block-Crumble", "block-cracks-done"},
        {"Bonus-Crumble", "block-crumble-start"},   {"Bonus-Crumble", "block-cracks-done"},
        {"Kshield-Crumble", "block-crumble-start"}, {"Kshield-Crumble", "block-cracks-done"},
        {"Kshield-Crumble", "earn-key-start"},      {"Sshield-Crumble", "block-crumble-start"},
        {"Sshield-Crumble", "block-cracks-done"},   {"Sshield-Crumble", "earn-scrambler-start"},
        {"BlockSlide4", "slidey-offscreen"},        {"Iron-Bars-3", "game-over"},
        {"Word-Submit-Button-Valid", "word-submit"}, {"Word-Submit-Button-Invalid", "word-submit"},
        {"VELLSPLASHINGAME", "backtogame/vellsplash"}, {"VELLSPLASHINGAME", "quit/vellsplash"},
        {"background", "menu-button-clicked"},       {"background", "help-button-clicked"},
        {"background", "newgame-button-clicked"},    {"background", "audio-toggle"},
        {"background", "hints-toggle-on"},           {"background", "hints-toggle-off"},
        {"CASTLECOMPLETE", "nextlevel/castlecomplete"}, {"New-Game-Dialog", "confirm/newgame"},
        {"New-Game-Dialog", "cancel/newgame"},       {"Game-Over-Dialog", "continue/game-over-dialog"},
        {"Game-Over-Dialog-NewGame", "continue/game-over-dialog"},
        {"VELLOPTIONS", "toggle-fullscreen/options"}, {"VELLOPTIONS", "toggle-audio/options"},
        {"VELLOPTIONS", "toggle-hints/options"},     {"VELLOPTIONS", "toggle-action/options"},
        {"VELLOPTIONS", "accept/options"},           {"HIGHSCORESDIALOG", "highscores/back"},
        {"HIGHSCORESSCROLL", "highscores/back"},     {"CREDITS", "credits-continue"},
        {"KEYSHIELD", "key-shield-clicked"},         {"SCRAMBLERSHIELD", "scrambler-shield-clicked"},
        {"Earn-Key-Shield", "earn-key-done"},        {"Earn-Scrambler-Shield", "earn-scrambler-done"},
        {"VELLSPLASHINGAME", "options/vellsplash"},  {"VELLSPLASHINGAME", "highscores/vellsplash"},
        {"VELLSPLASHNEW", "newgame/vellsplash"},     {"VELLSPLASHNEW", "options/vellsplash"},
        {"VELLSPLASHNEW", "highscores/vellsplash"},  {"VELLSPLASHNEW", "quit/vellsplash"},
        {"VELLSPLASHNEW", "intro-tilde"},           {"VELLOPTIONS", "options-tilde"},
        {"HIGHSCORESDIALOG", "highscores-tilde"},    {"RETURNEDTOSAVED", "useSavedGame"},
        {"RETURNEDTOSAVED", "IntroMenu"},            {"Help", "help-back"},
        {"Info-Text", "info-text-done"},             {"TNet_Icon", "tnet_icon_clicked"},
        {"TNet_Tiny", "tnet_max"},                   {"TNet_Tiny", "tnet_disconnect"},
        {"TNet_Max", "tnet_max_back_to_game"},       {"TNet_Name_Dlg", "tnet_dlg_continue"},
        {"TNet_Loc_Dlg", "tnet_dlg_continue"},       {"TNet_Success_Dlg", "tnet_dlg_continue"},
        {"TNet_Fail_Dlg", "tnet_dlg_continue"},
        {"VELLOPTIONS", "toggle-hintspeed/options"}, {"VELLSPLASHNEW", "stats/vellsplash"},
        {"STATSDIALOG", "stats/back"},               {"Game-Over-Dialog", "stats/game-over-dialog"},
        {"Game-Over-Dialog-NewGame", "stats/game-over-dialog"},
    };
    // Every context-help panel must offer both ways out, continuing and turning the hints off.
    for (const char *panel : {"Context-Help-First-Play", "Context-Help-First-Slidey", "Context-Help-First-Iron-Bars",
                              "Context-Help-First-Glow-Block", "Context-Help-First-Boner",
                              "Context-Help-First-Key-Shield", "Context-Help-First-Scrambler-Shield",
                              "Context-Help-Key-No-Bars"}) {
        Movie *m = top(panel);
        ASSERT_NE(m, nullptr) << panel;
        EXPECT_TRUE(reports(m, "continue-context-help")) << panel;
        EXPECT_TRUE(reports(m, "disable-context-help")) << panel;
    }
    for (const auto &w : waits) {
        Movie *m = top(w.movie);
        ASSERT_NE(m, nullptr) << w.movie;
        EXPECT_TRUE(reports(m, w.command)) << w.movie << " reports " << w.command;
    }
    // Each scrambler cell must report the flip command with its own two digits: "Scram34" must
    // report "scrambler-flip-34"; 16 and 32 bytes hold "Scram99" and "scrambler-flip-99".
    for (unsigned c = 0; c < 10; c++)
        for (unsigned r = 0; r < 10; r++) {
            char name[16], cmd[32];
            std::snprintf(name, sizeof name, "Scram%u%u", c, r);
            std::snprintf(cmd, sizeof cmd, "scrambler-flip-%u%u", c, r);
            Movie *m = top(name);
            ASSERT_NE(m, nullptr) << name;
            EXPECT_TRUE(reports(m, cmd)) << name;
        }
    // Played in the blocking list: each must end by itself.
    std::vector<std::string> finite = {"Block-Crack", "Block-Crumble", "Bonus-Crumble", "Kshield-Crumble",
                                       "Sshield-Crumble", "Debris-Land", "BlockSlide4", "Bad-Crumble",
                                       "Inline-Bonus-Flash", "Inline-Bonus-Riser-H", "Inline-Bonus-Riser-V",
                                       "Inline-Bonus-Riser-D", "Easter-Egg-Found", "Earn-Key-Shield",
                                       "Earn-Scrambler-Shield", "Invalid-Action", "Castle-Next", "Info-Text",
                                       "Easter-Egg-Zorbo"};
    // Only the forming and unforming bars are added here; the standing Iron-Bars-k movies are
    // checked to be endless below.
    for (unsigned k = 0; k < 4; k++) {
        finite.push_back("Iron-Bars-Form-" + std::to_string(k));
        finite.push_back("Iron-Bars-Unform-" + std::to_string(k));
    }
    for (const std::string &name : finite) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_FALSE(movie_is_endless(m)) << name << " never ends";
    }
    // Standing bars stay until the key removes them.
    for (unsigned k = 0; k < 4; k++) {
        Movie *m = top("Iron-Bars-" + std::to_string(k));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(movie_is_endless(m)) << "Iron-Bars-" << k;
    }
}

TEST_F(DataContract, OnlineMoviesHaveTheirShape)
{
    // Rows: the game moves row 0 down 14 units per row and writes the texts
    // of children 0 and 1 (and 2 in the full screen's tables) directly.
    for (const char *name : {"TNet_Tiny_Row", "TNet_Tiny_Row_ME", "TNet_Max_Row", "TNet_Max_Row_ME", "TNet_Best_Row",
                             "TNet_Best_Row_ME"}) {
        Movie *row = top(name);
        ASSERT_NE(row, nullptr) << name;
        ASSERT_EQ(row->type, MOVIE_PARALLEL) << name;
        EXPECT_TRUE(row->flags & MOVIE_ABSOLUTE) << name;
        const zeb_array *children = movie_children(row);
        // Both kinds need a third child: the full screen's third text, or the compact row's slot
        // holder.
        ASSERT_GE(children->count, 3u) << name;
        const bool compact = std::strncmp(name, "TNet_Tiny", 9) == 0;
        // Compact rows need texts only in children 0 and 1; full-screen rows in 0, 1 and 2.
        for (uint32_t i = 0; i < (compact ? 2u : 3u); i++)
            EXPECT_EQ(static_cast<Movie *>(array_get(children, i))->type, MOVIE_DISPLAY_TEXT) << name << " child " << i;
        // Full-screen rows have no cargo to check, so their checks end here.
        if (!compact) continue;
        // The score and word are parked in the third child's cargo.
        Movie *slots = static_cast<Movie *>(array_get(children, 2));
        ASSERT_EQ(slots->type, MOVIE_PARALLEL) << name;
        // The slot holder must carry cargo, and the cargo must hold entries under both names the
        // game parks into.
        Movie *cargo = movie_cargo(slots);
        ASSERT_NE(cargo, nullptr) << name << " has no cargo";
        EXPECT_NE(cargo_find(cargo, ".btr_S"), nullptr) << name;
        EXPECT_NE(cargo_find(cargo, ".btr_W"), nullptr) << name;
    }
    for (const char *name : {".btr_S", ".btr_W"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->type, MOVIE_DISPLAY_TEXT) << name;
        // Only rect.x is checked: it must be above zero.
        EXPECT_GT(m->display_text.rect.x, 0.0f) << name;
    }
    // The dialogs hold the editable texts the game types into, found by name.
    const struct {
        const char *dialog, *text;
    } entries[] = {{"TNet_Name_Dlg", "%tn_username"}, {"TNet_Loc_Dlg", "%tn_location"}};
    for (const auto &e : entries) {
        // Each editable text must exist at top level with a cursor and also be reachable inside
        // its dialog, where the game finds it by name.
        Movie *text = top(e.text);
        ASSERT_NE(text, nullptr) << e.text;
        ASSERT_EQ(text->type, MOVIE_DISPLAY_TEXT) << e.text;
        EXPECT_TRUE(text->display_text.editable) << e.text;
        EXPECT_NE(text->display_text.cursor, nullptr) << e.text;
        Movie *dialog = top(e.dialog);
        ASSERT_NE(dialog, nullptr) << e.dialog;
        EXPECT_NE(movie_find(dialog, e.text), nullptr) << e.dialog << " shows " << e.text;
    }
    ASSERT_NE(top("TNet_Icon"), nullptr);
    EXPECT_EQ(top("TNet_Icon")->type, MOVIE_MOUSE_ACTION);
    // Screens and dialogs stay until the game closes them.
    for (const char *name : {"TNet_Tiny", "TNet_Max", "TNet_Name_Dlg", "TNet_Loc_Dlg", "TNet_Conn_Dlg",
                             "TNet_Success_Dlg", "TNet_Fail_Dlg"}) {
        Movie *m = top(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(m->flags & MOVIE_ABSOLUTE) << name;
        // Each screen and dialog must never end by itself, so it stays until the game closes it.
        EXPECT_TRUE(movie_is_endless(m)) << name << " ends by itself";
    }
    // Every top movie of the online data is preloaded with the game's screens.
    Movie *media = top("Game-Online-Media");
    ASSERT_NE(media, nullptr);
    Movie *preload = top("%Preload-After-Splash");
    ASSERT_NE(preload, nullptr);
    // The online media movie must itself be reached from the preload list, and each name below
    // must be reached from the online media movie.
    EXPECT_NE(movie_find(preload, "Game-Online-Media"), nullptr);
    for (const char *name : {"TNet_Icon", "TNet_Tiny", "TNet_Tiny_Row", "TNet_Tiny_Row_ME", ".btr_S", ".btr_W",
                             "TNet_Max", "TNet_Max_Row", "TNet_Max_Row_ME", "TNet_Best_Row", "TNet_Best_Row_ME",
                             "TNet_Name_Dlg", "TNet_Loc_Dlg", "TNet_Conn_Dlg", "TNet_Success_Dlg", "TNet_Fail_Dlg",
                             "%tn_username", "%tn_location"})
        EXPECT_NE(movie_find(media, name), nullptr) << name << " is not preloaded";
}

// The daily castle's sign and page line: the game writes the texts it finds
// by name in them; they stay until the game takes them away, and the play
// screen's preload holds them. The title menu's button and the question
// report what the menu's commands answer.
TEST_F(DataContract, DailyMoviesHaveTheirShape)
{
    const struct {
        const char *movie, *text;
    } entries[] = {{"Daily-Sign", "%Daily-Sign-Title"},
                   {"Daily-Sign-Practice", "%Daily-Sign-Practice-Title"},
                   {"Daily-Game-Page", "%Daily-Game-Page-Address"}};
    Movie *media = top("Game-Daily-Media");
    ASSERT_NE(media, nullptr);
    EXPECT_NE(movie_find(top("%Preload-After-Splash"), "Game-Daily-Media"), nullptr);
    for (const auto &e : entries) {
        Movie *m = top(e.movie);
        ASSERT_NE(m, nullptr) << e.movie;
        EXPECT_TRUE(m->flags & MOVIE_ABSOLUTE) << e.movie;
        // The daily signs and the page line must be endless, so they stay until the game removes
        // them.
        EXPECT_TRUE(movie_is_endless(m)) << e.movie << " ends by itself";
        Movie *t = movie_find(m, e.text);
        ASSERT_NE(t, nullptr) << e.movie << " shows " << e.text;
        EXPECT_EQ(t->type, MOVIE_DISPLAY_TEXT) << e.text;
        EXPECT_NE(movie_find(media, e.movie), nullptr) << e.movie << " is not preloaded";
    }
    // The title menu must report the command that opens the daily castle.
    EXPECT_TRUE(reports(top("VELLSPLASHNEW"), "daily/vellsplash"));
    Movie *question = top("Daily-Replace-Saved");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(movie_is_endless(question));
    // The replace-saved question must report both answers.
    for (const char *cmd : {"daily-replace", "daily-back"}) EXPECT_TRUE(reports(question, cmd)) << cmd;
}

// The game parks a score and a word in a compact row's cargo before starting
// it; the row's slots must show exactly those instances.
TEST_F(DataContract, CompactRowShowsTheParkedScoreAndWord)
{
    for (const char *name : {"TNet_Tiny_Row", "TNet_Tiny_Row_ME"}) {
        ASSERT_NE(top(name), nullptr) << name;
        // Works on fresh instances rather than the loaded movies, parking the score and word as
        // the game does before starting the row.
        Movie *row = movie_instantiate(top(name));
        // Child 2 is the slot holder, as OnlineMoviesHaveTheirShape requires of compact rows.
        Movie *slots = static_cast<Movie *>(array_get(movie_children(row), 2));
        ASSERT_NE(slots, nullptr) << name;
        Movie *score = movie_instantiate(top(".btr_S"));
        Movie *word = movie_instantiate(top(".btr_W"));
        cargo_set(slots, ".btr_S", score);
        cargo_set(slots, ".btr_W", word);
        // Only the frame time is set; every other field of the frame state starts zeroed.
        zeb_frame_state fs = {};
        fs.time = 100;
        movie_start(row, &fs);
        std::set<Movie *> shown;
        // Only direct children of the slot holder are examined: each box holding a reference adds
        // that reference's target to the set of shown movies.
        for (uint32_t i = 0; i < movie_children(slots)->count; i++) {
            Movie *c = static_cast<Movie *>(array_get(movie_children(slots), i));
            if (c->type == MOVIE_BOX && c->box.child && c->box.child->type == MOVIE_REF)
                shown.insert(c->box.child->ref.target);
        }
        // The targets must be the very instances parked above, not merely movies with the same
        // names.
        EXPECT_TRUE(shown.count(score)) << name << " does not show the parked score";
        EXPECT_TRUE(shown.count(word)) << name << " does not show the parked word";
        // The row is stopped before it is freed.
        movie_stop(row);
        movie_free(row);
    }
}

}  // namespace
