// Names and lookups over movie trees, reference resolution, load problems and
// the media load walks.
//
// Every walk keeps its own stack on the heap: movie trees come from data
// files and may be deep, and references may even lead round in a circle, so
// nothing here recurses on the C++ stack. Searches expand each reference
// target once per search (a second visit could not find anything new), which
// also ends circular references.
#include <cstring>

#include "zeb_movie.h"
#include "zeb_movie_type_work.h"
#include "zeb_movie_types.h"

static bool names_equal(const char *a, const char *b)
{
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

namespace {

// ---------------------------------------------------------------------------
// A set of movie pointers (open addressing, linear probing, grows at half
// load) for the walks' bookkeeping.

struct PtrSet {
    uintptr_t *slots;  // 0 empty, 1 removed, else a pointer
    uint32_t capacity; // a power of two, or 0
    uint32_t used;     // slots not empty (removed ones included)
};

constexpr uintptr_t PTR_REMOVED = 1;

uint32_t ptr_hash(uintptr_t p)
{
    uint64_t h = uint64_t(p) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 32);
}

void ptrset_free(PtrSet *s)
{
    zeb_free(s->slots);
    *s = {nullptr, 0, 0};
}

bool ptrset_has(const PtrSet *s, const void *p)
{
    if (!s->capacity) return false;
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    for (uint32_t i = ptr_hash(key) & (s->capacity - 1);; i = (i + 1) & (s->capacity - 1)) {
        if (s->slots[i] == key) return true;
        if (s->slots[i] == 0) return false;
    }
}

void ptrset_add(PtrSet *s, const void *p);

void ptrset_grow(PtrSet *s)
{
    PtrSet old = *s;
    uint32_t live = 0;
    for (uint32_t i = 0; i < old.capacity; i++) live += old.slots[i] > PTR_REMOVED;
    // Mostly removed entries: same size, just swept.
    s->capacity = old.capacity == 0 ? 64 : live * 4 < old.capacity ? old.capacity : old.capacity * 2;
    s->slots = static_cast<uintptr_t *>(zeb_alloc_zeroed(s->capacity, sizeof(uintptr_t)));
    s->used = 0;
    for (uint32_t i = 0; i < old.capacity; i++)
        if (old.slots[i] > PTR_REMOVED) ptrset_add(s, reinterpret_cast<void *>(old.slots[i]));
    zeb_free(old.slots);
}

// Adds p (not already present).
void ptrset_add(PtrSet *s, const void *p)
{
    if ((s->used + 1) * 2 > s->capacity) ptrset_grow(s);
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    uint32_t i = ptr_hash(key) & (s->capacity - 1);
    while (s->slots[i] > PTR_REMOVED) i = (i + 1) & (s->capacity - 1);
    if (s->slots[i] == 0) s->used++;
    s->slots[i] = key;
}

void ptrset_remove(PtrSet *s, const void *p)
{
    if (!s->capacity) return;
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    for (uint32_t i = ptr_hash(key) & (s->capacity - 1); s->slots[i]; i = (i + 1) & (s->capacity - 1)) {
        if (s->slots[i] == key) {
            s->slots[i] = PTR_REMOVED;
            return;
        }
    }
}

// Work stacks grow by doubling: a deep tree must not cost a copy per level.
void stack_make_room(zeb_array *a, size_t size)
{
    if (a->count == a->capacity) array_reserve(a, a->capacity ? a->capacity * 2 : 64, size);
}

void stack_push(zeb_array *a, void *item)
{
    stack_make_room(a, ZEB_PTR);
    array_push(a, item);
}

// ---------------------------------------------------------------------------
// Pre-order walk over the slots that hold movies

struct SlotWalk {
    zeb_array stack;      // Movie ** slots still to visit
    bool follow_refs;
    PtrSet expanded;      // reference targets already pushed
};

void walk_begin(SlotWalk *w, Movie **start, bool follow_refs)
{
    array_init(&w->stack);
    w->stack.step = 64;
    w->follow_refs = follow_refs;
    w->expanded = {nullptr, 0, 0};
    if (start && *start) stack_push(&w->stack, start);
}

void walk_end(SlotWalk *w)
{
    array_free_storage(&w->stack);
    ptrset_free(&w->expanded);
}

void push_slot(SlotWalk *w, Movie **slot)
{
    if (*slot) stack_push(&w->stack, slot);
}

// Queues what lies below m so that it comes out in traversal order: the
// children, the movies the type holds besides (a display-text's glyph set and
// cursor, a box's child), then a reference's target.
void push_below(SlotWalk *w, Movie *m)
{
    if (m->type == MOVIE_REF && w->follow_refs && m->ref.target) {
        Movie *t = m->ref.target;
        if (!ptrset_has(&w->expanded, t)) {
            ptrset_add(&w->expanded, t);
            stack_push(&w->stack, &m->ref.target);
        }
    }
    if (const auto held = movie_type_info(m->type)->held) {
        Movie **slots[MOVIE_HELD_MAX];
        for (uint32_t i = held(m, slots); i-- > 0;) push_slot(w, slots[i]);
    }
    if (zeb_array *c = movie_children(m)) {
        for (uint32_t i = c->count; i-- > 0;) {
            Movie **slot = static_cast<Movie **>(c->items) + i;
            push_slot(w, slot);
        }
    }
}

// Next slot in traversal order, or none when the walk is over.
Movie **walk_next(SlotWalk *w)
{
    if (w->stack.count == 0) return nullptr;
    Movie **slot = static_cast<Movie **>(array_pop(&w->stack));
    push_below(w, *slot);
    return slot;
}

template <typename Match>
Movie **find_slot_where(Movie **start, Match match)
{
    SlotWalk w;
    walk_begin(&w, start, true);
    Movie **hit = nullptr;
    while (Movie **slot = walk_next(&w)) {
        Movie *m = *slot;
        if (m->type != MOVIE_REF && match(m)) {
            hit = slot;
            break;
        }
    }
    walk_end(&w);
    return hit;
}

// The first hit of find_slot_where over each movie of the list in order. One
// walk serves the whole list: a reference target expanded while an earlier
// movie was searched in vain holds no match, so it is not searched again.
template <typename Match>
Movie *find_in_list_where(const zeb_array *list, Match match)
{
    SlotWalk w;
    walk_begin(&w, nullptr, true);
    Movie *hit = nullptr;
    for (uint32_t i = 0; !hit && i < list->count; i++) {
        push_slot(&w, static_cast<Movie **>(list->items) + i);
        while (Movie **slot = walk_next(&w)) {
            Movie *m = *slot;
            if (m->type != MOVIE_REF && match(m)) {
                hit = m;
                break;
            }
        }
    }
    walk_end(&w);
    return hit;
}

}  // namespace

// ---------------------------------------------------------------------------
// Searches

Movie **movie_find_slot(Movie **slot, const char *name)
{
    if (!slot || !*slot || !name) return nullptr;
    return find_slot_where(slot, [name](const Movie *m) { return names_equal(m->name, name); });
}

Movie *movie_find(Movie *m, const char *name)
{
    Movie **slot = movie_find_slot(&m, name);
    return slot ? *slot : nullptr;
}

Movie *movie_list_find(const zeb_array *list, const char *name)
{
    if (!list || !name) return nullptr;
    return find_in_list_where(list, [name](const Movie *m) { return names_equal(m->name, name); });
}

Movie *movie_find_type(Movie *m, MovieType type)
{
    if (!m) return nullptr;
    Movie **slot = find_slot_where(&m, [type](const Movie *x) { return x->type == type; });
    return slot ? *slot : nullptr;
}

Movie *movie_list_find_type(const zeb_array *list, MovieType type)
{
    if (!list) return nullptr;
    return find_in_list_where(list, [type](const Movie *m) { return m->type == type; });
}

Movie *movie_list_replace(zeb_array *list, const char *name, Movie *replacement)
{
    if (!list) return nullptr;
    for (uint32_t i = 0; i < list->count; i++) {
        Movie **slot = movie_find_slot(static_cast<Movie **>(list->items) + i, name);
        if (slot) {
            Movie *old = *slot;
            *slot = replacement;
            return old;
        }
    }
    return nullptr;
}

void movie_list_remove(zeb_array *list, const char *name)
{
    movie_free(movie_list_replace(list, name, nullptr));
}

void movie_flatten(Movie *m, zeb_array *list)
{
    SlotWalk w;
    walk_begin(&w, &m, false);
    while (Movie **slot = walk_next(&w)) stack_push(list, *slot);
    walk_end(&w);
}

static Movie *cargo_search(Movie *cargo, const char *name, bool free_only)
{
    if (!cargo || cargo->type != MOVIE_CARGO) return nullptr;
    const zeb_array *entries = &cargo->cargo.children;
    for (uint32_t i = 0; i < entries->count; i++) {
        Movie *e = static_cast<Movie *>(array_get(entries, i));
        if (!e || !names_equal(e->name, name)) continue;
        if (free_only && e->type == MOVIE_REF && e->ref.target) continue;
        return e;
    }
    return nullptr;
}

Movie *cargo_find_free(Movie *cargo, const char *name)
{
    return cargo_search(cargo, name, true);
}

Movie *cargo_find(Movie *cargo, const char *name)
{
    return cargo_search(cargo, name, false);
}

// ---------------------------------------------------------------------------
// Load problems

static zeb_array load_problems = {0, 0, 16, nullptr};

void load_problem_add(const char *message, const char *file, int line)
{
    LoadProblem p;
    p.message = str_dup(message ? message : "");
    p.file = file ? str_dup(file) : nullptr;
    p.line = line;
    array_push_copy(&load_problems, &p, sizeof p);
}

uint32_t load_problem_count(void)
{
    return load_problems.count;
}

const LoadProblem *load_problem_get(uint32_t i)
{
    return i < load_problems.count ? array_item<LoadProblem>(&load_problems, i) : nullptr;
}

void load_problems_clear(void)
{
    for (uint32_t i = 0; i < load_problems.count; i++) {
        LoadProblem *p = array_item<LoadProblem>(&load_problems, i);
        zeb_free(p->message);
        zeb_free(p->file);
    }
    array_free_storage(&load_problems);
}

// ---------------------------------------------------------------------------
// Reference resolution

int movie_resolve_refs(const zeb_array *list, MovieResolver resolver, void *arg)
{
    if (!list) return 1;
    // Names the resolver does not know are looked up in every movie of every
    // tree, tree by tree in list order, each movie before what lies below it,
    // following the references resolved so far. Searching the top-level
    // movies is enough: a movie below one of them can only match where the
    // search from its top-level movie would already have matched.
    int ok = 1;
    SlotWalk w;
    for (uint32_t i = 0; ok && i < list->count; i++) {
        Movie *top = static_cast<Movie *>(array_get(list, i));
        walk_begin(&w, &top, false);
        while (Movie **slot = walk_next(&w)) {
            Movie *m = *slot;
            if (m->type != MOVIE_REF || m->ref.target) continue;
            Movie *target = (resolver && m->name) ? resolver(m->name, arg) : nullptr;
            if (!target) target = movie_list_find(list, m->name);
            if (!target) {
                char *msg = str_printf("unresolved reference $%s", m->name ? m->name : "");
                load_problem_add(msg, nullptr, 0);
                zeb_free(msg);
                ok = 0;
                break;
            }
            m->ref.target = target;
        }
        walk_end(&w);
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Media load walks

static int no_load_movie(Movie *, zeb_wad *) { return 1; }
static void no_unload_movie(Movie *) {}
static int no_load_music(const char *, zeb_wad *) { return 1; }
static void no_unload_music(const char *) {}

static constexpr MovieMedia no_media = {
    no_load_movie, no_unload_movie, no_load_movie, no_unload_movie, no_load_music, no_unload_music,
};
static MovieMedia media = no_media;

void movie_set_media(const MovieMedia *m)
{
    media = m ? *m : no_media;
    if (!media.load_display) media.load_display = no_load_movie;
    if (!media.unload_display) media.unload_display = no_unload_movie;
    if (!media.load_sound) media.load_sound = no_load_movie;
    if (!media.unload_sound) media.unload_sound = no_unload_movie;
    if (!media.load_music) media.load_music = no_load_music;
    if (!media.unload_music) media.unload_music = no_unload_music;
}

namespace {

// One movie of the load walk in progress.
struct LoadFrame {
    Movie *m;
    uint32_t next;  // next child to load, then the type's next load step
    uint32_t step;  // LOAD_* below
};

enum : uint32_t {
    LOAD_CHILDREN,  // loading children one by one
    LOAD_OWN,       // children done; the type's own steps (next counts them)
};

struct LoadWalk {
    zeb_array frames;  // LoadFrame records
    PtrSet on_path;
    zeb_wad *wad;
};

Movie *follow_refs(Movie *m)
{
    // A chain of references that leads back on itself ends with none.
    Movie *start = m;
    uint32_t hops = 0;
    while (m && m->type == MOVIE_REF) {
        m = m->ref.target;
        if (m == start || ++hops > 100000) return nullptr;
    }
    return m;
}

// Starts loading m. Returns 0 when there is nothing to push and the result
// is already known (in *result).
bool load_enter(LoadWalk *w, Movie *m, int *result)
{
    m = follow_refs(m);
    if (!m) {
        *result = 0;
        return false;
    }
    // A movie that is already being loaded further up (a circle through a
    // reference) has nothing more to load.
    if (ptrset_has(&w->on_path, m)) {
        *result = 1;
        return false;
    }
    ptrset_add(&w->on_path, m);
    LoadFrame f = {m, 0, LOAD_CHILDREN};
    stack_make_room(&w->frames, sizeof f);
    array_push_copy(&w->frames, &f, sizeof f);
    return true;
}

}  // namespace

int movie_load_resources(Movie *start, zeb_wad *wad)
{
    LoadWalk w;
    array_init(&w.frames);
    w.on_path = {nullptr, 0, 0};
    w.wad = wad;
    int result = 1;
    bool returned = false;  // result holds the value of a finished sub-walk
    if (load_enter(&w, start, &result)) {
        while (w.frames.count) {
            LoadFrame *f = array_item<LoadFrame>(&w.frames, w.frames.count - 1);
            Movie *m = f->m;
            Movie *sub = nullptr;  // movie to descend into
            bool done = false;     // frame finished with result
            switch (f->step) {
            case LOAD_CHILDREN: {
                if (returned && result == 0) {
                    done = true;
                    break;
                }
                zeb_array *c = movie_children(m);
                while (c && f->next < c->count && !array_get(c, f->next)) f->next++;
                if (c && f->next < c->count) {
                    sub = static_cast<Movie *>(array_get(c, f->next++));
                    break;
                }
                f->step = LOAD_OWN;
                f->next = 0;
                returned = false;
                continue;
            }
            case LOAD_OWN: {
                const auto load = movie_type_info(m->type)->load;
                if (f->next == 0) result = 1;
                done = !load || load(m, w.wad, f->next++, &result, &sub);
                break;
            }
            }
            if (sub) {
                returned = false;
                if (!load_enter(&w, sub, &result)) returned = true;
                continue;
            }
            if (done) {
                ptrset_remove(&w.on_path, m);
                w.frames.count--;
                returned = true;
            }
        }
    }
    array_free_storage(&w.frames);
    ptrset_free(&w.on_path);
    return result;
}

void movie_unload_resources(Movie *start)
{
    // Work items: a movie whose children are still to be queued (low bit 0),
    // or a movie whose own media comes next (low bit 1).
    zeb_array stack;
    array_init(&stack);
    stack.step = 64;
    PtrSet entered = {nullptr, 0, 0};
    auto enter = [&](Movie *m) {
        m = follow_refs(m);
        // Each movie is unloaded once per walk: a second unload would only
        // release what the first one already released.
        if (!m || ptrset_has(&entered, m)) return;
        ptrset_add(&entered, m);
        stack_push(&stack, reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(m) | 1u));
        if (zeb_array *c = movie_children(m))
            for (uint32_t i = c->count; i-- > 0;)
                if (Movie *child = static_cast<Movie *>(array_get(c, i))) stack_push(&stack, child);
    };
    enter(start);
    while (stack.count) {
        uintptr_t item = reinterpret_cast<uintptr_t>(array_pop(&stack));
        Movie *m = reinterpret_cast<Movie *>(item & ~uintptr_t(1));
        if (!(item & 1)) {
            enter(m);
            continue;
        }
        // Queue the held movies (a box's child; a text's glyph set, then its
        // cursor), then release the type's own media.
        const MovieTypeInfo *info = movie_type_info(m->type);
        if (info->held) {
            Movie **slots[MOVIE_HELD_MAX];
            for (uint32_t i = info->held(m, slots); i-- > 0;)
                if (*slots[i]) stack_push(&stack, *slots[i]);
        }
        if (info->unload) info->unload(m);
    }
    array_free_storage(&stack);
    ptrset_free(&entered);
}

// ---------------------------------------------------------------------------
// Each type's steps in the load walk, and its media unloading

bool box_load(Movie *m, zeb_wad *, uint32_t step, int *result, Movie **sub)
{
    // The child's own outcome does not matter.
    if (step == 0 && m->box.child) {
        *sub = m->box.child;
        return false;
    }
    *result = 1;
    return true;
}

bool display_load(Movie *m, zeb_wad *wad, uint32_t, int *result, Movie **)
{
    *result = media.load_display(m, wad);
    return true;
}

bool tween_bezier_load(Movie *m, zeb_wad *, uint32_t, int *, Movie **)
{
    bezier_apply_continuity(m);
    return true;
}

// The glyph set first (without one there is nothing to show text with), then
// the cursor when the glyph set loaded.
bool display_text_load(Movie *m, zeb_wad *, uint32_t step, int *result, Movie **sub)
{
    const MovieDisplayTextFields &t = m->display_text;
    if (step == 0) {
        *sub = t.glyph_set;
        *result = t.glyph_set ? *result : 0;
        return !t.glyph_set;
    }
    if (step == 1 && *result && t.cursor) {
        *sub = t.cursor;
        return false;
    }
    return true;
}

bool sound_load(Movie *m, zeb_wad *wad, uint32_t, int *result, Movie **)
{
    *result = media.load_sound(m, wad);
    return true;
}

bool music_load(Movie *m, zeb_wad *wad, uint32_t, int *result, Movie **)
{
    if (m->music.file) *result = media.load_music(m->music.file, wad);
    return true;
}

void display_unload(Movie *m)
{
    if (m->display.surface) media.unload_display(m);
}

void sound_unload(Movie *m)
{
    media.unload_sound(m);
}

void music_unload(Movie *m)
{
    if (m->music.file) media.unload_music(m->music.file);
}
