// Movie records: constructor defaults, cloning, shared monadic instances and
// the ownership rules of movie_free (the sanitizer build catches leaks and
// double frees here).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeb_movie.h"

namespace {

// Builds a movie of the given type and gives it a heap copy of the name made with str_dup, so the
// movie never points at the caller's literal; a null name leaves the field null.
Movie *named(MovieType type, const char *name)
{
    Movie *m = movie_new(type);
    m->name = name ? str_dup(name) : nullptr;
    return m;
}

// Appends through the array that movie_children returns; the callers here pass only parent types
// for which ChildrenAndCargoAccessors expects an array.
void add_child(Movie *parent, Movie *child)
{
    array_push(movie_children(parent), child);
}

// Clears the table of shared monadic instances when a test scope ends, even after a failed ASSERT
// returns early, so shared instances from one test cannot answer movie_instantiate in the next.
struct MonadicReset {
    ~MonadicReset() { movie_monadic_reset(); }
};

}  // namespace

TEST(MovieModel, NewRejectsTypesWithoutConstructor)
{
    // Zero is MOVIE_UNDEF and the other values lie outside the constructed types; each must give
    // null rather than a movie.
    for (uint32_t t : {0u, 21u, 22u, 0xFFFFFFFFu})
        EXPECT_EQ(movie_new(MovieType(t)), nullptr) << t;
}

TEST(MovieModel, EveryTypeGetsCommonDefaults)
{
    // Runs from MOVIE_REF up to but not including MOVIE_MAX_TYPES, skipping MOVIE_UNDEF, for which
    // movie_new gives null.
    for (uint32_t t = MOVIE_REF; t < MOVIE_MAX_TYPES; t++) {
        Movie *m = movie_new(MovieType(t));
        ASSERT_NE(m, nullptr) << t;
        EXPECT_EQ(m->type, t);
        EXPECT_EQ(m->alpha, 1.0f);
        EXPECT_EQ(m->body.mass, 1.0f);
        EXPECT_EQ(m->body.radius, 1.0f);
        EXPECT_EQ(m->flags, 0u);
        EXPECT_EQ(m->duration, 0u);
        EXPECT_EQ(m->name, nullptr);
        movie_free(m);
    }
}

TEST(MovieModel, TypeKeywords)
{
    struct Case {
        uint32_t type;
        const char *keyword;
    } cases[] = {
        {MOVIE_UNDEF, ""},          {MOVIE_REF, ""},
        {MOVIE_BOX, "box"},         {MOVIE_MOUSE_ACTION, "mouse-action"},
        {MOVIE_FILL_RECT, "fill-rect"}, {MOVIE_TWEEN_BEZIER, "tween-bezier"},
        {MOVIE_GLYPH_SET, "glyph-set"}, {MOVIE_DISPLAY_TEXT, "display-text"},
        {MOVIE_WAIT, "wait"},       {MOVIE_MAX_TYPES, ""},
        {400, ""},
    };
    // EXPECT_STREQ fails on a null pointer, so types without a keyword and out-of-range values
    // such as 400 must give an empty string, not null.
    for (const Case &c : cases) EXPECT_STREQ(movie_type_keyword(c.type), c.keyword) << c.type;
}

TEST(MovieModel, TypeDefaults)
{
    struct Case {
        MovieType type;
        const char *what;
        // A predicate per case lets one table check fields of different union members; `what`
        // names the check in the failure message.
        std::function<bool(const Movie *)> holds;
    } cases[] = {
        {MOVIE_PARALLEL, "loop, passes 1", [](const Movie *m) { return m->parallel.loop == 1 && m->parallel.passes == 1; }},
        {MOVIE_PARALLEL, "children step 4", [](const Movie *m) { return m->parallel.children.step == 4; }},
        {MOVIE_FORK, "copies 1", [](const Movie *m) { return m->fork.copies == 1; }},
        {MOVIE_MOUSE_ACTION, "auto_toggle 1", [](const Movie *m) { return m->mouse_action.auto_toggle == 1; }},
        {MOVIE_SEQUENCE, "loop, passes 1", [](const Movie *m) { return m->sequence.loop == 1 && m->sequence.passes == 1; }},
        {MOVIE_DISPLAY, "pre_scale (1,1)", [](const Movie *m) { return m->display.pre_scale.x == 1.0f && m->display.pre_scale.y == 1.0f; }},
        {MOVIE_FILL_RECT, "opaque black, filled", [](const Movie *m) { return m->fill_rect.color == 0x000000FFu && m->fill_rect.fill == 1 && m->fill_rect.top_left == 0 && m->fill_rect.blend == 0; }},
        {MOVIE_TWEEN_BEZIER, "continuity flags set", [](const Movie *m) { const auto &b = m->tween_bezier; return b.g0_continuous && b.g1_continuous && b.c0_continuous && b.c1_continuous && b.t0 == 0.0f; }},
        {MOVIE_TWEEN_ALPHA, "from 1 to 0", [](const Movie *m) { return m->tween_alpha.from == 1.0f && m->tween_alpha.to == 0.0f; }},
        {MOVIE_TWEEN_COLOR, "white to black", [](const Movie *m) { const auto &c = m->tween_color; return c.from == 0xFFFFFFFFu && c.to == 0x000000FFu && c.cur_color == 0xFFFFFFFFu; }},
        {MOVIE_GLYPH_SET, "grey, 8 by 14, clear flags", [](const Movie *m) { const auto &g = m->glyph_set; return g.color == 0x7F7F7FFFu && g.glyph_width == 8.0f && g.line_height == 14.0f && !g.fold_case && !g.use_gfx; }},
        {MOVIE_GLYPH_SET, "no glyph table until a glyph is set", [](const Movie *m) { return m->glyph_set.glyphs.count == 0; }},
        {MOVIE_SOUND, "any channel, full volume, once", [](const Movie *m) { const auto &s = m->sound; return s.channel == -1 && s.volume == 1.0f && s.loop == 1 && s.coalesce == 0; }},
        {MOVIE_MUSIC, "full volume", [](const Movie *m) { return m->music.volume == 1.0f && m->music.cycles == 0; }},
        {MOVIE_BOX, "owns its child", [](const Movie *m) { return m->box.borrowed == 0 && !m->box.child; }},
    };
    // Each type is built fresh, so the predicates see only what the constructor set.
    for (const Case &c : cases) {
        Movie *m = movie_new(c.type);
        EXPECT_TRUE(c.holds(m)) << movie_type_keyword(c.type) << ": " << c.what;
        movie_free(m);
    }
}

TEST(MovieModel, ChildrenAndCargoAccessors)
{
    struct Case {
        MovieType type;
        bool children;
        // True for `children` means movie_children gives an array, and true for `cargo` means
        // movie_cargo_slot gives a slot.
        bool cargo;
    } cases[] = {
        {MOVIE_REF, false, false},          {MOVIE_BOX, false, true},
        {MOVIE_PARALLEL, true, true},       {MOVIE_FORK, true, false},
        {MOVIE_MOUSE_ACTION, true, true},   {MOVIE_SEQUENCE, true, true},
        {MOVIE_DISPLAY, false, false},      {MOVIE_CARGO, false, false},
        {MOVIE_TWEEN_LINEAR, true, true},   {MOVIE_TWEEN_BEZIER, true, true},
        {MOVIE_TWEEN_ALPHA, true, true},    {MOVIE_TWEEN_COLOR, true, true},
        {MOVIE_GLYPH_SET, true, false},     {MOVIE_DISPLAY_TEXT, true, false},
        {MOVIE_SOUND, false, false},        {MOVIE_WAIT, false, false},
    };
    for (const Case &c : cases) {
        Movie *m = movie_new(c.type);
        EXPECT_EQ(movie_children(m) != nullptr, c.children) << movie_type_keyword(c.type);
        EXPECT_EQ(movie_cargo_slot(m) != nullptr, c.cargo) << movie_type_keyword(c.type);
        // A new movie has none yet (a glyph set gets its slots with its first glyph).
        EXPECT_FALSE(movie_has_children(m)) << movie_type_keyword(c.type);
        movie_free(m);
    }
    // A null movie yields a null array and false, so callers may probe without testing the pointer
    // first.
    EXPECT_EQ(movie_children(static_cast<Movie *>(nullptr)), nullptr);
    EXPECT_FALSE(movie_has_children(nullptr));
}

// Cloning copies the header fields and adds MOVIE_INSTANCE to the flags, but drops the doc text
// and resets skip_count to 0.
TEST(MovieModel, CloneCopiesHeaderButNotDocOrSkipCount)
{
    Movie *t = named(MOVIE_DELAY, "%D");
    t->doc = str_dup("/** d */");
    t->skip_count = 3;
    t->z = -7;
    t->alpha = 0.5f;
    t->duration = 250;
    t->overshoot = 9;
    t->char_code = 17;
    t->flags = MOVIE_ABSOLUTE | MOVIE_ACTION_CLOCK;
    t->body.pos = {1, 2};
    t->body.spin = 3;
    Movie *c = movie_clone(t);
    EXPECT_STREQ(c->name, "%D");
    // Same text at a different address: the clone has its own copy of the name.
    EXPECT_NE(c->name, t->name);
    EXPECT_EQ(c->doc, nullptr);
    EXPECT_EQ(c->skip_count, 0);
    EXPECT_EQ(c->z, -7);
    EXPECT_EQ(c->alpha, 0.5f);
    EXPECT_EQ(c->duration, 250u);
    EXPECT_EQ(c->overshoot, 9u);
    EXPECT_EQ(c->char_code, 17u);
    // The template's flags are kept and MOVIE_INSTANCE is added to them.
    EXPECT_EQ(c->flags, MOVIE_ABSOLUTE | MOVIE_ACTION_CLOCK | MOVIE_INSTANCE);
    // A byte compare over the whole body shows that every body field is copied unchanged, not only
    // pos and spin.
    EXPECT_EQ(std::memcmp(&c->body, &t->body, sizeof t->body), 0);
    movie_free(c);
    movie_free(t);
}

TEST(MovieModel, CloneOfNothingOrBadType)
{
    EXPECT_EQ(movie_clone(nullptr), nullptr);
    // A bare allocation has type MOVIE_UNDEF, which clone refuses, as it refuses the out-of-range
    // type 33 below.
    Movie *m = movie_alloc();  // MOVIE_UNDEF
    EXPECT_EQ(movie_clone(m), nullptr);
    m->type = MovieType(33);
    EXPECT_EQ(movie_clone(m), nullptr);
    // Released with zeb_free, since the movie still carries the out-of-range type 33.
    zeb_free(m);
}

TEST(MovieModel, CloneDurationFromPlacement)
{
    struct Case {
        uint32_t duration;
        uint32_t target;
        // The clone's duration is 1000 only when the template's duration is 0 and a PLACE_DUR
        // placement is present; 1000 lies outside the placement's 10..20 ms range, so the value is
        // not drawn from it.
        uint32_t expected;
    } cases[] = {
        {0, PLACE_DUR, 1000},
        {0, PLACE_POS, 0},
        {400, PLACE_DUR, 400},
    };
    for (const Case &c : cases) {
        Movie *t = movie_new(MOVIE_DELAY);
        t->duration = c.duration;
        Placement *first = placement_new(PLACE_VEL, DIST_IN_RANGE);
        Placement *second = placement_new(c.target, DIST_IN_RANGE);
        // Only the second node gets parameters, so the copy can be told apart from the first node
        // by its p[1].
        second->p[0].ms = 10;
        second->p[1].ms = 20;
        movie_add_placement(t, first);
        movie_add_placement(t, second);
        // The test's own nodes are freed before the clone reads the template's list, so
        // movie_add_placement has to store copies.
        placement_list_free(first);
        placement_list_free(second);
        Movie *i = movie_clone(t);
        EXPECT_EQ(i->duration, c.expected) << c.duration << " " << c.target;
        // The placements are copied node by node, in order.
        ASSERT_NE(i->placements, nullptr);
        EXPECT_NE(i->placements, t->placements);
        EXPECT_EQ(i->placements->target, unsigned(PLACE_VEL));
        ASSERT_NE(i->placements->next, nullptr);
        EXPECT_EQ(i->placements->next->target, c.target);
        EXPECT_EQ(i->placements->next->p[1].ms, 20);
        EXPECT_EQ(i->placements->next->next, nullptr);
        movie_free(i);
        movie_free(t);
    }
}

TEST(MovieModel, DisplayInstanceSharesFileText)
{
    Movie *t = movie_new(MOVIE_DISPLAY);
    t->display.file = str_dup("gfx/a.png");
    t->display.blend = BLEND_DODGE;
    t->display.pre_scale = {2, 3};
    Movie *i = movie_clone(t);
    // The instance shares the template's file pointer instead of duplicating it.
    EXPECT_EQ(i->display.file, t->display.file);
    EXPECT_EQ(i->display.blend, BLEND_DODGE);
    EXPECT_EQ(i->display.pre_scale.y, 3.0f);
    movie_free(i);
    // The text survives the instance's free, so the instance does not own the shared file string.
    EXPECT_STREQ(t->display.file, "gfx/a.png");
    movie_free(t);
}

TEST(MovieModel, CloneDuplicatesOwnedTexts)
{
    struct Case {
        MovieType type;
        // Returns a reference to the owned text field, so the same loop can set it on the template
        // and read it on both movies.
        std::function<char *&(Movie *)> text;
    } cases[] = {
        {MOVIE_REPORT, [](Movie *m) -> char *& { return m->report.cmd; }},
        {MOVIE_WAIT, [](Movie *m) -> char *& { return m->wait.cmd; }},
        {MOVIE_SOUND, [](Movie *m) -> char *& { return m->sound.file; }},
        {MOVIE_MUSIC, [](Movie *m) -> char *& { return m->music.file; }},
        {MOVIE_DISPLAY_TEXT, [](Movie *m) -> char *& { return m->display_text.text; }},
    };
    for (const Case &c : cases) {
        Movie *t = movie_new(c.type);
        c.text(t) = str_dup("abc");
        // A display text is copied by text_len, as the next test shows, so the length must match
        // the three bytes.
        if (c.type == MOVIE_DISPLAY_TEXT) t->display_text.text_len = 3;
        Movie *i = movie_clone(t);
        EXPECT_STREQ(c.text(i), "abc") << movie_type_keyword(c.type);
        // Equal text at a different address shows that each of these fields is duplicated.
        EXPECT_NE(c.text(i), c.text(t)) << movie_type_keyword(c.type);
        movie_free(i);
        EXPECT_STREQ(c.text(t), "abc");
        movie_free(t);
    }
}

// Text with an embedded zero byte: the clone keeps all text_len bytes, 'a', 0, 'b', 'c', not just
// the 'a' before the zero.
TEST(MovieModel, CloneKeepsEveryByteOfATextWithZeroBytes)
{
    Movie *t = movie_new(MOVIE_DISPLAY_TEXT);
    static const char bytes[] = {'a', '\0', 'b', 'c'};
    t->display_text.text = static_cast<char *>(zeb_alloc(sizeof bytes + 1, 1));
    std::memcpy(t->display_text.text, bytes, sizeof bytes);
    // The buffer holds four bytes plus a terminator at index 4, which the clone must also keep.
    t->display_text.text[sizeof bytes] = '\0';
    t->display_text.text_len = sizeof bytes;
    Movie *i = movie_clone(t);
    ASSERT_EQ(i->display_text.text_len, sizeof bytes);
    EXPECT_EQ(std::memcmp(i->display_text.text, bytes, sizeof bytes), 0);
    EXPECT_EQ(i->display_text.text[sizeof bytes], '\0');
    movie_free(i);
    movie_free(t);
}

TEST(MovieModel, SequenceChooseKKeepsTemplateChildren)
{
    struct Case {
        uint32_t choose_k;
        bool shared;
    } cases[] = {{2, true}, {0, false}, {5, false}, {7, false}};
    for (const Case &c : cases) {
        Movie *t = movie_new(MOVIE_SEQUENCE);
        t->sequence.choose_k = c.choose_k;
        for (int k = 0; k < 5; k++) add_child(t, movie_new(MOVIE_DELAY));
        Movie *i = movie_clone(t);
        ASSERT_EQ(i->sequence.children.count, 5u);
        EXPECT_EQ(i->sequence.choose_k, c.choose_k);
        for (uint32_t k = 0; k < 5; k++) {
            Movie *ic = static_cast<Movie *>(array_get(&i->sequence.children, k));
            Movie *tc = static_cast<Movie *>(array_get(&t->sequence.children, k));
            EXPECT_EQ(ic == tc, c.shared) << c.choose_k;
            // Shared children are the template's own movies and carry no instance mark; copied
            // children carry one.
            EXPECT_EQ((ic->flags & MOVIE_INSTANCE) != 0, !c.shared);
        }
        // Freeing the instance leaves the template's children alone.
        movie_free(i);
        movie_free(t);
    }
}

TEST(MovieModel, CargoCloneHasNamesWithoutTargets)
{
    Movie *t = movie_new(MOVIE_PARALLEL);
    Movie *cargo = movie_new(MOVIE_CARGO);
    Movie *target = named(MOVIE_DELAY, ".t");
    Movie *entry = named(MOVIE_REF, ".slot");
    entry->ref.target = target;
    // The cargo holds two reference entries, and only the first points at a target.
    array_push(&cargo->cargo.children, entry);
    array_push(&cargo->cargo.children, named(MOVIE_REF, ".other"));
    t->parallel.cargo = cargo;
    add_child(t, movie_new(MOVIE_DELAY));

    Movie *i = movie_clone(t);
    Movie *ic = i->parallel.cargo;
    ASSERT_NE(ic, nullptr);
    // The cargo is copied into a new movie rather than shared with the template.
    ASSERT_NE(ic, cargo);
    ASSERT_EQ(ic->cargo.children.count, 2u);
    const char *names[] = {".slot", ".other"};
    for (uint32_t k = 0; k < 2; k++) {
        Movie *e = static_cast<Movie *>(array_get(&ic->cargo.children, k));
        EXPECT_EQ(e->type, MOVIE_REF);
        EXPECT_STREQ(e->name, names[k]);
        // Each copied entry keeps its name but loses its target, even the entry whose template had
        // one.
        EXPECT_EQ(e->ref.target, nullptr);
        EXPECT_TRUE(e->flags & MOVIE_INSTANCE);
    }
    movie_free(i);
    movie_free(t);
    // The test frees the target itself and does not count on freeing the template to release it.
    movie_free(target);
}

TEST(MovieModel, MonadicInstanceIsSharedAndNeverFreed)
{
    MonadicReset reset;
    Movie *t = named(MOVIE_DELAY, "%Once");
    t->flags = MOVIE_MONADIC;
    // A named monadic template yields one instance: the second call gives back the first pointer.
    Movie *a = movie_instantiate(t);
    Movie *b = movie_instantiate(t);
    EXPECT_NE(a, t);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->flags & MOVIE_INSTANCE);
    movie_free(a);  // does nothing
    // The shared instance outlives movie_free and is still the one handed out.
    EXPECT_EQ(movie_instantiate(t), a);

    // Another template of the same name gets the same shared instance.
    Movie *t2 = named(MOVIE_DELAY, "%Once");
    t2->flags = MOVIE_MONADIC;
    // The instance is found by the name "%Once", not by the template pointer, so t2 receives a.
    EXPECT_EQ(movie_instantiate(t2), a);

    // A plain movie gets a fresh clone every time.
    Movie *plain = named(MOVIE_DELAY, "%Once");
    // Without MOVIE_MONADIC the same name brings no sharing: two calls give two distinct clones,
    // both different from a.
    Movie *c1 = movie_instantiate(plain);
    Movie *c2 = movie_instantiate(plain);
    EXPECT_NE(c1, c2);
    EXPECT_NE(c1, a);
    movie_free(c1);
    movie_free(c2);

    // Monadic children of a cloned tree are shared, and freeing the tree
    // leaves them alone.
    Movie *group = movie_new(MOVIE_PARALLEL);
    add_child(group, t);
    Movie *gi = movie_instantiate(group);
    // Cloning the group places the shared instance in the child slot instead of a fresh copy of t.
    EXPECT_EQ(array_get(&gi->parallel.children, 0), a);
    movie_free(gi);
    // Freeing the group's instance did not free a, since it is still returned.
    EXPECT_EQ(movie_instantiate(t), a);

    // The children are cleared before the group is freed because t is freed directly below;
    // FreeTemplateTree shows a template frees its children.
    array_clear(&group->parallel.children);
    movie_free(group);
    for (Movie *m : {t, t2}) m->flags &= ~MOVIE_MONADIC;
    movie_free(t);
    movie_free(t2);
    movie_free(plain);
}

TEST(MovieModel, OnlyTheSharedInstanceKeepsTheMonadicMark)
{
    // parallel A { parallel { -monadic true $A } }: the inner movie has no
    // name, so it is not shared; its copy belongs to A's instance and goes
    // with it (the sanitizer build checks that nothing is left over).
    MonadicReset reset;
    Movie *a = named(MOVIE_PARALLEL, "A");
    Movie *inner = named(MOVIE_PARALLEL, nullptr);
    inner->flags = MOVIE_MONADIC;
    Movie *back = named(MOVIE_REF, "A");
    back->ref.target = a;
    add_child(inner, back);
    add_child(a, inner);
    // Two rounds show that the copy of the inner movie is freed with A's instance and rebuilt each
    // time, not kept in the shared table.
    for (int round = 0; round < 2; round++) {
        Movie *i = movie_instantiate(a);
        Movie *ii = static_cast<Movie *>(array_get(&i->parallel.children, 0));
        EXPECT_NE(ii, inner);
        // Exactly MOVIE_INSTANCE: the monadic mark is not carried onto the copy of an unnamed
        // movie.
        EXPECT_EQ(ii->flags, MOVIE_INSTANCE);
        movie_free(i);
    }
    // A named monadic movie's clone is shared only through movie_instantiate.
    Movie *once = named(MOVIE_DELAY, "%Once");
    once->flags = MOVIE_MONADIC;
    Movie *plain_copy = movie_clone(once);
    // A plain clone of a named monadic movie gets only MOVIE_INSTANCE; MOVIE_MONADIC is added only
    // to the instance movie_instantiate shares, checked next.
    EXPECT_EQ(plain_copy->flags, MOVIE_INSTANCE);
    movie_free(plain_copy);
    EXPECT_EQ(movie_instantiate(once)->flags, MOVIE_INSTANCE | MOVIE_MONADIC);

    // The monadic marks are removed before the templates are freed, as every test in this file
    // does before freeing a monadic template.
    inner->flags = 0;
    movie_free(a);
    once->flags = 0;
    movie_free(once);
}

TEST(MovieModel, MonadicResetFreesNestedSharedInstances)
{
    // Shared instances holding shared instances, whatever order the table
    // gives them back in (the sanitizer build checks the frees).
    const char *names[][2] = {{"%Outer", "%Inner"}, {"%B", "%A"}, {"%A", "%B"}};
    // The three name pairs put the outer name before, after and before the inner one, so the reset
    // meets the nested instances in different table orders.
    for (auto &pair : names) {
        Movie *inner = named(MOVIE_DELAY, pair[1]);
        inner->flags = MOVIE_MONADIC;
        Movie *outer = named(MOVIE_PARALLEL, pair[0]);
        outer->flags = MOVIE_MONADIC;
        add_child(outer, inner);
        Movie *i = movie_instantiate(outer);
        // The outer shared instance holds the inner shared instance itself as its child.
        EXPECT_EQ(array_get(&i->parallel.children, 0), movie_instantiate(inner));
        movie_monadic_reset();
        // After a reset a new instance is built and still carries the instance mark.
        Movie *again = movie_instantiate(outer);
        EXPECT_TRUE(again->flags & MOVIE_INSTANCE);
        movie_monadic_reset();
        outer->flags = inner->flags = 0;
        // Only outer is freed; inner is its child and goes with it.
        movie_free(outer);
    }
}

TEST(MovieModel, UnnamedMonadicMovieGivesOrdinaryInstances)
{
    // Nothing can share an instance of a monadic movie without a name: each
    // instantiation is a copy its owner frees (the sanitizer build checks).
    Movie *t = movie_new(MOVIE_TWEEN_ALPHA);
    t->flags = MOVIE_MONADIC;
    add_child(t, movie_new(MOVIE_DELAY));
    Movie *a = movie_instantiate(t);
    Movie *b = movie_instantiate(t);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // The instance does not carry the monadic mark, so nothing treats it as shared.
    EXPECT_FALSE(a->flags & MOVIE_MONADIC);
    EXPECT_TRUE(a->flags & MOVIE_INSTANCE);
    movie_free(a);
    movie_free(b);
    t->flags = 0;
    movie_free(t);
}

TEST(MovieModel, GlyphSetCloneKeepsAll128Slots)
{
    Movie *t = movie_new(MOVIE_GLYPH_SET);
    Movie *glyph = named(MOVIE_DISPLAY, "A");
    // movie_glyph_slots gives the glyph table indexed by character code; only 'A' is filled.
    movie_glyph_slots(t)['A'] = glyph;
    t->glyph_set.fold_case = 1;
    t->glyph_set.color = 0x11223344u;
    Movie *i = movie_clone(t);
    // The clone's table has all 128 slots even though 127 are empty.
    ASSERT_EQ(i->glyph_set.glyphs.count, 128u);
    for (uint32_t c = 0; c < 128; c++) {
        Movie *g = static_cast<Movie *>(array_get(&i->glyph_set.glyphs, c));
        if (c == 'A') {
            ASSERT_NE(g, nullptr);
            // The filled slot holds a copy of the glyph, recognised by its name, not the
            // template's pointer.
            EXPECT_NE(g, glyph);
            EXPECT_STREQ(g->name, "A");
        } else {
            EXPECT_EQ(g, nullptr) << c;
        }
    }
    EXPECT_EQ(i->glyph_set.fold_case, 1u);
    EXPECT_EQ(i->glyph_set.color, 0x11223344u);
    movie_free(i);
    movie_free(t);
}

TEST(MovieModel, DisplayTextCloneSharesGlyphSetOnly)
{
    Movie *t = movie_new(MOVIE_DISPLAY_TEXT);
    Movie *set = movie_new(MOVIE_GLYPH_SET);
    t->display_text.glyph_set = set;
    t->display_text.cursor = named(MOVIE_FILL_RECT, "cursor");
    t->display_text.text = str_dup("hi");
    t->display_text.text_len = 2;
    t->display_text.align_right = 1;
    t->display_text.rect = {40, 10};
    Movie *i = movie_clone(t);
    // The glyph set pointer is shared with the template, while the cursor below is copied.
    EXPECT_EQ(i->display_text.glyph_set, set);
    ASSERT_NE(i->display_text.cursor, nullptr);
    EXPECT_NE(i->display_text.cursor, t->display_text.cursor);
    EXPECT_EQ(i->display_text.align_right, 1u);
    EXPECT_EQ(i->display_text.text_len, 2u);
    EXPECT_EQ(i->display_text.rect.x, 40.0f);
    // Per-character glyph instances are the instance's own.
    array_push(&i->display_text.chars, movie_instantiate(t->display_text.cursor));
    array_push(&i->display_text.chars, nullptr);
    Movie *i2 = movie_clone(i);
    ASSERT_EQ(i2->display_text.chars.count, 2u);
    // Cloning an instance copies each filled character slot and keeps empty slots empty.
    EXPECT_NE(array_get(&i2->display_text.chars, 0), array_get(&i->display_text.chars, 0));
    EXPECT_EQ(array_get(&i2->display_text.chars, 1), nullptr);
    movie_free(i2);
    movie_free(i);
    // Reading the set after both instances are gone shows neither instance freed it; the template
    // frees it below.
    EXPECT_EQ(set->type, MOVIE_GLYPH_SET);  // still alive
    movie_free(t);
}

TEST(MovieModel, BezierInstancesShareSegments)
{
    Movie *t = movie_new(MOVIE_TWEEN_BEZIER);
    BezierSegment s = {{0, 1}, {2, 3}, {4, 5}};
    array_push_copy(&t->tween_bezier.segments, &s, sizeof s);
    t->tween_bezier.t0 = 0.25f;
    t->tween_bezier.g1_continuous = 0;
    add_child(t, movie_new(MOVIE_DELAY));
    Movie *i = movie_clone(t);
    // Both movies point at the same segment storage instead of copies.
    EXPECT_EQ(i->tween_bezier.segments.items, t->tween_bezier.segments.items);
    EXPECT_EQ(i->tween_bezier.segments.count, 1u);
    EXPECT_EQ(i->tween_bezier.t0, 0.25f);
    EXPECT_EQ(i->tween_bezier.g1_continuous, 0u);
    // c1_continuous keeps its constructor value of 1, while g1_continuous keeps the 0 set above.
    EXPECT_EQ(i->tween_bezier.c1_continuous, 1u);
    movie_free(i);
    // The segment data is still readable after the instance is freed, so the instance did not
    // release it.
    EXPECT_EQ(array_item<BezierSegment>(&t->tween_bezier.segments, 0)->end.y, 5.0f);
    movie_free(t);
}

TEST(MovieModel, ReferenceInstanceOwnsItsTargetInstance)
{
    Movie *target = named(MOVIE_DISPLAY, "%T");
    target->display.file = str_dup("t.png");
    Movie *ref = named(MOVIE_REF, "%T");
    ref->ref.target = target;
    Movie *i = movie_clone(ref);
    ASSERT_NE(i->ref.target, nullptr);
    // Cloning a reference also clones its target, and the instance owns that copy.
    EXPECT_NE(i->ref.target, target);
    // The target's copy shares the file string, as display instances do.
    EXPECT_EQ(i->ref.target->display.file, target->display.file);
    movie_free(i);
    // The template reference does not own its target.
    movie_free(ref);
    EXPECT_STREQ(target->display.file, "t.png");
    movie_free(target);
}

TEST(MovieModel, CircularReferencesCloneOnce)
{
    // A { $B }, B { $A }: instantiating A copies A, B, and a reference back
    // to A without a target (the player binds it by name when it starts).
    Movie *a = named(MOVIE_PARALLEL, "A");
    Movie *b = named(MOVIE_PARALLEL, "B");
    Movie *to_b = named(MOVIE_REF, "B");
    Movie *to_a = named(MOVIE_REF, "A");
    to_b->ref.target = b;
    to_a->ref.target = a;
    add_child(a, to_b);
    add_child(b, to_a);
    Movie *i = movie_instantiate(a);
    // Child 0 of A's instance is the reference to B, whose target is B's copy.
    Movie *ib = static_cast<Movie *>(array_get(&i->parallel.children, 0))->ref.target;
    ASSERT_NE(ib, nullptr);
    EXPECT_STREQ(ib->name, "B");
    Movie *back = static_cast<Movie *>(array_get(&ib->parallel.children, 0));
    EXPECT_EQ(back->type, MOVIE_REF);
    EXPECT_STREQ(back->name, "A");
    // The way back to A is cut: the copied reference keeps its name but has no target, so the copy
    // stops instead of recursing.
    EXPECT_EQ(back->ref.target, nullptr);
    movie_free(i);
    // Instantiating again gives the same shape (nothing left over).
    Movie *j = movie_instantiate(b);
    Movie *ja = static_cast<Movie *>(array_get(&j->parallel.children, 0))->ref.target;
    ASSERT_NE(ja, nullptr);
    // Starting from B gives the mirror shape: B, A, then a reference to B with no target.
    EXPECT_EQ(static_cast<Movie *>(array_get(&ja->parallel.children, 0))->ref.target, nullptr);
    movie_free(j);

    Movie *self = named(MOVIE_REF, "S");
    self->ref.target = self;
    Movie *k = movie_instantiate(self);
    // A reference whose target is itself copies to a reference with no target.
    EXPECT_EQ(k->ref.target, nullptr);
    movie_free(k);
    movie_free(self);
    movie_free(a);
    movie_free(b);
}

TEST(MovieModel, FreeReleasesOwnedParts)
{
    // Instances with parked cargo instances, owning references, borrowed box
    // children and placements: the sanitizer build checks that exactly the
    // owned parts go.
    Movie *borrowed = movie_new(MOVIE_DELAY);
    borrowed->flags = MOVIE_INSTANCE;

    Movie *box = movie_new(MOVIE_BOX);
    box->flags = MOVIE_INSTANCE;
    box->box.borrowed = 1;
    // The box is marked as borrowing its child, so freeing the box must leave `borrowed` alone;
    // this is checked below.
    box->box.child = borrowed;
    box->box.cargo = movie_new(MOVIE_CARGO);
    box->box.cargo->flags = MOVIE_INSTANCE;
    Movie *parked = named(MOVIE_REF, ".p");
    parked->flags = MOVIE_INSTANCE;
    // The parked entry is an instance reference, and nothing else frees its target, so freeing the
    // tree has to release it.
    parked->ref.target = movie_new(MOVIE_DELAY);
    array_push(&box->box.cargo->cargo.children, parked);
    // An owning reference as code makes it (not marked as an instance).
    Movie *owning = named(MOVIE_REF, ".o");
    // This reference owns its target only through owns_target, since it carries no instance mark.
    owning->ref.owns_target = 1;
    owning->ref.target = movie_new(MOVIE_FILL_RECT);
    array_push(&box->box.cargo->cargo.children, owning);
    Placement *pl = placement_new(PLACE_POS, DIST_IN_RANGE);
    movie_add_placement(box, pl);
    // The same node is added twice, giving the box two copies; the test's node is freed right
    // after.
    movie_add_placement(box, pl);
    placement_list_free(pl);

    Movie *seq = movie_new(MOVIE_SEQUENCE);
    seq->flags = MOVIE_INSTANCE;
    add_child(seq, box);
    // The instance sequence holds a template pointer, as a choose_k instance does, and the test
    // frees it itself afterwards.
    Movie *tmpl = movie_new(MOVIE_DELAY);  // a template pointer in a slot
    add_child(seq, tmpl);
    movie_free(seq);

    // The borrowed child is still readable after the sequence is freed.
    EXPECT_EQ(borrowed->type, MOVIE_DELAY);
    movie_free(borrowed);
    movie_free(tmpl);
}

TEST(MovieModel, FreeTemplateTree)
{
    // A template owns its whole tree (children, glyphs, cursor, glyph set,
    // box child), but not the targets of its references.
    Movie *shared = named(MOVIE_DISPLAY, "%S");
    Movie *root = movie_new(MOVIE_PARALLEL);
    Movie *text = movie_new(MOVIE_DISPLAY_TEXT);
    text->display_text.glyph_set = movie_new(MOVIE_GLYPH_SET);
    movie_glyph_slots(text->display_text.glyph_set)['x'] = movie_new(MOVIE_DISPLAY);
    text->display_text.cursor = movie_new(MOVIE_FILL_RECT);
    add_child(root, text);
    Movie *box = movie_new(MOVIE_BOX);
    box->box.child = movie_new(MOVIE_DELAY);
    add_child(root, box);
    Movie *ref = named(MOVIE_REF, "%S");
    ref->ref.target = shared;
    add_child(root, ref);
    Movie *bez = movie_new(MOVIE_TWEEN_BEZIER);
    BezierSegment s = {};
    array_push_copy(&bez->tween_bezier.segments, &s, sizeof s);
    add_child(root, bez);
    root->parallel.cargo = movie_new(MOVIE_CARGO);
    // A cargo entry with a name but no target.
    array_push(&root->parallel.cargo->cargo.children, named(MOVIE_REF, "x"));
    movie_free(root);
    // The referenced movie outlives the tree, which does not own the targets of its references.
    EXPECT_EQ(shared->type, MOVIE_DISPLAY);
    movie_free(shared);
}

TEST(MovieModel, ListTruncateClamps)
{
    struct Case {
        uint32_t n;
        uint32_t left;
    } cases[] = {{0, 0}, {2, 2}, {4, 4}, {9, 4}};
    for (const Case &c : cases) {
        zeb_array list;
        array_init(&list);
        for (int k = 0; k < 4; k++) array_push(&list, movie_new(MOVIE_DELAY));
        movie_list_truncate(&list, c.n);
        EXPECT_EQ(list.count, c.left) << c.n;
        // movie_list_free frees the movies and sets the count to 0; the buffer itself is released
        // by array_free_storage.
        movie_list_free(&list);
        EXPECT_EQ(list.count, 0u);
        array_free_storage(&list);
    }
}
