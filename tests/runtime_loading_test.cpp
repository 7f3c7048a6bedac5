// Movie loading at start-up and the main preload, over a real archive of
// movie files parsed by the movie language.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_names.h"
#include "test_wad.h"
#include "zeb_wad.h"

namespace {

using files_t = WadFiles;

// Sets up one loading scenario. The given files are written as an archive to a fresh temporary
// file and opened as the global zeb_archive. A movie name table is built from the known names and
// installed globally, and loading goes through movie_load_wad_file. The destructor undoes each
// global in turn and deletes the file.
struct loading_session : harness_session {
    // Writable template: mkstemp replaces the trailing X characters in place, and the destructor
    // removes the file by the filled-in name.
    char path[64] = "/tmp/zeb-loading-XXXXXX";
    movie_name_table *table = nullptr;
    loading_session(const files_t &files, std::vector<const char *> known)
    {
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        std::string bytes = test_wad_bytes(files);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        zeb_archive = wad_open(path);
        zeb_array names = {0, 0, 16, nullptr};
        for (const char *n : known) array_push(&names, str_dup(n));
        table = movie_names_build(&names);
        // The duplicated name strings are released as soon as the table has been built from them.
        array_free_items(&names);
        movie_names = table;
        zeb_movie_file_loader = movie_load_wad_file;
        load_problems_clear();
    }
    ~loading_session()
    {
        for (uint32_t i = 0; i < movie_list.count; i++) movie_tree_free(static_cast<Movie *>(array_get(&movie_list, i)));
        array_free_storage(&movie_list);
        // The global is cleared before the table is freed, so it never points at freed memory.
        movie_names = nullptr;
        movie_names_free(table);
        zeb_movie_file_loader = nullptr;
        load_problems_clear();
        // Only an archive that is still open is closed and freed.
        if (zeb_archive) {
            wad_close(zeb_archive);
            wad_free(zeb_archive);
            zeb_archive = nullptr;
        }
        std::remove(path);
    }
};

// Runs fn; returns the start of the fatal report, or "" when there was none.
std::string fatal_of(const std::function<void()> &fn)
{
    testing::internal::CaptureStderr();
    harness_exit_status s = harness_catch_exit(fn);
    std::string err = testing::internal::GetCapturedStderr();
    // A run that did not end reports nothing, even if it wrote to stderr. Otherwise the text is
    // cut before " (in function", so "Error: x (in function f)" becomes "Error: x", and a report
    // without that marker is returned whole.
    if (!s.ended) return "";
    return err.substr(0, err.find(" (in function"));
}

const char *const preload_before = "delay %Preload-Before-Splash { -dur 1 }\n";
const char *const preload_after = "delay %Preload-After-Splash { -dur 1 }\n";

TEST(RuntimeLoading, LoadMoviesAndMainPreload)
{
    struct {
        const char *name;
        files_t files;
        std::string load_fatal, preload_fatal;
    } cases[] = {
        {"both preload movies", {{"mvs/a.vud", preload_before}, {"mvs/b.vud", preload_after}}, "", ""},
        {"only movie files count", {{"mvs/a.vud", preload_before}, {"mvs/b.txt", preload_after}}, "",
         "Error: preload movie \"%Preload-After-Splash\" not found."},
        {"no splash preload", {{"mvs/b.vud", preload_after}}, "Error: splash movie \"%Preload-Before-Splash\" not found.",
         ""},
        {"unresolved reference", {{"mvs/a.vud", std::string(preload_before) + "sequence s { $Nowhere }"}},
         "Error: could not resolve references", ""},
        {"parse error found by the sanity check",
         {{"mvs/a.vud", preload_before}, {"mvs/b.vud", preload_after}, {"mvs/c.vud", "box { -nonsense 1 }"}}, "",
         "Error: Failed sanity check"},
    };
    for (const auto &c : cases) {
        loading_session s(c.files, {"%Preload-Before-Splash", "%Preload-After-Splash"});
        EXPECT_EQ(fatal_of([] { game_methods->load_movies(); }), c.load_fatal) << c.name;
        // Preloading is only tried after a clean load. In "only movie files count" the .txt file
        // does not count, so loading succeeds but the after-splash preload movie is missing.
        if (!c.load_fatal.empty()) continue;
        EXPECT_EQ(fatal_of([] { game_methods->preload_main(); }), c.preload_fatal) << c.name;
    }
}

TEST(RuntimeLoading, EarlierFileWinsASharedName)
{
    struct {
        const char *name;
        std::vector<const char *> known;
    } cases[] = {
        {"name in the table", {"%Preload-Before-Splash", "%Shared"}},
        {"name searched for", {"%Preload-Before-Splash"}},
    };
    // Both files define %Shared, with durations 10 and 20, and all three movies are kept. The
    // lookup must return the one from the earlier file, whether or not the name was in the table.
    for (const auto &c : cases) {
        loading_session s({{"mvs/1.vud", std::string(preload_before) + "delay %Shared { -dur 10 }"},
                           {"mvs/2.vud", "delay %Shared { -dur 20 }"}},
                          c.known);
        EXPECT_EQ(fatal_of([] { game_methods->load_movies(); }), "") << c.name;
        ASSERT_EQ(movie_list.count, 3u) << c.name;
        Movie *m = game_methods->find_movie("%Shared");
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->duration, 10u) << c.name;
    }
}

}  // namespace
