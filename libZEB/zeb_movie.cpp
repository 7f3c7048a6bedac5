// Movie records: allocation with defaults, cloning, shared instances, freeing.
// What differs between types comes from the table of movie types.
#include "zeb_movie.h"

#include <cstring>

#include "zeb_keyed.h"
#include "zeb_movie_type_work.h"
#include "zeb_movie_types.h"

const char *movie_type_keyword(uint32_t type)
{
    return movie_type_info(type)->keyword;
}

// ---------------------------------------------------------------------------
// Placements

Placement *placement_new(uint32_t target, uint32_t dist)
{
    Placement *pl = zeb_new_zeroed<Placement>();
    pl->target = target & 15u;
    pl->dist = dist & 15u;
    return pl;
}

static Placement *placement_copy(const Placement *src)
{
    Placement *pl = placement_new(src->target, src->dist);
    std::memcpy(pl->p, src->p, sizeof pl->p);
    return pl;
}

void movie_add_placement(Movie *m, const Placement *pl)
{
    Placement **tail = &m->placements;
    while (*tail) tail = &(*tail)->next;
    *tail = placement_copy(pl);
}

void placement_list_free(Placement *list)
{
    while (list) {
        Placement *next = list->next;
        zeb_free(list);
        list = next;
    }
}

// ---------------------------------------------------------------------------
// Allocation and the per-type constructors

Movie *movie_alloc(void)
{
    Movie *m = zeb_new_zeroed<Movie>();
    m->body.mass = 1.0f;
    m->body.radius = 1.0f;
    m->alpha = 1.0f;
    return m;
}

Movie *movie_new(MovieType type)
{
    if (type == MOVIE_UNDEF || type >= MOVIE_MAX_TYPES) return nullptr;
    Movie *m = movie_alloc();
    m->type = type;
    if (const auto init = movie_type_info(type)->init) init(m);
    return m;
}

// ---------------------------------------------------------------------------
// Children and cargo

zeb_array *movie_children(Movie *m)
{
    const uint16_t at = m ? movie_type_info(m->type)->children_at : 0;
    return at ? reinterpret_cast<zeb_array *>(reinterpret_cast<char *>(m) + at) : nullptr;
}

const zeb_array *movie_children(const Movie *m)
{
    return movie_children(const_cast<Movie *>(m));
}

bool movie_has_children(const Movie *m)
{
    const zeb_array *c = movie_children(m);
    return c && c->count > 0;
}

Movie **movie_cargo_slot(Movie *m)
{
    const uint16_t at = m ? movie_type_info(m->type)->cargo_at : 0;
    return at ? reinterpret_cast<Movie **>(reinterpret_cast<char *>(m) + at) : nullptr;
}

Movie *movie_cargo(const Movie *m)
{
    Movie **slot = movie_cargo_slot(const_cast<Movie *>(m));
    return slot ? *slot : nullptr;
}

// ---------------------------------------------------------------------------
// Cloning

static Movie *clone_common(const Movie *src)
{
    Movie *m = movie_new(src->type);
    if (!m) return nullptr;
    m->name = src->name ? str_dup(src->name) : nullptr;
    m->body = src->body;
    // The monadic mark on an instance means "the shared instance, kept in the
    // table": movie_instantiate sets it on the clone it keeps there. Any other
    // clone belongs to its owner, who frees it.
    m->flags = (src->flags | MOVIE_INSTANCE) & ~MOVIE_MONADIC;
    m->z = src->z;
    m->alpha = src->alpha;
    m->duration = src->duration;
    m->overshoot = src->overshoot;
    m->char_code = src->char_code;
    bool has_dur = false;
    for (const Placement *pl = src->placements; pl; pl = pl->next) {
        movie_add_placement(m, pl);
        if (pl->target == PLACE_DUR) has_dur = true;
    }
    // A clone whose duration comes from a random placement needs a non-zero
    // duration until the placement is applied at start.
    if (m->duration == 0 && has_dur) m->duration = 1000;
    return m;
}

// The movies being cloned, outermost first. A reference whose target is
// among them leads round in a circle (a movie that refers to itself, directly
// or through others): its copy gets no target instead of an endless copy.
static zeb_array clone_path = {0, 0, 16, nullptr};

static bool cloning(const Movie *m)
{
    for (uint32_t i = 0; i < clone_path.count; i++)
        if (array_get(&clone_path, i) == m) return true;
    return false;
}

Movie *movie_clone(const Movie *src)
{
    if (!src || src->type == MOVIE_UNDEF || src->type >= MOVIE_MAX_TYPES) return nullptr;
    array_push(&clone_path, const_cast<Movie *>(src));
    Movie *m = clone_common(src);
    if (const auto clone = movie_type_info(src->type)->clone) clone(m, src);
    clone_path.count--;
    if (clone_path.count == 0) array_free_storage(&clone_path);
    return m;
}

// A reference whose target is being cloned further out leads round in a
// circle: its copy gets no target.
void ref_clone(Movie *m, const Movie *src)
{
    Movie *target = src->ref.target;
    if (target && cloning(target)) {
        zeb_warn("reference $%s leads back to itself", src->name ? src->name : "");
        target = nullptr;
    }
    m->ref.target = target ? movie_instantiate(target) : nullptr;
    m->ref.owns_target = src->ref.owns_target;
}

// ---------------------------------------------------------------------------
// Shared instances of monadic movies

static KeyedTable monadic_instances = {KEYED_DEFAULT_BUCKETS, nullptr};

Movie *movie_instantiate(Movie *m)
{
    if (!m) return nullptr;
    if (!(m->flags & MOVIE_MONADIC)) return movie_clone(m);
    if (!m->name) {
        // Without a name nothing can share it: an ordinary instance, which
        // its owner frees (with the flag kept, nobody ever would).
        Movie *inst = movie_clone(m);
        if (inst) inst->flags &= ~MOVIE_MONADIC;
        return inst;
    }
    uint32_t len = uint32_t(std::strlen(m->name) + 1);
    if (Movie *shared = static_cast<Movie *>(keyed_get(&monadic_instances, m->name, len)))
        return shared;
    Movie *inst = movie_clone(m);
    if (inst) {
        inst->flags |= MOVIE_MONADIC;
        keyed_insert(&monadic_instances, m->name, len, inst);
    }
    return inst;
}

// ---------------------------------------------------------------------------
// Freeing

// Releases everything m owns, but not the record itself.
static void free_parts(Movie *m)
{
    // The cargo record goes with its entries.
    if (Movie **slot = movie_cargo_slot(m); slot && *slot) {
        Movie *cargo = *slot;
        *slot = nullptr;
        movie_free(cargo);
    }
    placement_list_free(m->placements);
    m->placements = nullptr;

    if (const auto free = movie_type_info(m->type)->free) free(m);
    zeb_free(m->name);
    zeb_free(m->doc);
    m->name = m->doc = nullptr;
}

void movie_free(Movie *m)
{
    if (!m || (m->flags & MOVIE_MONADIC)) return;
    free_parts(m);
    zeb_free(m);
}

void movie_list_free(zeb_array *list)
{
    movie_list_truncate(list, 0);
}

void movie_list_truncate(zeb_array *list, uint32_t n)
{
    if (n > list->count) n = list->count;
    for (uint32_t i = n; i < list->count; i++) {
        movie_free(static_cast<Movie *>(array_get(list, i)));
        array_set(list, i, nullptr);
    }
    list->count = n;
}

void movie_monadic_reset(void)
{
    zeb_array instances;
    array_init(&instances);
    zeb_array keys;
    array_init(&keys);
    keyed_keys(&monadic_instances, &keys);
    for (uint32_t i = 0; i < keys.count; i++) {
        const char *key = static_cast<const char *>(array_get(&keys, i));
        array_push(&instances, keyed_get(&monadic_instances, key, uint32_t(std::strlen(key) + 1)));
    }
    array_free_storage(&keys);
    keyed_clear(&monadic_instances);
    // Shared instances may hold one another: every record stays (still
    // marked monadic, so no one frees it on the way) until all their parts
    // are gone.
    for (uint32_t i = 0; i < instances.count; i++)
        if (Movie *m = static_cast<Movie *>(array_get(&instances, i))) free_parts(m);
    for (uint32_t i = 0; i < instances.count; i++) zeb_free(array_get(&instances, i));
    array_free_storage(&instances);
}
