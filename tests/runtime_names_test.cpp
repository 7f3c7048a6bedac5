// The fast lookup table of movie names, binding and find_movie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_harness.h"
#include "zeb_movie.h"
#include "zeb_movie_names.h"

namespace {

// Runs movie_names_scan over the whole text into an empty array and copies each found name out as
// a std::string, in the order the scan stored them; the array's items are then released with
// array_free_items, so only the copies remain.
std::vector<std::string> scan(const std::string &text)
{
    zeb_array names = {0, 0, 16, nullptr};
    movie_names_scan(text.data(), text.size(), &names);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < names.count; i++) got.push_back(static_cast<const char *>(array_get(&names, i)));
    array_free_items(&names);
    return got;
}

using names_t = std::vector<std::string>;

// The rows show what counts as a definition: the name right after a movie keyword, nested ones
// included and in text order. Names inside comments or quoted strings, $ references, keywords with
// no name, and words that only start like a keyword (boxes, box.x) give nothing.
TEST(RuntimeNames, ScanFindsTheNamesFilesDefine)
{
    struct {
        const char *text;
        names_t want;
    } cases[] = {
        {"", {}},
        {"sequence %Example { -loop forever delay { -dur 1.5s } $Example-Child }", {"%Example"}},
        {"box .a{ display b { -f x.png } }", {".a", "b"}},
        {"/** doc box x */ box y { } // fill-rect z\n", {"y"}},
        {"report r { -cmd \"box q\" } tween-linear t2{}", {"r", "t2"}},
        {"parallel { box $Ref } sound s-1 { } display-text dt { glyph-set gs { } }", {"s-1", "dt", "gs"}},
        {"boxes x { } box.x y { }", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

// Builds a table from a list of str_dup copies of the names. The list and its strings are freed as
// soon as movie_names_build returns, so only the table outlives the constructor, and the
// destructor releases it with movie_names_free.
struct built_table {
    movie_name_table *t;
    explicit built_table(const names_t &names)
    {
        zeb_array list = {0, 0, 16, nullptr};
        for (const std::string &n : names) array_push(&list, str_dup(n.c_str()));
        t = movie_names_build(&list);
        array_free_items(&list);
    }
    ~built_table() { movie_names_free(t); }
};

// Sizes run from an empty table to 3000 names. Each name must get a non-negative slot that no
// other name got; used is sized from slot_count and records the slots already handed out.
TEST(RuntimeNames, EveryNameHasItsOwnSlot)
{
    for (int n : {0, 1, 2, 7, 300, 3000}) {
        names_t names;
        for (int i = 0; i < n; i++) names.push_back("%Movie-" + std::to_string(i));
        if (n) names.push_back(names[0]);  // duplicates are one name
        built_table b(names);
        std::vector<bool> used(b.t->slot_count);
        for (int i = 0; i < n; i++) {
            int32_t slot = movie_names_index(b.t, names[size_t(i)].c_str());
            ASSERT_GE(slot, 0) << names[size_t(i)];
            EXPECT_FALSE(used[size_t(slot)]);
            used[size_t(slot)] = true;
        }
        // Near misses must miss: an unknown suffix, the empty string, a different letter case and
        // an extra leading zero in the number.
        for (const char *other : {"%Movie-x", "", "%movie-0", "%Movie-00"})
            EXPECT_EQ(movie_names_index(b.t, other), -1) << other;
        EXPECT_EQ(movie_names_index(b.t, nullptr), -1);
    }
    EXPECT_EQ(movie_names_index(nullptr, "x"), -1);
}

// movie_names_source renders the table as C source under the given variable name. Names holding a
// quote or a backslash must come out escaped inside their string literals. The returned text is
// copied before zeb_free releases it.
TEST(RuntimeNames, SourceHoldsTheTable)
{
    built_table b({"%A", "q\"uote", "back\\slash"});
    char *src = movie_names_source(b.t, "test_names");
    std::string s = src;
    zeb_free(src);
    EXPECT_NE(s.find("const movie_name_table test_names = {"), std::string::npos);
    EXPECT_NE(s.find("\"q\\\"uote\""), std::string::npos);
    EXPECT_NE(s.find("\"back\\\\slash\""), std::string::npos);
}

// ---------------------------------------------------------------------------
// Binding and lookups over real movie records

Movie *named(MovieType type, const char *name)
{
    // A fresh movie of the given type. With a null name, the name is left as movie_new set it,
    // which gives unnamed parents.
    Movie *m = movie_new(type);
    if (name) m->name = str_dup(name);
    return m;
}

Movie *with_children(Movie *m, std::initializer_list<Movie *> children)
{
    for (Movie *c : children) array_push(movie_children(m), c);
    return m;
}

// Installs the test table as the global movie_names and starts from an empty movie_list. The
// destructor frees every movie still in the list and clears movie_names before the table member is
// destroyed, so the global never points at a freed table.
struct names_session : harness_session {
    built_table table{{"%Splash", "%Known-Unbound", "dup", "inner"}};
    names_session()
    {
        movie_names = table.t;
        array_clear(&movie_list);
    }
    ~names_session()
    {
        for (uint32_t i = 0; i < movie_list.count; i++) movie_free(static_cast<Movie *>(array_get(&movie_list, i)));
        array_free_storage(&movie_list);
        movie_names = nullptr;
    }
    Movie *add(Movie *m)
    {
        array_push(&movie_list, m);
        return m;
    }
};

TEST(RuntimeNames, BindingWalkLastVisitedWins)
{
    names_session s;
    Movie *first = s.add(named(MOVIE_DELAY, "dup"));
    Movie *inner_parent = named(MOVIE_PARALLEL, "inner");
    Movie *inner_child = named(MOVIE_DELAY, "inner");
    Movie *ref = named(MOVIE_REF, "dup");
    Movie *second = named(MOVIE_DELAY, "dup");
    s.add(with_children(named(MOVIE_SEQUENCE, nullptr), {inner_parent, ref}));
    // The child is attached after inner_parent already sits in the sequence; only the tree as it
    // stands when movie_names_bind runs matters.
    with_children(inner_parent, {inner_child});
    s.add(second);
    movie_names_bind(s.table.t, &movie_list);
    // Top-level movies: the earlier in the list is visited last.
    EXPECT_EQ(game_methods->find_movie("dup"), first);
    // Inside a tree: children come after their parent; references never bind.
    EXPECT_EQ(game_methods->find_movie("inner"), inner_child);
}

TEST(RuntimeNames, FindMovieUsesTheTableThenSearches)
{
    names_session s;
    Movie *splash = s.add(named(MOVIE_DELAY, "%Splash"));
    movie_names_bind(s.table.t, &movie_list);
    // Added after binding: a known name is answered from the table alone,
    // an unknown one is searched for.
    s.add(named(MOVIE_DELAY, "%Known-Unbound"));
    Movie *extra = s.add(named(MOVIE_DELAY, "%Not-In-Table"));
    struct {
        const char *name;
        Movie *want;
    } cases[] = {
        {"%Splash", splash},
        {"%Known-Unbound", nullptr},
        {"%Not-In-Table", extra},
        {"%Nowhere", nullptr},
        {nullptr, nullptr},
    };
    for (const auto &c : cases) EXPECT_EQ(game_methods->find_movie(c.name), c.want) << (c.name ? c.name : "null");
    // Rebinding forgets bindings to movies no longer in the list.
    movie_list.count = 0;
    movie_names_bind(s.table.t, &movie_list);
    EXPECT_EQ(game_methods->find_movie("%Splash"), nullptr);
    // Restores the three entries so the session's destructor still frees every movie added in this
    // test.
    movie_list.count = 3;
}

// Each row runs in a fresh session. require_movie either returns the bound movie, or writes the
// error and ends the program abnormally, which harness_catch_exit intercepts; a null name is
// printed as (null).
TEST(RuntimeNames, RequireMovie)
{
    struct {
        const char *name;
        bool fatal;
        const char *message;
    } cases[] = {
        {"%Splash", false, ""},
        {"%Nowhere", true, "Error: Failed to find movie \"%Nowhere\"."},
        {nullptr, true, "Error: Failed to find movie \"(null)\"."},
    };
    for (const auto &c : cases) {
        names_session s;
        Movie *splash = s.add(named(MOVIE_DELAY, "%Splash"));
        movie_names_bind(s.table.t, &movie_list);
        Movie *got = nullptr;
        testing::internal::CaptureStderr();
        harness_exit_status st = harness_catch_exit([&] { got = require_movie(c.name); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(st.ended && st.abnormal, c.fatal) << err;
        // rfind from position 0 tests that stderr starts with the message and allows anything
        // after it.
        if (c.fatal) EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        else EXPECT_EQ(got, splash);
    }
}

}  // namespace
