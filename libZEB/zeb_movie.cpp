// Movie records: allocation with defaults, cloning, shared instances, freeing.
#include "zeb_movie.h"

#include <cstring>

#include "zeb_keyed.h"

// ---------------------------------------------------------------------------
// Type keywords

static constexpr const char *type_keywords[MOVIE_MAX_TYPES + 1] = {
    "",              "",             "box",          "parallel",    "fork",
    "mouse-action",  "sequence",     "display",      "fill-rect",   "report",
    "cargo",         "tween-linear", "tween-bezier", "tween-alpha", "tween-color",
    "delay",         "glyph-set",    "display-text", "sound",       "music",
    "wait",          "",
};
static_assert(MOVIE_WAIT == 20 && MOVIE_MAX_TYPES == 21);

const char *movie_type_keyword(uint32_t type)
{
    return type <= MOVIE_MAX_TYPES ? type_keywords[type] : "";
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

static void init_children(zeb_array *a)
{
    array_init(a);
    a->step = MOVIE_CHILDREN_STEP;
}

static void new_nothing(Movie *) {}

static void new_box(Movie *) {}

static void new_parallel(Movie *m)
{
    m->parallel.loop = 1;
    m->parallel.passes = 1;
    init_children(&m->parallel.children);
}

static void new_fork(Movie *m)
{
    m->fork.copies = 1;
    init_children(&m->fork.children);
}

static void new_mouse_action(Movie *m)
{
    m->mouse_action.auto_toggle = 1;
    init_children(&m->mouse_action.children);
}

static void new_sequence(Movie *m)
{
    m->sequence.loop = 1;
    m->sequence.passes = 1;
    init_children(&m->sequence.children);
}

static void new_display(Movie *m)
{
    m->display.pre_scale = {1.0f, 1.0f};
}

static void new_fill_rect(Movie *m)
{
    m->fill_rect.color = 0x000000FFu;
    m->fill_rect.fill = 1;
}

static void new_cargo(Movie *m)
{
    init_children(&m->cargo.children);
}

static void new_tween_linear(Movie *m)
{
    init_children(&m->tween_linear.children);
}

static void new_tween_bezier(Movie *m)
{
    MovieTweenBezierFields &b = m->tween_bezier;
    b.g0_continuous = b.g1_continuous = b.c0_continuous = b.c1_continuous = 1;
    array_init(&b.segments);
    init_children(&b.children);
}

static void new_tween_alpha(Movie *m)
{
    m->tween_alpha.from = 1.0f;
    init_children(&m->tween_alpha.children);
}

static void new_tween_color(Movie *m)
{
    m->tween_color.from = 0xFFFFFFFFu;
    m->tween_color.to = 0x000000FFu;
    m->tween_color.cur_color = 0xFFFFFFFFu;
    init_children(&m->tween_color.children);
}

static void new_glyph_set(Movie *m)
{
    MovieGlyphSetFields &g = m->glyph_set;
    g.color = 0x7F7F7FFFu;
    g.glyph_width = 8.0f;
    g.line_height = 14.0f;
    init_children(&g.glyphs);
    array_reserve(&g.glyphs, MOVIE_GLYPH_COUNT, ZEB_PTR);
    std::memset(g.glyphs.items, 0, MOVIE_GLYPH_COUNT * ZEB_PTR);
    g.glyphs.count = MOVIE_GLYPH_COUNT;
}

static void new_display_text(Movie *m)
{
    init_children(&m->display_text.chars);
}

static void new_sound(Movie *m)
{
    m->sound.snd_id.index = SND_ID_NONE;
    m->sound.channel = -1;
    m->sound.volume = 1.0f;
    m->sound.loop = 1;
}

static void new_music(Movie *m)
{
    m->music.volume = 1.0f;
}

using MovieInit = void (*)(Movie *);

// One constructor per type, indexed by MovieType.
static constexpr MovieInit movie_inits[MOVIE_MAX_TYPES] = {
    nullptr,          new_nothing,      new_box,          new_parallel,
    new_fork,         new_mouse_action, new_sequence,     new_display,
    new_fill_rect,    new_nothing,      new_cargo,        new_tween_linear,
    new_tween_bezier, new_tween_alpha,  new_tween_color,  new_nothing,
    new_glyph_set,    new_display_text, new_sound,        new_music,
    new_nothing,
};

Movie *movie_new(MovieType type)
{
    if (type == MOVIE_UNDEF || type >= MOVIE_MAX_TYPES) return nullptr;
    Movie *m = movie_alloc();
    m->type = type;
    movie_inits[type](m);
    return m;
}

// ---------------------------------------------------------------------------
// Children and cargo

zeb_array *movie_children(Movie *m)
{
    if (!m) return nullptr;
    switch (m->type) {
    case MOVIE_PARALLEL: return &m->parallel.children;
    case MOVIE_FORK: return &m->fork.children;
    case MOVIE_MOUSE_ACTION: return &m->mouse_action.children;
    case MOVIE_SEQUENCE: return &m->sequence.children;
    case MOVIE_TWEEN_LINEAR: return &m->tween_linear.children;
    case MOVIE_TWEEN_BEZIER: return &m->tween_bezier.children;
    case MOVIE_TWEEN_ALPHA: return &m->tween_alpha.children;
    case MOVIE_TWEEN_COLOR: return &m->tween_color.children;
    case MOVIE_GLYPH_SET: return &m->glyph_set.glyphs;
    case MOVIE_DISPLAY_TEXT: return &m->display_text.chars;
    default: return nullptr;
    }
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
    if (!m) return nullptr;
    switch (m->type) {
    case MOVIE_BOX: return &m->box.cargo;
    case MOVIE_PARALLEL: return &m->parallel.cargo;
    case MOVIE_MOUSE_ACTION: return &m->mouse_action.cargo;
    case MOVIE_SEQUENCE: return &m->sequence.cargo;
    case MOVIE_TWEEN_LINEAR: return &m->tween_linear.cargo;
    case MOVIE_TWEEN_BEZIER: return &m->tween_bezier.cargo;
    case MOVIE_TWEEN_ALPHA: return &m->tween_alpha.cargo;
    case MOVIE_TWEEN_COLOR: return &m->tween_color.cargo;
    default: return nullptr;
    }
}

Movie *movie_cargo(const Movie *m)
{
    Movie **slot = movie_cargo_slot(const_cast<Movie *>(m));
    return slot ? *slot : nullptr;
}

// ---------------------------------------------------------------------------
// Cloning

// Fills dst (already made by movie_new, empty) with instances of src's items;
// absent entries stay absent.
static void instantiate_list(const zeb_array *src, zeb_array *dst)
{
    array_reserve(dst, src->count, ZEB_PTR);
    for (uint32_t i = 0; i < src->count; i++) {
        Movie *child = static_cast<Movie *>(array_get(src, i));
        array_push(dst, child ? movie_instantiate(child) : nullptr);
    }
}

// The cargo rule: each entry becomes a fresh reference carrying the entry's
// name and no target; the player binds them by name when it starts.
static Movie *clone_cargo(const Movie *src);

static Movie *clone_common(const Movie *src)
{
    Movie *m = movie_new(src->type);
    if (!m) return nullptr;
    m->name = src->name ? str_dup(src->name) : nullptr;
    m->body = src->body;
    m->flags = src->flags | MOVIE_INSTANCE;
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

static Movie *clone_cargo(const Movie *src)
{
    Movie *m = clone_common(src);
    if (!m || m->type != MOVIE_CARGO) return m;
    const zeb_array *entries = &src->cargo.children;
    array_reserve(&m->cargo.children, entries->count, ZEB_PTR);
    for (uint32_t i = 0; i < entries->count; i++) {
        const Movie *e = static_cast<const Movie *>(array_get(entries, i));
        if (!e) continue;
        Movie *r = movie_new(MOVIE_REF);
        r->name = e->name ? str_dup(e->name) : nullptr;
        r->flags = e->flags | MOVIE_INSTANCE;
        if (e->type == MOVIE_REF) r->ref.owns_target = e->ref.owns_target;
        array_push(&m->cargo.children, r);
    }
    return m;
}

static Movie *clone_cargo_field(const Movie *cargo)
{
    return cargo ? movie_clone(cargo) : nullptr;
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

static Movie *clone_body(const Movie *src);

Movie *movie_clone(const Movie *src)
{
    if (!src || src->type == MOVIE_UNDEF || src->type >= MOVIE_MAX_TYPES) return nullptr;
    array_push(&clone_path, const_cast<Movie *>(src));
    Movie *m = clone_body(src);
    clone_path.count--;
    if (clone_path.count == 0) array_free_storage(&clone_path);
    return m;
}

static Movie *clone_body(const Movie *src)
{
    if (src->type == MOVIE_CARGO) return clone_cargo(src);
    Movie *m = clone_common(src);
    switch (src->type) {
    case MOVIE_REF: {
        Movie *target = src->ref.target;
        if (target && cloning(target)) {
            zeb_warn("reference $%s leads back to itself", src->name ? src->name : "");
            target = nullptr;
        }
        m->ref.target = target ? movie_instantiate(target) : nullptr;
        m->ref.owns_target = src->ref.owns_target;
        break;
    }
    case MOVIE_BOX:
        m->box.borrowed = src->box.borrowed;
        m->box.child = src->box.child ? movie_instantiate(src->box.child) : nullptr;
        m->box.cargo = clone_cargo_field(src->box.cargo);
        break;
    case MOVIE_PARALLEL: {
        const MovieParallelFields &s = src->parallel;
        MovieParallelFields &d = m->parallel;
        d.choose_k = s.choose_k;
        d.loop = s.loop;
        d.passes = s.passes;
        d.shuffle = s.shuffle;
        instantiate_list(&s.children, &d.children);
        d.cargo = clone_cargo_field(s.cargo);
        break;
    }
    case MOVIE_FORK:
        m->fork.copies = src->fork.copies;
        instantiate_list(&src->fork.children, &m->fork.children);
        break;
    case MOVIE_MOUSE_ACTION: {
        const MovieMouseActionFields &s = src->mouse_action;
        MovieMouseActionFields &d = m->mouse_action;
        d.rect = s.rect;
        d.top_left = s.top_left;
        d.auto_toggle = s.auto_toggle;
        d.state = s.state;
        d.toggle = s.toggle;
        instantiate_list(&s.children, &d.children);
        d.cargo = clone_cargo_field(s.cargo);
        break;
    }
    case MOVIE_SEQUENCE: {
        const MovieSequenceFields &s = src->sequence;
        MovieSequenceFields &d = m->sequence;
        d.current = s.current;
        d.choose_k = s.choose_k;
        d.loop = s.loop;
        d.passes = s.passes;
        d.shuffle = s.shuffle;
        d.cargo = clone_cargo_field(s.cargo);
        if (s.choose_k != 0 && s.choose_k < s.children.count) {
            // The player instantiates the children it picks; the slots keep
            // the template's pointers until then.
            array_reserve(&d.children, s.children.count, ZEB_PTR);
            for (uint32_t i = 0; i < s.children.count; i++)
                array_push(&d.children, array_get(&s.children, i));
        } else {
            instantiate_list(&s.children, &d.children);
        }
        break;
    }
    case MOVIE_DISPLAY:
        m->display = src->display;  // the file text stays the template's
        break;
    case MOVIE_FILL_RECT:
        m->fill_rect = src->fill_rect;
        break;
    case MOVIE_REPORT:
        m->report.cmd = src->report.cmd ? str_dup(src->report.cmd) : nullptr;
        break;
    case MOVIE_WAIT:
        m->wait.cmd = src->wait.cmd ? str_dup(src->wait.cmd) : nullptr;
        break;
    case MOVIE_TWEEN_LINEAR:
        m->tween_linear.to = src->tween_linear.to;
        instantiate_list(&src->tween_linear.children, &m->tween_linear.children);
        m->tween_linear.cargo = clone_cargo_field(src->tween_linear.cargo);
        break;
    case MOVIE_TWEEN_BEZIER: {
        const MovieTweenBezierFields &s = src->tween_bezier;
        MovieTweenBezierFields &d = m->tween_bezier;
        d.g0_continuous = s.g0_continuous;
        d.g1_continuous = s.g1_continuous;
        d.c0_continuous = s.c0_continuous;
        d.c1_continuous = s.c1_continuous;
        d.segments = s.segments;  // storage shared with the template
        d.t0 = s.t0;
        instantiate_list(&s.children, &d.children);
        d.cargo = clone_cargo_field(s.cargo);
        break;
    }
    case MOVIE_TWEEN_ALPHA:
        m->tween_alpha.from = src->tween_alpha.from;
        m->tween_alpha.to = src->tween_alpha.to;
        instantiate_list(&src->tween_alpha.children, &m->tween_alpha.children);
        m->tween_alpha.cargo = clone_cargo_field(src->tween_alpha.cargo);
        break;
    case MOVIE_TWEEN_COLOR:
        m->tween_color.from = src->tween_color.from;
        m->tween_color.to = src->tween_color.to;
        m->tween_color.cur_color = src->tween_color.cur_color;
        instantiate_list(&src->tween_color.children, &m->tween_color.children);
        m->tween_color.cargo = clone_cargo_field(src->tween_color.cargo);
        break;
    case MOVIE_DELAY:
        break;
    case MOVIE_GLYPH_SET: {
        const MovieGlyphSetFields &s = src->glyph_set;
        MovieGlyphSetFields &d = m->glyph_set;
        d.fold_case = s.fold_case;
        d.use_gfx = s.use_gfx;
        d.color = s.color;
        d.glyph_width = s.glyph_width;
        d.line_height = s.line_height;
        for (uint32_t i = 0; i < d.glyphs.count && i < s.glyphs.count; i++) {
            Movie *g = static_cast<Movie *>(array_get(&s.glyphs, i));
            array_set(&d.glyphs, i, g ? movie_instantiate(g) : nullptr);
        }
        break;
    }
    case MOVIE_DISPLAY_TEXT: {
        const MovieDisplayTextFields &s = src->display_text;
        MovieDisplayTextFields &d = m->display_text;
        d.wrap = s.wrap;
        d.editable = s.editable;
        d.align_left = s.align_left;
        d.align_right = s.align_right;
        d.valign_top = s.valign_top;
        d.valign_bottom = s.valign_bottom;
        // The text is copied byte for byte: it may hold zero bytes, and its
        // length, not its first zero, tells where it ends.
        if (s.text) {
            d.text = static_cast<char *>(zeb_alloc(size_t(s.text_len) + 1, 1));
            std::memcpy(d.text, s.text, s.text_len);
            d.text[s.text_len] = '\0';
        } else {
            d.text = nullptr;
        }
        d.text_len = s.text_len;
        d.rect = s.rect;
        d.cursor_pos = s.cursor_pos;
        d.shown = s.shown;
        d.glyphs_per_second = s.glyphs_per_second;
        d.glyph_set = s.glyph_set;  // shared
        d.cursor = s.cursor ? movie_instantiate(s.cursor) : nullptr;
        instantiate_list(&s.chars, &d.chars);
        break;
    }
    case MOVIE_SOUND:
        m->sound.file = src->sound.file ? str_dup(src->sound.file) : nullptr;
        m->sound.snd_id = src->sound.snd_id;
        m->sound.channel = src->sound.channel;
        m->sound.volume = src->sound.volume;
        m->sound.loop = src->sound.loop;
        m->sound.coalesce = src->sound.coalesce;
        break;
    case MOVIE_MUSIC:
        m->music = src->music;
        m->music.file = src->music.file ? str_dup(src->music.file) : nullptr;
        break;
    default:
        break;
    }
    return m;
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
    if (inst) keyed_insert(&monadic_instances, m->name, len, inst);
    return inst;
}

// ---------------------------------------------------------------------------
// Freeing

// An instance owns only the children that are instances (a sequence that
// picks some of its children keeps template pointers in the other slots); a
// template owns all of its children.
static void free_owned_children(const Movie *m, zeb_array *a)
{
    bool instance = m->flags & MOVIE_INSTANCE;
    for (uint32_t i = 0; i < a->count; i++) {
        Movie *c = static_cast<Movie *>(array_get(a, i));
        if (c && (!instance || (c->flags & MOVIE_INSTANCE))) movie_free(c);
    }
    array_free_storage(a);
}

static void free_all_children(zeb_array *a)
{
    for (uint32_t i = 0; i < a->count; i++) movie_free(static_cast<Movie *>(array_get(a, i)));
    array_free_storage(a);
}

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

    switch (m->type) {
    case MOVIE_REF:
        // A reference that owns its target (an instance parked in a cargo
        // slot, or handed over by code) frees it too.
        if ((m->flags & MOVIE_INSTANCE) || m->ref.owns_target) movie_free(m->ref.target);
        m->ref.target = nullptr;
        break;
    case MOVIE_BOX:
        if (m->box.child && !m->box.borrowed) movie_free(m->box.child);
        m->box.child = nullptr;
        break;
    case MOVIE_PARALLEL:
    case MOVIE_FORK:
    case MOVIE_MOUSE_ACTION:
    case MOVIE_SEQUENCE:
    case MOVIE_TWEEN_LINEAR:
    case MOVIE_TWEEN_ALPHA:
    case MOVIE_TWEEN_COLOR:
        free_owned_children(m, movie_children(m));
        break;
    case MOVIE_TWEEN_BEZIER:
        free_all_children(&m->tween_bezier.children);
        if (!(m->flags & MOVIE_INSTANCE)) array_free_storage(&m->tween_bezier.segments);
        break;
    case MOVIE_GLYPH_SET:
        free_all_children(&m->glyph_set.glyphs);
        break;
    case MOVIE_CARGO:
        free_all_children(&m->cargo.children);
        break;
    case MOVIE_DISPLAY:
        if (!(m->flags & MOVIE_INSTANCE)) zeb_free(m->display.file);
        break;
    case MOVIE_REPORT:
        zeb_free(m->report.cmd);
        break;
    case MOVIE_WAIT:
        zeb_free(m->wait.cmd);
        break;
    case MOVIE_MUSIC:
        zeb_free(m->music.file);
        break;
    case MOVIE_DISPLAY_TEXT:
        zeb_free(m->display_text.text);
        free_all_children(&m->display_text.chars);
        movie_free(m->display_text.cursor);
        // The glyph set belongs to the template (or, in a record built by
        // code, to whoever made it).
        if (!(m->flags & MOVIE_INSTANCE)) movie_free(m->display_text.glyph_set);
        break;
    case MOVIE_SOUND:
        zeb_free(m->sound.file);
        break;
    default:
        break;
    }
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
