// The table of movie types, and the record work of each type: defaults,
// where children, cargo and held movies live, copies and freeing.
#include "zeb_movie_types.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "zeb_mouse.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_type_work.h"

namespace {

// ---------------------------------------------------------------------------
// Shared pieces

void init_children(zeb_array *a)
{
    // Every child list a type's init makes goes through here, so all of them share
    // MOVIE_CHILDREN_STEP as their step; the bezier segment list is set up with a plain array_init
    // instead and does not get it.
    array_init(a);
    a->step = MOVIE_CHILDREN_STEP;
}

// Fills dst (already made by movie_new, empty) with instances of src's items;
// absent entries stay absent.
void instantiate_list(const zeb_array *src, zeb_array *dst)
{
    // Reserves the full count at once, pointer-sized, so pushing never grows the array midway;
    // slot i of dst always matches slot i of src, e.g. [A, null, B] becomes [instance of A, null,
    // instance of B] with count 3.
    array_reserve(dst, src->count, ZEB_PTR);
    for (uint32_t i = 0; i < src->count; i++) {
        Movie *child = static_cast<Movie *>(array_get(src, i));
        array_push(dst, child ? movie_instantiate(child) : nullptr);
    }
}

// Cargo is cloned in full with movie_clone, not instantiated like children; a missing cargo stays
// missing.
Movie *clone_cargo_field(const Movie *cargo)
{
    return cargo ? movie_clone(cargo) : nullptr;
}

// An instance owns only the children that are instances (a sequence that
// picks some of its children keeps template pointers in the other slots); a
// template owns all of its children.
void free_owned_children(Movie *m)
{
    // The list is found through the type's own children offset, so one function serves every group
    // type and every tween but bezier.
    zeb_array *a = movie_children(m);
    bool instance = m->flags & MOVIE_INSTANCE;
    for (uint32_t i = 0; i < a->count; i++) {
        Movie *c = static_cast<Movie *>(array_get(a, i));
        // Example: an instance sequence choosing 1 of 3 children holds one picked instance and two
        // template pointers; only the instance is freed and the two template children are left to
        // the template. A template frees every non-null child.
        if (c && (!instance || (c->flags & MOVIE_INSTANCE))) movie_free(c);
    }
    // Frees only the list's storage; the loop above has already dealt with the children it owns.
    array_free_storage(a);
}

// Frees every slot with no instance check: used for lists whose entries the record always owns,
// such as cargo references, glyph instances, display-text characters and bezier children.
void free_all_children(zeb_array *a)
{
    for (uint32_t i = 0; i < a->count; i++) movie_free(static_cast<Movie *>(array_get(a, i)));
    array_free_storage(a);
}

// The free_parsed work hands movies to the caller's stack instead of freeing them here; null slots
// never go on it.
void push_if(zeb_array *stack, Movie *m)
{
    if (m) array_push(stack, m);
}

// ---------------------------------------------------------------------------
// Reference

void ref_free(Movie *m)
{
    // A reference that owns its target (an instance parked in a cargo slot,
    // or handed over by code) frees it too.
    if ((m->flags & MOVIE_INSTANCE) || m->ref.owns_target) movie_free(m->ref.target);
    // Cleared whether or not the target was freed, so nothing later reaches a freed or borrowed
    // target through this record.
    m->ref.target = nullptr;
}

void ref_free_parsed(Movie *m, zeb_array *stack)
{
    // Only an owned target goes on the stack; a target the reference merely points at belongs to
    // someone else.
    if (m->ref.owns_target) push_if(stack, m->ref.target);
}

// ---------------------------------------------------------------------------
// Box

uint32_t box_held(Movie *m, Movie **slots[MOVIE_HELD_MAX])
{
    // Hands back the address of the slot, not its value, so the caller can read or replace the
    // held movie; the return value is the number of slots filled, at most MOVIE_HELD_MAX.
    slots[0] = &m->box.child;
    return 1;
}

void box_clone(Movie *d, const Movie *s)
{
    d->box.borrowed = s->box.borrowed;
    // The child is instantiated even when borrowed is copied as set; the borrowed flag alone
    // decides whether box_free will free it.
    d->box.child = s->box.child ? movie_instantiate(s->box.child) : nullptr;
    d->box.cargo = clone_cargo_field(s->box.cargo);
}

void box_free(Movie *m)
{
    // A borrowed child belongs elsewhere and is left alone; the pointer is cleared in both cases.
    if (m->box.child && !m->box.borrowed) movie_free(m->box.child);
    m->box.child = nullptr;
}

void box_free_parsed(Movie *m, zeb_array *stack)
{
    // The same ownership rule as box_free, but the child goes on the stack to be freed by the
    // caller.
    if (!m->box.borrowed) push_if(stack, m->box.child);
}

// ---------------------------------------------------------------------------
// Parallel and sequence

void parallel_init(Movie *m)
{
    // loop and passes start at 1; the other fields keep what movie_new gave them.
    m->parallel.loop = 1;
    m->parallel.passes = 1;
    init_children(&m->parallel.children);
}

void parallel_clone(Movie *dst, const Movie *src)
{
    const MovieParallelFields &s = src->parallel;
    MovieParallelFields &d = dst->parallel;
    d.choose_k = s.choose_k;
    d.loop = s.loop;
    d.passes = s.passes;
    d.shuffle = s.shuffle;
    // Every child is instantiated here whatever choose_k is, unlike sequence_clone, which leaves
    // template pointers when it chooses a subset.
    instantiate_list(&s.children, &d.children);
    d.cargo = clone_cargo_field(s.cargo);
}

void sequence_init(Movie *m)
{
    // Same defaults as parallel: loop and passes start at 1.
    m->sequence.loop = 1;
    m->sequence.passes = 1;
    init_children(&m->sequence.children);
}

void sequence_clone(Movie *dst, const Movie *src)
{
    const MovieSequenceFields &s = src->sequence;
    MovieSequenceFields &d = dst->sequence;
    // current is copied too, so an instance begins from the template's current position.
    d.current = s.current;
    d.choose_k = s.choose_k;
    d.loop = s.loop;
    d.passes = s.passes;
    d.shuffle = s.shuffle;
    d.cargo = clone_cargo_field(s.cargo);
    // choose_k of 0 means no choosing, and choose_k at or above the child count picks everything;
    // both fall to the else branch. Example: choose_k 2 of 5 children copies all 5 template
    // pointers uninstantiated, while choose_k 5 of 5 instantiates all 5.
    if (s.choose_k != 0 && s.choose_k < s.children.count) {
        // The player instantiates the children it picks; the slots keep the
        // template's pointers until then.
        array_reserve(&d.children, s.children.count, ZEB_PTR);
        // These slots lack MOVIE_INSTANCE, which is how free_owned_children knows to leave them to
        // the template.
        for (uint32_t i = 0; i < s.children.count; i++) array_push(&d.children, array_get(&s.children, i));
    } else {
        instantiate_list(&s.children, &d.children);
    }
}

// ---------------------------------------------------------------------------
// Fork

void fork_init(Movie *m)
{
    // copies starts at 1; the fork row has no cargo offset, so a fork carries no cargo.
    m->fork.copies = 1;
    init_children(&m->fork.children);
}

void fork_clone(Movie *d, const Movie *s)
{
    d->fork.copies = s->fork.copies;
    instantiate_list(&s->fork.children, &d->fork.children);
}

// ---------------------------------------------------------------------------
// Mouse action

void mouse_action_init(Movie *m)
{
    m->mouse_action.auto_toggle = 1;
    init_children(&m->mouse_action.children);
}

void mouse_action_clone(Movie *dst, const Movie *src)
{
    const MovieMouseActionFields &s = src->mouse_action;
    MovieMouseActionFields &d = dst->mouse_action;
    d.rect = s.rect;
    d.top_left = s.top_left;
    d.auto_toggle = s.auto_toggle;
    // state and toggle are copied as they stand, so an instance starts in the template's current
    // state, not a reset one.
    d.state = s.state;
    d.toggle = s.toggle;
    instantiate_list(&s.children, &d.children);
    d.cargo = clone_cargo_field(s.cargo);
}

// ---------------------------------------------------------------------------
// Display and fill-rect

void display_init(Movie *m)
{
    // Both scale factors start at 1, the same as no pre-scaling.
    m->display.pre_scale = {1.0f, 1.0f};
}

void display_clone(Movie *d, const Movie *s)
{
    // A whole-struct copy: the instance shares the file pointer, which is why display_free frees
    // it only for records without MOVIE_INSTANCE.
    d->display = s->display;  // the file text stays the template's
}

void display_free(Movie *m)
{
    // Only the non-instance record frees the shared file text; freeing it from an instance as well
    // would free it twice.
    if (!(m->flags & MOVIE_INSTANCE)) zeb_free(m->display.file);
}

void display_free_parsed(Movie *m, zeb_array *)
{
    // The parse path frees the file text with no instance check.
    zeb_free(m->display.file);
}

void fill_rect_init(Movie *m)
{
    // Default colour and fill flag; any field not set here keeps its movie_new value.
    m->fill_rect.color = 0x000000FFu;
    m->fill_rect.fill = 1;
}

void fill_rect_clone(Movie *d, const Movie *s)
{
    // A plain struct copy; the row names no free work, so a fill-rect owns nothing that needs
    // freeing.
    d->fill_rect = s->fill_rect;
}

// ---------------------------------------------------------------------------
// Report and wait

void report_clone(Movie *d, const Movie *s)
{
    // Each record gets its own copy of the command text, so report_free can free it with no
    // instance check.
    d->report.cmd = s->report.cmd ? str_dup(s->report.cmd) : nullptr;
}

void report_free(Movie *m)
{
    zeb_free(m->report.cmd);
}

void report_free_parsed(Movie *m, zeb_array *)
{
    zeb_free(m->report.cmd);
}

void wait_clone(Movie *d, const Movie *s)
{
    // As with report, each record owns its own command text.
    d->wait.cmd = s->wait.cmd ? str_dup(s->wait.cmd) : nullptr;
}

void wait_free(Movie *m)
{
    zeb_free(m->wait.cmd);
}

void wait_free_parsed(Movie *m, zeb_array *)
{
    zeb_free(m->wait.cmd);
}

// ---------------------------------------------------------------------------
// Cargo: a bag of named references, not children

void cargo_init(Movie *m)
{
    // Cargo entries live in an ordinary child list, but the cargo row names no children offset, so
    // they are not walked as children.
    init_children(&m->cargo.children);
}

// Each entry becomes a fresh reference carrying the entry's name and no
// target; the player binds them by name when it starts.
void cargo_clone(Movie *m, const Movie *src)
{
    const zeb_array *entries = &src->cargo.children;
    array_reserve(&m->cargo.children, entries->count, ZEB_PTR);
    for (uint32_t i = 0; i < entries->count; i++) {
        const Movie *e = static_cast<const Movie *>(array_get(entries, i));
        // Null entries are skipped, not kept as null slots, so the clone may be shorter: [a, null,
        // b] gives two references.
        if (!e) continue;
        Movie *r = movie_new(MOVIE_REF);
        r->name = e->name ? str_dup(e->name) : nullptr;
        // MOVIE_INSTANCE is set and MOVIE_MONADIC cleared on top of the entry's flags; because of
        // MOVIE_INSTANCE, ref_free will free whatever target the player later binds to the
        // reference.
        r->flags = (e->flags | MOVIE_INSTANCE) & ~MOVIE_MONADIC;
        // owns_target is taken over only from an entry that is itself a reference; for other entry
        // types it keeps movie_new's value.
        if (e->type == MOVIE_REF) r->ref.owns_target = e->ref.owns_target;
        array_push(&m->cargo.children, r);
    }
}

void cargo_free(Movie *m)
{
    // The clone's entries are fresh references made by cargo_clone, so every one is freed.
    free_all_children(&m->cargo.children);
}

void cargo_free_parsed(Movie *m, zeb_array *stack)
{
    zeb_array *entries = &m->cargo.children;
    // Non-null entries go on the caller's stack; then only the list's storage is freed here.
    for (uint32_t i = 0; i < entries->count; i++) push_if(stack, static_cast<Movie *>(array_get(entries, i)));
    array_free_storage(entries);
}

// ---------------------------------------------------------------------------
// Tweens

void tween_linear_init(Movie *m)
{
    init_children(&m->tween_linear.children);
}

void tween_linear_clone(Movie *d, const Movie *s)
{
    // Only the target value is copied; the children are instantiated and the cargo cloned like the
    // other group types.
    d->tween_linear.to = s->tween_linear.to;
    instantiate_list(&s->tween_linear.children, &d->tween_linear.children);
    d->tween_linear.cargo = clone_cargo_field(s->tween_linear.cargo);
}

void tween_bezier_init(Movie *m)
{
    MovieTweenBezierFields &b = m->tween_bezier;
    // All four continuity flags start at 1.
    b.g0_continuous = b.g1_continuous = b.c0_continuous = b.c1_continuous = 1;
    // Segments use a plain array, not init_children, so they do not take the children step.
    array_init(&b.segments);
    init_children(&b.children);
}

void tween_bezier_clone(Movie *dst, const Movie *src)
{
    const MovieTweenBezierFields &s = src->tween_bezier;
    MovieTweenBezierFields &d = dst->tween_bezier;
    d.g0_continuous = s.g0_continuous;
    d.g1_continuous = s.g1_continuous;
    d.c0_continuous = s.c0_continuous;
    d.c1_continuous = s.c1_continuous;
    // Copies the array header, so the instance's items point at the template's storage;
    // tween_bezier_free frees that storage only for non-instance records.
    d.segments = s.segments;  // storage shared with the template
    d.t0 = s.t0;
    instantiate_list(&s.children, &d.children);
    d.cargo = clone_cargo_field(s.cargo);
}

void tween_bezier_free(Movie *m)
{
    // Every child is freed with no instance check; the clone instantiates all children, so an
    // instance owns each of them.
    free_all_children(&m->tween_bezier.children);
    if (!(m->flags & MOVIE_INSTANCE)) array_free_storage(&m->tween_bezier.segments);
}

void tween_bezier_free_parsed(Movie *m, zeb_array *)
{
    // The parse path frees the segment storage with no instance check.
    array_free_storage(&m->tween_bezier.segments);
}

void tween_alpha_init(Movie *m)
{
    // from starts at 1.0; to keeps its movie_new value.
    m->tween_alpha.from = 1.0f;
    init_children(&m->tween_alpha.children);
}

void tween_alpha_clone(Movie *d, const Movie *s)
{
    d->tween_alpha.from = s->tween_alpha.from;
    d->tween_alpha.to = s->tween_alpha.to;
    instantiate_list(&s->tween_alpha.children, &d->tween_alpha.children);
    d->tween_alpha.cargo = clone_cargo_field(s->tween_alpha.cargo);
}

void tween_color_init(Movie *m)
{
    m->tween_color.from = 0xFFFFFFFFu;
    m->tween_color.to = 0x000000FFu;
    // cur_color starts equal to from, so before the first update it reads as the start colour.
    m->tween_color.cur_color = 0xFFFFFFFFu;
    init_children(&m->tween_color.children);
}

void tween_color_clone(Movie *d, const Movie *s)
{
    d->tween_color.from = s->tween_color.from;
    d->tween_color.to = s->tween_color.to;
    d->tween_color.cur_color = s->tween_color.cur_color;
    instantiate_list(&s->tween_color.children, &d->tween_color.children);
    d->tween_color.cargo = clone_cargo_field(s->tween_color.cargo);
}

// ---------------------------------------------------------------------------
// Glyph set: 128 glyph slots, a movie or none each

void glyph_set_init(Movie *m)
{
    MovieGlyphSetFields &g = m->glyph_set;
    g.color = 0x7F7F7FFFu;
    g.glyph_width = 8.0f;
    g.line_height = 14.0f;
    // The table of glyphs comes with the first glyph (movie_glyph_slots): most
    // sets in a large file are references or templates that never get one,
    // and a kilobyte of zeroes for each was a good part of parsing such files.
    init_children(&g.glyphs);
}

void glyph_set_clone(Movie *dst, const Movie *src)
{
    const MovieGlyphSetFields &s = src->glyph_set;
    MovieGlyphSetFields &d = dst->glyph_set;
    d.fold_case = s.fold_case;
    d.use_gfx = s.use_gfx;
    d.color = s.color;
    d.glyph_width = s.glyph_width;
    d.line_height = s.line_height;
    // A template without a glyph table leaves the clone's list empty, keeping the lazy allocation
    // described in glyph_set_init.
    if (s.glyphs.count == 0) return;
    // Makes the clone's table of MOVIE_GLYPH_COUNT null slots before filling it.
    Movie **table = movie_glyph_slots(dst);
    // Bounded by both counts; slots past the source's count stay null, and null glyphs stay null.
    for (uint32_t i = 0; i < MOVIE_GLYPH_COUNT && i < s.glyphs.count; i++) {
        Movie *g = static_cast<Movie *>(array_get(&s.glyphs, i));
        table[i] = g ? movie_instantiate(g) : nullptr;
    }
}

void glyph_set_free(Movie *m)
{
    // Every glyph in the table belongs to this record: the clone instantiated each one.
    free_all_children(&m->glyph_set.glyphs);
}

// ---------------------------------------------------------------------------
// Display text: its children are the per-character glyph instances

void display_text_init(Movie *m)
{
    init_children(&m->display_text.chars);
}

uint32_t display_text_held(Movie *m, Movie **slots[MOVIE_HELD_MAX])
{
    // Two held slots, the glyph set and the cursor, so the return value is 2.
    slots[0] = &m->display_text.glyph_set;
    slots[1] = &m->display_text.cursor;
    return 2;
}

void display_text_clone(Movie *dst, const Movie *src)
{
    const MovieDisplayTextFields &s = src->display_text;
    MovieDisplayTextFields &d = dst->display_text;
    d.wrap = s.wrap;
    d.editable = s.editable;
    d.align_left = s.align_left;
    d.align_right = s.align_right;
    d.valign_top = s.valign_top;
    d.valign_bottom = s.valign_bottom;
    // The text is copied byte for byte: it may hold zero bytes, and its
    // length, not its first zero, tells where it ends.
    if (s.text) {
        // Example: text_len 3 holding 'a', zero, 'b' allocates 4 bytes, copies all 3 and adds the
        // terminator, where a string copy would stop after 'a'.
        d.text = static_cast<char *>(zeb_alloc(size_t(s.text_len) + 1, 1));
        std::memcpy(d.text, s.text, s.text_len);
        d.text[s.text_len] = '\0';
    } else {
        d.text = nullptr;
    }
    // Copied even when the text is null, so the length always matches the source.
    d.text_len = s.text_len;
    d.rect = s.rect;
    d.cursor_pos = s.cursor_pos;
    d.shown = s.shown;
    d.glyphs_per_second = s.glyphs_per_second;
    // The glyph set is shared, not instantiated; display_text_free frees it only for non-instance
    // records.
    d.glyph_set = s.glyph_set;  // shared
    // The cursor and the characters are instantiated, so the instance owns them and
    // display_text_free frees them with no instance check.
    d.cursor = s.cursor ? movie_instantiate(s.cursor) : nullptr;
    instantiate_list(&s.chars, &d.chars);
}

void display_text_free(Movie *m)
{
    zeb_free(m->display_text.text);
    free_all_children(&m->display_text.chars);
    movie_free(m->display_text.cursor);
    // The glyph set belongs to the template (or, in a record built by code,
    // to whoever made it).
    if (!(m->flags & MOVIE_INSTANCE)) movie_free(m->display_text.glyph_set);
}

void display_text_free_parsed(Movie *m, zeb_array *stack)
{
    zeb_free(m->display_text.text);
    // The glyph set goes on the stack with no instance check; the cursor follows it.
    push_if(stack, m->display_text.glyph_set);
    push_if(stack, m->display_text.cursor);
}

// ---------------------------------------------------------------------------
// Sound and music

void sound_init(Movie *m)
{
    // SND_ID_NONE in the index marks no sound; channel starts at -1, volume at 1.0 and loop at 1.
    m->sound.snd_id.index = SND_ID_NONE;
    m->sound.channel = -1;
    m->sound.volume = 1.0f;
    m->sound.loop = 1;
}

void sound_clone(Movie *d, const Movie *s)
{
    // The file name is duplicated, so each record frees its own copy in sound_free.
    d->sound.file = s->sound.file ? str_dup(s->sound.file) : nullptr;
    d->sound.snd_id = s->sound.snd_id;
    d->sound.channel = s->sound.channel;
    d->sound.volume = s->sound.volume;
    d->sound.loop = s->sound.loop;
    d->sound.coalesce = s->sound.coalesce;
}

void sound_free(Movie *m)
{
    zeb_free(m->sound.file);
}

void sound_free_parsed(Movie *m, zeb_array *)
{
    zeb_free(m->sound.file);
}

void music_init(Movie *m)
{
    m->music.volume = 1.0f;
}

void music_clone(Movie *d, const Movie *s)
{
    // The struct copy first takes every field, file included; the next line must then replace the
    // file pointer with a copy, or music_free on both records would free the same string twice.
    d->music = s->music;
    d->music.file = s->music.file ? str_dup(s->music.file) : nullptr;
}

void music_free(Movie *m)
{
    zeb_free(m->music.file);
}

void music_free_parsed(Movie *m, zeb_array *)
{
    zeb_free(m->music.file);
}

// ---------------------------------------------------------------------------
// Attributes in the movie language, as bit sets of MovieAttr

constexpr uint64_t attrs(std::initializer_list<MovieAttr> list)
{
    // Folds the list into a mask with bit a set for each attribute a; attrs({ATTR_DUR}) sets only
    // bit ATTR_DUR. Duplicates set the same bit once.
    uint64_t bits = 0;
    for (MovieAttr a : list) bits |= uint64_t(1) << a;
    return bits;
}
// Each MovieAttr is a shift amount into 64 bits; shifting a uint64_t by 64 or more is undefined,
// so the enum must stay within the mask.
static_assert(ATTR_COUNT_ <= 64);

// What every type but cargo and wait takes.
constexpr uint64_t ANY = attrs({ATTR_USE_ACTION_CLOCK, ATTR_MONADIC, ATTR_ONLY_ONE});
// Only types whose rows include TIMED accept a duration.
constexpr uint64_t TIMED = attrs({ATTR_DUR});
// A place of its own on the screen.
constexpr uint64_t PLACED = attrs({ATTR_POS, ATTR_Z, ATTR_VELOCITY, ATTR_ABSOLUTE});
constexpr uint64_t MASSIVE = attrs({ATTR_GRAVITY, ATTR_MASS});
constexpr uint64_t GROUP = attrs({ATTR_LOOP, ATTR_SHUFFLE, ATTR_CHOOSE_K});
// Tweens get z and velocity but not PLACED as a whole, so they take no position of their own.
constexpr uint64_t TWEEN = TIMED | attrs({ATTR_Z, ATTR_VELOCITY, ATTR_FROM});
// The picture attributes shared by display and fill-rect.
constexpr uint64_t PICTURE = attrs({ATTR_SALPHA, ATTR_TOP_LEFT, ATTR_BLEND_ADDITIVE, ATTR_BLEND_DODGE,
                                    ATTR_BLEND_MULTIPLY});

// ---------------------------------------------------------------------------
// The table, indexed by MovieType.

// The player's part of a row: the type's work in the player and whether it
// can end by itself. The movie-language library (zebmovie, see
// libZEB/CMakeLists.txt), which the tools that only read and write movie
// files link instead of the engine, is built from these same sources with
// ZEB_MOVIE_LANGUAGE_ONLY: its rows leave this part empty, so that nothing
// in it leads to the player, drawing, the main loop or SDL.
#ifdef ZEB_MOVIE_LANGUAGE_ONLY
#define PLAYER(...) {}
#else
// Variadic because a braced list such as {a, b, c, d} holds commas the preprocessor would split
// into several arguments; __VA_ARGS__ puts them back together.
#define PLAYER(...) __VA_ARGS__
#endif

// Row 0, for MOVIE_UNDEF: empty keyword, and every other field left zero or null.
constexpr MovieTypeInfo NONE = {MOVIE_UNDEF, ""};

}  // namespace

// Grows the glyph list to MOVIE_GLYPH_COUNT slots on the first call and zeroes all of them; once
// count has reached MOVIE_GLYPH_COUNT, later calls just return the same storage.
Movie **movie_glyph_slots(Movie *m)
{
    zeb_array &glyphs = m->glyph_set.glyphs;
    if (glyphs.count < MOVIE_GLYPH_COUNT) {
        array_reserve(&glyphs, MOVIE_GLYPH_COUNT, ZEB_PTR);
        // Zeroing is needed because count is set directly rather than pushed, so every slot must
        // start as no glyph.
        std::memset(glyphs.items, 0, MOVIE_GLYPH_COUNT * ZEB_PTR);
        glyphs.count = MOVIE_GLYPH_COUNT;
    }
    return static_cast<Movie **>(glyphs.items);
}

// A row that leaves out a field gets zero or null for it: the fork row has no endless check and no
// cargo offset, and the wait row takes none of the ANY attributes and has no play work.
constexpr MovieTypeInfo movie_types[MOVIE_MAX_TYPES] = {
    NONE,
    {
        .type = MOVIE_REF,
        .keyword = "",
        .clone = ref_clone,
        .free = ref_free,
        .free_parsed = ref_free_parsed,
        .endless = PLAYER(ref_is_endless),
    },
    {
        .type = MOVIE_BOX,
        .keyword = "box",
        .body = BODY_ONE,
        .attributes = ANY | TIMED | PLACED | MASSIVE,
        .cargo_at = offsetof(Movie, box.cargo),
        .held = box_held,
        .clone = box_clone,
        .free = box_free,
        .free_parsed = box_free_parsed,
        .write = box_write,
        .load = box_load,
        .play = PLAYER({box_start, box_update, box_draw, nullptr}),
        .endless = PLAYER(box_is_endless),
    },
    {
        .type = MOVIE_PARALLEL,
        .keyword = "parallel",
        .body = BODY_GROUP,
        .attributes = ANY | TIMED | PLACED | MASSIVE | GROUP,
        .init = parallel_init,
        .children_at = offsetof(Movie, parallel.children),
        .cargo_at = offsetof(Movie, parallel.cargo),
        .clone = parallel_clone,
        .free = free_owned_children,
        .apply = parallel_apply,
        .write = parallel_write,
        .play = PLAYER({parallel_start, parallel_update, chosen_draw, nullptr}),
        .endless = PLAYER(group_is_endless),
    },
    {
        .type = MOVIE_FORK,
        .keyword = "fork",
        .body = BODY_GROUP,
        .attributes = ANY | PLACED | MASSIVE | attrs({ATTR_COUNT}),
        .init = fork_init,
        .children_at = offsetof(Movie, fork.children),
        .clone = fork_clone,
        .free = free_owned_children,
        .apply = fork_apply,
        .write = fork_write,
        .play = PLAYER({fork_start, fork_update, nullptr, nullptr}),
    },
    {
        .type = MOVIE_MOUSE_ACTION,
        .keyword = "mouse-action",
        .body = BODY_GROUP,
        .attributes = ANY | TIMED | PLACED | MASSIVE | attrs({ATTR_RECT, ATTR_TOP_LEFT, ATTR_AUTO_TOGGLE}),
        .init = mouse_action_init,
        .children_at = offsetof(Movie, mouse_action.children),
        .cargo_at = offsetof(Movie, mouse_action.cargo),
        .clone = mouse_action_clone,
        .free = free_owned_children,
        .apply = mouse_action_apply,
        .write = mouse_action_write,
        .play = PLAYER({mouse_action_start, mouse_action_update, mouse_action_draw, nullptr}),
        .endless = PLAYER(mouse_action_is_endless),
    },
    {
        .type = MOVIE_SEQUENCE,
        .keyword = "sequence",
        .body = BODY_GROUP,
        .attributes = ANY | TIMED | PLACED | MASSIVE | GROUP,
        .init = sequence_init,
        .children_at = offsetof(Movie, sequence.children),
        .cargo_at = offsetof(Movie, sequence.cargo),
        .clone = sequence_clone,
        .free = free_owned_children,
        .apply = sequence_apply,
        .write = sequence_write,
        .play = PLAYER({sequence_start, sequence_update, sequence_draw, nullptr}),
        .endless = PLAYER(group_is_endless),
    },
    {
        .type = MOVIE_DISPLAY,
        .keyword = "display",
        .body = BODY_ATTRS,
        .attributes = ANY | TIMED | PLACED | MASSIVE | PICTURE | attrs({ATTR_F, ATTR_PRE_ROTATE, ATTR_PRE_SCALE}),
        .init = display_init,
        .clone = display_clone,
        .free = display_free,
        .free_parsed = display_free_parsed,
        .apply = display_apply,
        .write = display_write,
        .load = display_load,
        .unload = display_unload,
        .play = PLAYER({nullptr, delay_like_update, display_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_FILL_RECT,
        .keyword = "fill-rect",
        .body = BODY_ATTRS,
        .attributes = ANY | TIMED | PLACED | MASSIVE | PICTURE | attrs({ATTR_FILL, ATTR_RECT, ATTR_COLOR}),
        .init = fill_rect_init,
        .clone = fill_rect_clone,
        .apply = fill_rect_apply,
        .write = fill_rect_write,
        .play = PLAYER({nullptr, delay_like_update, fill_rect_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_REPORT,
        .keyword = "report",
        .body = BODY_ATTRS,
        .attributes = ANY | attrs({ATTR_CMD}),
        .clone = report_clone,
        .free = report_free,
        .free_parsed = report_free_parsed,
        .apply = report_apply,
        .write = command_write,
        .play = PLAYER({report_start, nullptr, nullptr, nullptr}),
    },
    {
        .type = MOVIE_CARGO,
        .keyword = "cargo",
        .body = BODY_CARGO,
        .init = cargo_init,
        .clone = cargo_clone,
        .free = cargo_free,
        .free_parsed = cargo_free_parsed,
        .write = cargo_write,
    },
    {
        .type = MOVIE_TWEEN_LINEAR,
        .keyword = "tween-linear",
        .body = BODY_GROUP,
        .attributes = ANY | TWEEN | attrs({ATTR_TO, ATTR_GRAVITY, ATTR_ABSOLUTE}),
        .init = tween_linear_init,
        .children_at = offsetof(Movie, tween_linear.children),
        .cargo_at = offsetof(Movie, tween_linear.cargo),
        .clone = tween_linear_clone,
        .free = free_owned_children,
        .apply = tween_linear_apply,
        .write = tween_linear_write,
        .play = PLAYER({tween_linear_start, tween_children_update, children_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_TWEEN_BEZIER,
        .keyword = "tween-bezier",
        .body = BODY_GROUP,
        .attributes = ANY | TWEEN | attrs({ATTR_GRAVITY, ATTR_ABSOLUTE, ATTR_T0, ATTR_CONTROL_POINTS, ATTR_G0_CONTINUOUS,
                                          ATTR_G1_CONTINUOUS, ATTR_C0_CONTINUOUS, ATTR_C1_CONTINUOUS}),
        .init = tween_bezier_init,
        .children_at = offsetof(Movie, tween_bezier.children),
        .cargo_at = offsetof(Movie, tween_bezier.cargo),
        .clone = tween_bezier_clone,
        .free = tween_bezier_free,
        .free_parsed = tween_bezier_free_parsed,
        .apply = tween_bezier_apply,
        .write = tween_bezier_write,
        .load = tween_bezier_load,
        .play = PLAYER({tween_bezier_start, tween_bezier_update, children_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_TWEEN_ALPHA,
        .keyword = "tween-alpha",
        .body = BODY_GROUP,
        .attributes = ANY | TWEEN | attrs({ATTR_TO}),
        .init = tween_alpha_init,
        .children_at = offsetof(Movie, tween_alpha.children),
        .cargo_at = offsetof(Movie, tween_alpha.cargo),
        .clone = tween_alpha_clone,
        .free = free_owned_children,
        .apply = tween_alpha_apply,
        .write = tween_alpha_write,
        .play = PLAYER({tween_alpha_start, tween_alpha_update, children_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_TWEEN_COLOR,
        .keyword = "tween-color",
        .body = BODY_GROUP,
        .attributes = ANY | TWEEN | attrs({ATTR_TO}),
        .init = tween_color_init,
        .children_at = offsetof(Movie, tween_color.children),
        .cargo_at = offsetof(Movie, tween_color.cargo),
        .clone = tween_color_clone,
        .free = free_owned_children,
        .apply = tween_color_apply,
        .write = tween_color_write,
        .play = PLAYER({tween_color_start, tween_color_update, tween_color_draw, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_DELAY,
        .keyword = "delay",
        .body = BODY_DELAY,
        .attributes = ANY | TIMED,
        .play = PLAYER({nullptr, delay_like_update, nullptr, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_GLYPH_SET,
        .keyword = "glyph-set",
        .body = BODY_ATTRS,
        .attributes = ANY | attrs({ATTR_COLOR, ATTR_FOLD_CASE, ATTR_GLYPH_WIDTH, ATTR_LINE_HEIGHT, ATTR_USE_GFX, ATTR_GLYPH}),
        .init = glyph_set_init,
        .children_at = offsetof(Movie, glyph_set.glyphs),
        .clone = glyph_set_clone,
        .free = glyph_set_free,
        .apply = glyph_set_apply,
        .write = glyph_set_write,
    },
    {
        .type = MOVIE_DISPLAY_TEXT,
        .keyword = "display-text",
        .body = BODY_ONE,
        .attributes = ANY | TIMED | PLACED | attrs({ATTR_RECT, ATTR_TEXT, ATTR_WRAP, ATTR_EDITABLE, ATTR_CURSOR,
                                                    ATTR_GLYPHS_PER_SECOND, ATTR_ALIGN_LEFT, ATTR_ALIGN_RIGHT,
                                                    ATTR_ALIGN_CENTER, ATTR_VALIGN_TOP, ATTR_VALIGN_BOTTOM,
                                                    ATTR_VALIGN_CENTER}),
        .init = display_text_init,
        .children_at = offsetof(Movie, display_text.chars),
        .held = display_text_held,
        .clone = display_text_clone,
        .free = display_text_free,
        .free_parsed = display_text_free_parsed,
        .apply = display_text_apply,
        .write = display_text_write,
        .load = display_text_load,
        // The text module installs the drawing and typing (text_install).
        .play = PLAYER({nullptr, delay_like_update, nullptr, nullptr}),
        .endless = PLAYER(timeless_is_endless),
    },
    {
        .type = MOVIE_SOUND,
        .keyword = "sound",
        .body = BODY_ATTRS,
        .attributes = ANY | TIMED | attrs({ATTR_F, ATTR_VOLUME, ATTR_LOOP, ATTR_CHANNEL, ATTR_COALESCE}),
        .init = sound_init,
        .clone = sound_clone,
        .free = sound_free,
        .free_parsed = sound_free_parsed,
        .apply = sound_apply,
        .write = sound_write,
        .load = sound_load,
        .unload = sound_unload,
        // Ends at once; the sound module installs the playing (snd_install).
        .play = PLAYER({end_at_once, delay_like_update, nullptr, nullptr}),
        .endless = PLAYER(media_is_endless),
    },
    {
        .type = MOVIE_MUSIC,
        .keyword = "music",
        .body = BODY_ATTRS,
        .attributes = ANY | attrs({ATTR_F, ATTR_VOLUME, ATTR_CYCLES, ATTR_FADE_IN, ATTR_FADE_OUT, ATTR_START_OFFSET}),
        .init = music_init,
        .clone = music_clone,
        .free = music_free,
        .free_parsed = music_free_parsed,
        .apply = music_apply,
        .write = music_write,
        .load = music_load,
        .unload = music_unload,
        // Ends at once; the sound module installs the playing (snd_install).
        .play = PLAYER({end_at_once, delay_like_update, nullptr, nullptr}),
        .endless = PLAYER(media_is_endless),
    },
    {
        .type = MOVIE_WAIT,
        .keyword = "wait",
        .body = BODY_ATTRS,
        .attributes = attrs({ATTR_CMD}),
        .clone = wait_clone,
        .free = wait_free,
        .free_parsed = wait_free_parsed,
        .apply = wait_apply,
        .write = command_write,
    },
};

namespace {

// Runs at compile time over every index and fails on the first row whose type differs from its
// index.
constexpr bool rows_in_order()
{
    for (uint32_t t = 0; t < MOVIE_MAX_TYPES; t++)
        if (movie_types[t].type != t) return false;
    return true;
}
// A missing row shifts the later rows or leaves zero-filled rows at the end; such a row's type no
// longer matches its index, so the build stops here.
static_assert(rows_in_order(), "every row sits at the index of its type");

}  // namespace
