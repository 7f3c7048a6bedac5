// Movie names and lookups: traversal order, the find family, reference
// resolution with its load problem, and the media load walks.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeb_movie.h"

namespace {

// Allocates a movie through movie_new and duplicates the name into it only when one is given, so
// unnamed movies keep whatever name movie_new set.
Movie *mk(MovieType type, const char *name = nullptr)
{
    Movie *m = movie_new(type);
    if (name) m->name = str_dup(name);
    return m;
}

// Appends the children in order to the parent's child array. The searches below visit them in this
// order.
Movie *with(Movie *parent, std::initializer_list<Movie *> children)
{
    for (Movie *c : children) array_push(movie_children(parent), c);
    return parent;
}

// Builds a reference named name. target may be null, which leaves it unresolved, as the resolve
// and load-failure tests need.
Movie *ref(const char *name, Movie *target = nullptr)
{
    Movie *r = mk(MOVIE_REF, name);
    r->ref.target = target;
    return r;
}

// Joins the list's names with spaces, marks references with $ and shows unnamed movies as "-". So
// [root, reference T] reads "root $T".
std::string names(const zeb_array *list)
{
    std::string s;
    for (uint32_t i = 0; i < list->count; i++) {
        const Movie *m = static_cast<const Movie *>(array_get(list, i));
        if (!s.empty()) s += ' ';
        s += m->type == MOVIE_REF ? "$" : "";
        s += m->name ? m->name : "-";
    }
    return s;
}

// A tree touching every kind of slot:
//   seq "root" { "a"  text "txt" { chars "ch"; set "set" { glyph 'x' "gx" }; cursor "cur" }
//                box "bx" { "inbox" }  $"T"  cargo { $"cg" } }
// and a separate tree "T" { "deep" } that the reference stands for.
struct Fixture {
    // Keeps each node so tests can compare identities with pointers. root and target are separate
    // trees.
    Movie *root, *target, *a, *text, *set, *gx, *cursor, *ch, *box, *inbox, *r, *deep;

    // target is built first so r can point at it. The cargo reference cg points at "incargo", a
    // delay that belongs to neither tree.
    Fixture()
    {
        deep = mk(MOVIE_DELAY, "deep");
        target = with(mk(MOVIE_PARALLEL, "T"), {deep});
        a = mk(MOVIE_DELAY, "a");
        text = mk(MOVIE_DISPLAY_TEXT, "txt");
        set = mk(MOVIE_GLYPH_SET, "set");
        gx = mk(MOVIE_DISPLAY, "gx");
        movie_glyph_slots(set)['x'] = gx;
        text->display_text.glyph_set = set;
        cursor = mk(MOVIE_FILL_RECT, "cur");
        text->display_text.cursor = cursor;
        ch = mk(MOVIE_DISPLAY, "ch");
        array_push(&text->display_text.chars, ch);
        box = mk(MOVIE_BOX, "bx");
        inbox = mk(MOVIE_DELAY, "inbox");
        box->box.child = inbox;
        r = ref("T", target);
        root = with(mk(MOVIE_SEQUENCE, "root"), {a, text, box, r});
        root->sequence.cargo = with(mk(MOVIE_CARGO), {});
        array_push(&root->sequence.cargo->cargo.children, ref("cg", mk(MOVIE_DELAY, "incargo")));
    }
    // cg's target belongs to no tree, so it is freed before root; target is freed last. These
    // tests always free a reference's target on its own, apart from the tree holding the
    // reference.
    ~Fixture()
    {
        Movie *cg = static_cast<Movie *>(array_get(&root->sequence.cargo->cargo.children, 0));
        movie_free(cg->ref.target);
        movie_free(root);
        movie_free(target);
    }
};

}  // namespace

TEST(MovieFind, FlattenVisitsInTraversalOrder)
{
    Fixture f;
    zeb_array list;
    array_init(&list);
    // movie_flatten only appends pointers into the list, so afterwards just the list storage is
    // freed and the fixture still frees the movies.
    movie_flatten(f.root, &list);
    // Children (the chars of a text), then glyph set with its glyphs, then the
    // cursor, then a box's child; references are listed but not followed and
    // cargo is never visited.
    EXPECT_EQ(names(&list), "root a txt ch set gx cur bx inbox $T");
    array_free_storage(&list);
}

TEST(MovieFind, FindByName)
{
    Fixture f;
    // A non-reference movie named like the reference comes later in the tree.
    Movie *dup_a = mk(MOVIE_DELAY, "a");
    array_push(&f.target->parallel.children, dup_a);
    // "T" and "deep" are reached through reference r. "a" gives f.a, not dup_a, which lies later
    // under T. "incargo" and "cg" are never reached, and "A" does not match "a".
    struct Case {
        const char *name;
        Movie *expected;
    } cases[] = {
        {"root", f.root},  {"a", f.a},        {"ch", f.ch},       {"gx", f.gx},
        {"cur", f.cursor}, {"inbox", f.inbox}, {"T", f.target},    {"deep", f.deep},
        {"incargo", nullptr}, {"cg", nullptr}, {"nothing", nullptr}, {"A", nullptr},
    };
    for (const Case &c : cases) EXPECT_EQ(movie_find(f.root, c.name), c.expected) << c.name;
    // A null name and a null root both give null.
    EXPECT_EQ(movie_find(f.root, nullptr), nullptr);
    EXPECT_EQ(movie_find(nullptr, "a"), nullptr);
}

TEST(MovieFind, FindSkipsReferencesWhenComparing)
{
    // The unresolved reference named x comes first but is passed over, so the search goes on to
    // the delay named x.
    Movie *later = mk(MOVIE_DELAY, "x");
    Movie *root = with(mk(MOVIE_PARALLEL), {ref("x"), later});
    EXPECT_EQ(movie_find(root, "x"), later);
    movie_free(root);
}

// The first movie of each type in the same order: f.a is the first delay, ch the first display
// (ahead of gx), and f.target is reached through r. MOVIE_REF and MOVIE_CARGO give null even
// though both occur in the tree.
TEST(MovieFind, FindType)
{
    Fixture f;
    struct Case {
        MovieType type;
        Movie *expected;
    } cases[] = {
        {MOVIE_SEQUENCE, f.root}, {MOVIE_DELAY, f.a},       {MOVIE_DISPLAY, f.ch},
        {MOVIE_GLYPH_SET, f.set}, {MOVIE_FILL_RECT, f.cursor}, {MOVIE_PARALLEL, f.target},
        {MOVIE_REF, nullptr},     {MOVIE_CARGO, nullptr},   {MOVIE_SOUND, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(movie_find_type(f.root, c.type), c.expected) << movie_type_keyword(c.type);

    // The list versions search the entries in list order, so inbox wins for MOVIE_DELAY while "a"
    // is still found inside root.
    zeb_array list;
    array_init(&list);
    array_push(&list, f.inbox);
    array_push(&list, f.root);
    EXPECT_EQ(movie_list_find_type(&list, MOVIE_SEQUENCE), f.root);
    EXPECT_EQ(movie_list_find_type(&list, MOVIE_DELAY), f.inbox);
    EXPECT_EQ(movie_list_find(&list, "a"), f.a);
    EXPECT_EQ(movie_list_find(&list, "inbox"), f.inbox);
    EXPECT_EQ(movie_list_find(&list, "zzz"), nullptr);
    array_free_storage(&list);
}

// movie_find_slot returns the address of the pointer holding the match, so a caller can overwrite
// it in place. For the root that is the start variable itself, and for T it is r's target field.
TEST(MovieFind, FindSlotGivesTheHoldingPointer)
{
    Fixture f;
    Movie *start = f.root;
    struct Case {
        const char *name;
        Movie **expected;
    } cases[] = {
        {"root", &start},
        {"a", static_cast<Movie **>(f.root->sequence.children.items)},
        {"ch", static_cast<Movie **>(f.text->display_text.chars.items)},
        {"set", &f.text->display_text.glyph_set},
        {"gx", static_cast<Movie **>(f.set->glyph_set.glyphs.items) + 'x'},
        {"cur", &f.text->display_text.cursor},
        {"inbox", &f.box->box.child},
        {"T", &f.r->ref.target},
        {"missing", nullptr},
    };
    for (const Case &c : cases) EXPECT_EQ(movie_find_slot(&start, c.name), c.expected) << c.name;
}

TEST(MovieFind, ListReplaceAndRemove)
{
    Fixture f;
    zeb_array list;
    array_init(&list);
    Movie *top = mk(MOVIE_DELAY, "top");
    array_push(&list, top);
    array_push(&list, f.root);

    Movie *fresh = mk(MOVIE_DELAY, "fresh");
    // movie_list_replace writes fresh into the holding slot and returns the old movie, which the
    // test then frees itself.
    EXPECT_EQ(movie_list_replace(&list, "inbox", fresh), f.inbox);
    EXPECT_EQ(f.box->box.child, fresh);
    EXPECT_EQ(movie_list_replace(&list, "nope", fresh), nullptr);
    movie_free(f.inbox);

    // Removing a missing name changes and frees nothing.
    movie_list_remove(&list, "nope");
    EXPECT_EQ(list.count, 2u);

    // Removing frees what was there and leaves an empty slot.
    movie_list_remove(&list, "top");
    EXPECT_EQ(array_get(&list, 0), nullptr);
    // Removing a nested movie clears the field that held it, here the text's cursor, so later
    // searches no longer find it.
    movie_list_remove(&list, "cur");
    EXPECT_EQ(f.text->display_text.cursor, nullptr);
    EXPECT_EQ(movie_find(f.root, "cur"), nullptr);
    array_free_storage(&list);
}

TEST(MovieFind, CargoEntries)
{
    // cargo_find gives busy, the first entry named s. cargo_find_free passes over busy, which has
    // a target, and takes free_entry, which has none. Names compare case-sensitively.
    Movie *cargo = mk(MOVIE_CARGO);
    Movie *held = mk(MOVIE_DELAY);
    Movie *busy = ref("s", held);
    Movie *free_entry = ref("s");
    for (Movie *e : {ref("t"), busy, free_entry}) array_push(&cargo->cargo.children, e);
    EXPECT_EQ(cargo_find(cargo, "s"), busy);
    EXPECT_EQ(cargo_find_free(cargo, "s"), free_entry);
    EXPECT_EQ(cargo_find(cargo, "S"), nullptr);
    EXPECT_EQ(cargo_find_free(cargo, "none"), nullptr);
    EXPECT_EQ(cargo_find(nullptr, "s"), nullptr);
    // busy stops pointing at held before the cargo is freed, and held is then freed on its own.
    busy->ref.target = nullptr;
    movie_free(cargo);
    movie_free(held);
}

TEST(MovieFind, DeepTreesAndCircularReferences)
{
    // A very deep chain of boxes: the searches keep their stacks on the heap.
    const int depth = 100000;
    // 100001 nested boxes with a named delay at the bottom, deep enough to exhaust a call stack if
    // the walks recursed.
    Movie *root = mk(MOVIE_BOX, "top");
    Movie *at = root;
    for (int i = 0; i < depth; i++) {
        at->box.child = mk(MOVIE_BOX);
        at = at->box.child;
    }
    at->box.child = mk(MOVIE_DELAY, "bottom");
    EXPECT_EQ(movie_find(root, "bottom"), at->box.child);
    EXPECT_EQ(movie_find_type(root, MOVIE_DELAY), at->box.child);
    EXPECT_EQ(movie_load_resources(root, nullptr), 1);
    movie_unload_resources(root);
    // Take the chain apart without recursing.
    for (Movie *m = root; m;) {
        // Each box's child is read and cleared before the box is freed, so movie_free never sees a
        // chain below it.
        Movie *next = m->type == MOVIE_BOX ? m->box.child : nullptr;
        if (m->type == MOVIE_BOX) m->box.child = nullptr;
        movie_free(m);
        m = next;
    }

    // A movie that refers to itself: every walk ends.
    Movie *loop = with(mk(MOVIE_PARALLEL, "L"), {});
    array_push(&loop->parallel.children, ref("L", loop));
    EXPECT_EQ(movie_find(loop, "absent"), nullptr);
    EXPECT_EQ(movie_find_type(loop, MOVIE_SOUND), nullptr);
    EXPECT_EQ(movie_load_resources(loop, nullptr), 1);
    movie_unload_resources(loop);
    // A reference that targets itself makes the load walk return 0, unlike the looped parallel,
    // which returns 1. Its target is cleared before freeing.
    Movie *self_ref = ref("S");
    self_ref->ref.target = self_ref;
    EXPECT_EQ(movie_load_resources(self_ref, nullptr), 0);
    movie_unload_resources(self_ref);
    self_ref->ref.target = nullptr;
    movie_free(self_ref);
    movie_free(loop);
}

// ---------------------------------------------------------------------------
// Reference resolution

namespace {

// Each test starts with an empty list and no load problems. TearDown frees every movie added
// through top, so movies reached only by a reference are freed by the test itself.
struct ResolveFixture : testing::Test {
    zeb_array list;
    void SetUp() override
    {
        array_init(&list);
        load_problems_clear();
    }
    void TearDown() override
    {
        movie_list_free(&list);
        array_free_storage(&list);
        load_problems_clear();
    }
    Movie *top(Movie *m)
    {
        array_push(&list, m);
        return m;
    }
};

// arg must point to the name/movie vector. The first pair whose name equals name wins, and null
// comes back when none does.
Movie *resolve_from_table(const char *name, void *arg)
{
    auto *table = static_cast<std::vector<std::pair<std::string, Movie *>> *>(arg);
    for (auto &[n, m] : *table)
        if (n == name) return m;
    return nullptr;
}

}  // namespace

// r lies in the first tree. The definition taken is inner_a inside the second tree, ahead of the
// top-level %A in the third.
TEST_F(ResolveFixture, FirstDefinitionInListOrderWins)
{
    Movie *r = ref("%A");
    top(with(mk(MOVIE_PARALLEL, "user"), {r}));
    Movie *inner_a = mk(MOVIE_DELAY, "%A");
    top(with(mk(MOVIE_PARALLEL, "first"), {inner_a}));
    top(mk(MOVIE_DELAY, "%A"));
    EXPECT_EQ(movie_resolve_refs(&list, nullptr, nullptr), 1);
    EXPECT_EQ(r->ref.target, inner_a);
    EXPECT_EQ(load_problem_count(), 0u);
}

TEST_F(ResolveFixture, SearchFollowsReferencesResolvedSoFar)
{
    // The first top-level tree reaches a definition through a reference
    // resolved earlier in the pass, before its own later child of that name.
    Movie *b_inner = mk(MOVIE_DELAY, "%A");
    Movie *direct = mk(MOVIE_DELAY, "%A");
    Movie *to_b = ref("%B");
    top(with(mk(MOVIE_PARALLEL), {to_b, direct}));
    Movie *user = ref("%A");
    top(with(mk(MOVIE_PARALLEL, "%B"), {b_inner}));
    top(with(mk(MOVIE_PARALLEL), {user}));
    // to_b is resolved to the %B tree. The search for user's %A starts at the first tree and
    // reaches b_inner through to_b before getting to direct. The list searches afterwards take the
    // same route.
    EXPECT_EQ(movie_resolve_refs(&list, nullptr, nullptr), 1);
    EXPECT_EQ(to_b->ref.target, array_get(&list, 1));
    EXPECT_EQ(user->ref.target, b_inner);
    EXPECT_EQ(movie_list_find(&list, "%A"), b_inner);
    EXPECT_EQ(movie_list_find_type(&list, MOVIE_DELAY), b_inner);
}

// The resolver's answer, other, is used even though an earlier top-level %A exists.
TEST_F(ResolveFixture, ResolverAnswerWins)
{
    Movie *r = ref("%A");
    top(with(mk(MOVIE_PARALLEL), {r}));
    top(mk(MOVIE_DELAY, "%A"));
    Movie *other = top(mk(MOVIE_DELAY, "%A"));
    std::vector<std::pair<std::string, Movie *>> table = {{"%A", other}};
    EXPECT_EQ(movie_resolve_refs(&list, resolve_from_table, &table), 1);
    EXPECT_EQ(r->ref.target, other);
}

TEST_F(ResolveFixture, UnresolvedStopsAtTheFirst)
{
    Movie *r1 = ref("%Gone");
    Movie *r2 = ref("%AlsoGone");
    Movie *r3 = ref("%Here");
    top(with(mk(MOVIE_SEQUENCE), {r1, r2}));
    top(with(mk(MOVIE_SEQUENCE, "%Here"), {r3}));
    EXPECT_EQ(movie_resolve_refs(&list, nullptr, nullptr), 0);
    ASSERT_EQ(load_problem_count(), 1u);
    const LoadProblem *p = load_problem_get(0);
    EXPECT_STREQ(p->message, "unresolved reference $%Gone");
    EXPECT_EQ(p->file, nullptr);
    EXPECT_EQ(p->line, 0);
    EXPECT_EQ(r2->ref.target, nullptr);
    EXPECT_EQ(r3->ref.target, nullptr);
}

TEST_F(ResolveFixture, ResolvedReferencesAreKeptAndCargoIsLeftAlone)
{
    // r already has a target, which resolving keeps. chain finds box c, and c's child reference
    // finds b. The cargo's "$missing" reference is not looked at, so it raises no problem.
    Movie *keep = mk(MOVIE_DELAY, "keep");
    Movie *r = ref("%B", keep);
    Movie *chain = ref("%C");
    Movie *g = top(with(mk(MOVIE_PARALLEL), {r, with(mk(MOVIE_FORK), {chain})}));
    g->parallel.cargo = mk(MOVIE_CARGO);
    array_push(&g->parallel.cargo->cargo.children, ref("$missing"));
    Movie *b = top(mk(MOVIE_DELAY, "%B"));
    Movie *c = top(with(mk(MOVIE_BOX, "%C"), {}));
    c->box.child = ref("%B");
    EXPECT_EQ(movie_resolve_refs(&list, nullptr, nullptr), 1);
    EXPECT_EQ(r->ref.target, keep);
    EXPECT_EQ(chain->ref.target, c);
    EXPECT_EQ(c->box.child->ref.target, b);
    // A second run changes nothing.
    EXPECT_EQ(movie_resolve_refs(&list, nullptr, nullptr), 1);
    EXPECT_EQ(chain->ref.target, c);
    EXPECT_EQ(load_problem_count(), 0u);
    // keep is not in the list, so r lets go of it before keep is freed here.
    r->ref.target = nullptr;
    movie_free(keep);
}

// ---------------------------------------------------------------------------
// Load walks

namespace {

// Each media hook call in order, as "kind:name" or "mus:file", with unload kinds prefixed by "-".
// failing names the displays whose load returns 0.
std::vector<std::string> media_log;
std::vector<std::string> failing;

std::string tag(const char *what, const Movie *m)
{
    return std::string(what) + ":" + (m->name ? m->name : "-");
}

// The call is logged before the failure check, so a failing display still appears as the walk's
// last entry.
int fake_load_display(Movie *m, zeb_wad *)
{
    media_log.push_back(tag("img", m));
    for (auto &f : failing)
        if (m->name && f == m->name) return 0;
    return 1;
}
void fake_unload_display(Movie *m) { media_log.push_back(tag("-img", m)); }
int fake_load_sound(Movie *m, zeb_wad *)
{
    media_log.push_back(tag("snd", m));
    return 1;
}
void fake_unload_sound(Movie *m) { media_log.push_back(tag("-snd", m)); }
// The music hooks get the file name rather than the movie, so the log shows the file.
int fake_load_music(const char *file, zeb_wad *)
{
    media_log.push_back(std::string("mus:") + file);
    return 1;
}
void fake_unload_music(const char *file) { media_log.push_back(std::string("-mus:") + file); }

// The media table is static because movie_set_media receives its address, which must stay valid
// after SetUp returns. TearDown passes null.
struct FakeMedia : testing::Test {
    void SetUp() override
    {
        static const MovieMedia media = {fake_load_display, fake_unload_display, fake_load_sound,
                                         fake_unload_sound, fake_load_music, fake_unload_music};
        movie_set_media(&media);
        media_log.clear();
        failing.clear();
    }
    void TearDown() override { movie_set_media(nullptr); }
    std::string log() const
    {
        std::string s;
        for (auto &e : media_log) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

// Makes a named display movie, whose load and unload are handled by the fake display hooks.
Movie *image(const char *name)
{
    Movie *m = mk(MOVIE_DISPLAY, name);
    // Marks the display as prepared so that unloading reaches the registry.
    m->display.surface = reinterpret_cast<SurfaceEntry *>(m);
    return m;
}

}  // namespace

TEST_F(FakeMedia, LoadFollowsReferencesAndOrder)
{
    Movie *shared = with(mk(MOVIE_PARALLEL, "shared"), {image("s1")});
    Movie *music = mk(MOVIE_MUSIC, "m");
    music->music.file = str_dup("song.ogg");
    Movie *silent = mk(MOVIE_MUSIC, "quiet");
    Movie *text = mk(MOVIE_DISPLAY_TEXT, "t");
    text->display_text.glyph_set = ref("gs", with(mk(MOVIE_PARALLEL), {image("glyphs")}));
    text->display_text.cursor = image("cursor");
    Movie *box = mk(MOVIE_BOX, "bx");
    box->box.child = image("boxed");
    // The expected log shows the order: s1 loaded through the shared reference, "quiet" skipped
    // because it has no file, then the glyph set, the cursor and the box's child. Unloading
    // follows the same order.
    Movie *root = with(mk(MOVIE_SEQUENCE, "root"),
                       {image("a"), ref("shared", shared), mk(MOVIE_SOUND, "beep"), music, silent, text, box});
    EXPECT_EQ(movie_load_resources(root, nullptr), 1);
    EXPECT_EQ(log(), "img:a img:s1 snd:beep mus:song.ogg img:glyphs img:cursor img:boxed");

    media_log.clear();
    movie_unload_resources(root);
    EXPECT_EQ(log(), "-img:a -img:s1 -snd:beep -mus:song.ogg -img:glyphs -img:cursor -img:boxed");

    // The glyph set's target and shared are separate trees, freed apart from root.
    movie_free(text->display_text.glyph_set->ref.target);
    movie_free(root);
    movie_free(shared);
}

TEST_F(FakeMedia, LoadFailures)
{
    struct Case {
        const char *fails;
        int result;
        const char *log;
    } cases[] = {
        {"", 1, "img:a img:b img:inbox img:c img:set img:cur"},
        // The first failure stops the walk.
        {"a", 0, "img:a"},
        {"b", 0, "img:a img:b"},
        // A box's child may fail: the box still succeeds, and the walk goes on.
        {"inbox", 1, "img:a img:b img:inbox img:c img:set img:cur"},
        // A text whose glyph set fails does not load its cursor.
        {"set", 0, "img:a img:b img:inbox img:c img:set"},
        {"cur", 0, "img:a img:b img:inbox img:c img:set img:cur"},
    };
    // Each case builds a fresh tree and marks at most one image as failing. The walk order is the
    // fork's two images, the box's child, c, then the text's glyph set and cursor.
    for (const Case &c : cases) {
        media_log.clear();
        failing = {c.fails};
        Movie *box = mk(MOVIE_BOX);
        box->box.child = with(mk(MOVIE_PARALLEL), {image("inbox")});
        Movie *text = mk(MOVIE_DISPLAY_TEXT);
        text->display_text.glyph_set = with(mk(MOVIE_PARALLEL), {image("set")});
        text->display_text.cursor = image("cur");
        Movie *root = with(mk(MOVIE_PARALLEL), {with(mk(MOVIE_FORK), {image("a"), image("b")}), box,
                                                image("c"), text});
        EXPECT_EQ(movie_load_resources(root, nullptr), c.result) << c.fails;
        EXPECT_EQ(log(), c.log) << c.fails;
        movie_free(root);
    }
    // A null root and a reference without a target both make the walk return 0.
    EXPECT_EQ(movie_load_resources(nullptr, nullptr), 0);
    Movie *dangling = ref("nowhere");
    EXPECT_EQ(movie_load_resources(dangling, nullptr), 0);
    movie_free(dangling);
}

TEST_F(FakeMedia, LoadAppliesBezierContinuity)
{
    Movie *bez = mk(MOVIE_TWEEN_BEZIER);
    BezierSegment segs[2] = {{{0, 0}, {1, 2}, {4, 4}}, {{9, 9}, {0, 0}, {1, 1}}};
    for (auto &s : segs) array_push_copy(&bez->tween_bezier.segments, &s, sizeof s);
    // The walk reaches bez only through reference b. After loading, the second segment's c1 reads
    // (3,2), which equals the first segment's (4,4) minus (1,2).
    Movie *root = ref("b", bez);
    EXPECT_EQ(movie_load_resources(root, nullptr), 1);
    const BezierSegment *second = array_item<BezierSegment>(&bez->tween_bezier.segments, 1);
    EXPECT_EQ(second->c1.x, 3.0f);
    EXPECT_EQ(second->c1.y, 2.0f);
    movie_free(root);
    movie_free(bez);
}
