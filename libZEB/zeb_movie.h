// zeb_movie: the movie record shared by the whole engine.
//
// Everything the engine shows or plays is a Movie: one fixed-size record per
// node of a tree. A movie is either a template (built by the movie-language
// parser, kept for the life of the process, MOVIE_INSTANCE clear) or an
// instance (a deep copy made by movie_instantiate, or built by code;
// MOVIE_INSTANCE set). Instances are started, updated and drawn by the player
// and freed by their owner with movie_free.
//
// Every record comes from zeb_alloc at the one size sizeof(Movie), zero-filled,
// so a field without a stated default is 0 or absent.
#pragma once

#include <cstdint>
#include <cstdio>

#include "zeb_util.h"

struct Movie;
struct SurfaceEntry;  // a prepared image of the surface registry
struct zeb_wad;       // the open resource archive

// ---------------------------------------------------------------------------
// Movie types. The numbers are fixed: switches and the writer rely on them.

enum MovieType : uint32_t {
    MOVIE_UNDEF = 0,
    MOVIE_REF = 1,
    MOVIE_BOX = 2,
    MOVIE_PARALLEL = 3,
    MOVIE_FORK = 4,
    MOVIE_MOUSE_ACTION = 5,
    MOVIE_SEQUENCE = 6,
    MOVIE_DISPLAY = 7,
    MOVIE_FILL_RECT = 8,
    MOVIE_REPORT = 9,
    MOVIE_CARGO = 10,
    MOVIE_TWEEN_LINEAR = 11,
    MOVIE_TWEEN_BEZIER = 12,
    MOVIE_TWEEN_ALPHA = 13,
    MOVIE_TWEEN_COLOR = 14,
    MOVIE_DELAY = 15,
    MOVIE_GLYPH_SET = 16,
    MOVIE_DISPLAY_TEXT = 17,
    MOVIE_SOUND = 18,
    MOVIE_MUSIC = 19,
    MOVIE_WAIT = 20,
    MOVIE_MAX_TYPES = 21,
};

// Keyword of a type in the movie language ("box", "tween-linear", ...); ""
// for MOVIE_REF, MOVIE_UNDEF, MOVIE_MAX_TYPES and numbers out of range.
const char *movie_type_keyword(uint32_t type);

// flags bits
constexpr uint32_t MOVIE_ABSOLUTE = 1;      // position not relative to the parent's
constexpr uint32_t MOVIE_INSTANCE = 2;      // the record is an instance
constexpr uint32_t MOVIE_DONE = 4;          // set by the player when it finishes
constexpr uint32_t MOVIE_MONADIC = 8;       // all instantiations share one instance
constexpr uint32_t MOVIE_ACTION_CLOCK = 16; // timed by the action clock

// blend bits of display and fill-rect
constexpr uint32_t BLEND_ADDITIVE = 1;
constexpr uint32_t BLEND_MULTIPLY = 2;
constexpr uint32_t BLEND_DODGE = 4;

// Number of glyph slots of a glyph set (character codes 0..127).
constexpr uint32_t MOVIE_GLYPH_COUNT = 128;
// Growth step of children arrays.
constexpr uint32_t MOVIE_CHILDREN_STEP = 4;

struct Vec2 {
    float x, y;
};

// ---------------------------------------------------------------------------
// Motion state. Copied whole when a movie is cloned. Formulas: body_update.

struct MovieBody {
    Vec2 pos;       // base position ("-pos", "-from" of the two moving tweens)
    Vec2 cur_pos;   // current position
    Vec2 vel;       // base velocity per second
    Vec2 cur_vel;   // current velocity
    Vec2 gravity;   // constant acceleration per second squared
    Vec2 force;     // force; force / mass adds to the acceleration
    float angle;
    float cur_angle;
    float spin;     // angular speed per second
    float cur_spin;
    uint32_t origin_time;  // clock time the motion started
    uint32_t last_time;    // clock time of the last motion update
    float mass;            // 1.0 by default
    float radius;          // 1.0 by default
    uint32_t frozen;       // non-zero stops motion updates
};

// ---------------------------------------------------------------------------
// Random placements: a singly linked list applied at each start.

enum PlacementTarget : uint32_t {
    PLACE_POS = 1,
    PLACE_VEL = 2,
    PLACE_GRAVITY = 3,
    PLACE_FROM_VALUE = 4,    // tween-alpha from
    PLACE_TO_VALUE = 5,      // tween-alpha to
    PLACE_COLOR = 6,         // colour of fill-rect or glyph-set
    PLACE_TO_COLOR = 7,      // tween-color to
    PLACE_FROM_COLOR = 8,    // tween-color from
    PLACE_TO_POS = 9,        // tween-linear to
    PLACE_DUR = 10,          // duration
    PLACE_T0 = 11,           // tween-bezier t0
    PLACE_RECT = 12,         // rectangle size (written by the exporter only)
    PLACE_START_OFFSET = 13, // music start_offset
};

enum PlacementDist : uint32_t {
    DIST_SCALE = 0,        // "random-scale"
    DIST_IN_RANGE = 1,     // "random-in-range"
    DIST_ON_ELLIPSE = 2,   // "random-on-ellipse" / "random-on-circle"
    DIST_IN_ELLIPSE = 3,   // "random-in-ellipse" / "random-in-circle"
    DIST_IN_ELLIPSES = 4,  // "random-in-ellipses" / "random-in-circles"
};

// One parameter: a float, integer milliseconds or a 0xRRGGBBAA colour,
// depending on the target (PLACE_DUR and PLACE_START_OFFSET use ms, the
// colour targets use color, everything else f).
union PlacementParam {
    float f;
    int32_t ms;
    uint32_t color;
};

struct Placement {
    uint32_t target : 4;  // PlacementTarget
    uint32_t dist : 4;    // PlacementDist
    Placement *next;
    PlacementParam p[4];
};

// Allocates a zeroed placement node (engine allocator).
Placement *placement_new(uint32_t target, uint32_t dist);
// Appends a copy of *pl (its next ignored) to the end of m->placements.
void movie_add_placement(Movie *m, const Placement *pl);
void placement_list_free(Placement *list);

// One cubic segment of a tween-bezier: both control points and the end point,
// all relative to the segment's start (the previous segment's end point).
struct BezierSegment {
    Vec2 c1;
    Vec2 c2;
    Vec2 end;
};

// Sound handle handed out by the sound registry: copied by value.
struct snd_id {
    const char *name;   // the registry entry's name, not owned
    uint16_t index;     // 32767 means none
    uint8_t resolved;
};
constexpr uint16_t SND_ID_NONE = 32767;

// ---------------------------------------------------------------------------
// Type-specific fields. Containers keep their children in a zeb_array of
// Movie pointers (element size ZEB_PTR, growth step 4). Fields marked runtime
// are written by the player only. Flags documented as booleans hold 0 or 1.

struct MovieRefFields {
    Movie *target;          // template after resolution, instance after cloning
    uint32_t owns_target;   // the player frees target when the reference ends
};

struct MovieBoxFields {
    uint32_t borrowed;      // the child is not owned by the box
    Movie *child;
    Movie *cargo;
};

struct MovieParallelFields {
    uint32_t choose_k;
    uint16_t loop;          // passes: 1 once, n times, 0 forever (default 1)
    uint16_t passes;        // runtime (1)
    uint32_t shuffle;
    zeb_array children;
    Movie *cargo;
};

struct MovieForkFields {
    uint32_t copies;        // "-count" (1), at most MOVIE_FORK_COUNT_MAX
    zeb_array children;
};

// Limits of the sizes a movie file sets that the engine multiplies: the copies
// one fork start makes, and the factor a display's image is pre-scaled by
// (each way, either sign). Files asking for more are reported and clamped.
constexpr uint32_t MOVIE_FORK_COUNT_MAX = 1000;
constexpr float MOVIE_PRE_SCALE_MAX = 16.0f;

struct MovieMouseActionFields {
    Vec2 rect;              // width, height
    uint32_t top_left;
    uint32_t auto_toggle;   // (1)
    uint8_t state;          // runtime
    uint8_t toggle;         // runtime
    zeb_array children;
    Movie *cargo;
};

struct MovieSequenceFields {
    uint32_t current;       // runtime index of the playing child
    uint32_t choose_k;
    uint16_t loop;          // (1)
    uint16_t passes;        // runtime (1)
    uint32_t shuffle;
    zeb_array children;
    Movie *cargo;
};

struct MovieDisplayFields {
    SurfaceEntry *surface;  // runtime: the prepared image
    char *file;             // owned by the template, shared by instances
    uint32_t salpha;
    uint32_t top_left;
    uint8_t blend;          // BLEND_* bits
    float pre_rotate;
    Vec2 pre_scale;         // (1, 1)
};

struct MovieFillRectFields {
    uint32_t color;         // 0xRRGGBBAA (0x000000FF)
    Vec2 rect;
    uint32_t top_left : 1;
    uint32_t fill : 1;      // (1)
    uint32_t blend : 5;     // BLEND_* bits
};

struct MovieCmdFields {     // report and wait
    char *cmd;
};

struct MovieCargoFields {   // every entry is a MOVIE_REF
    zeb_array children;
};

struct MovieTweenLinearFields {
    Vec2 to;                // the start point is body.pos
    zeb_array children;
    Movie *cargo;
};

struct MovieTweenBezierFields {
    uint32_t g0_continuous; // (1)
    uint32_t g1_continuous; // (1)
    uint32_t c0_continuous; // (1)
    uint32_t c1_continuous; // (1)
    zeb_array segments;     // BezierSegment records; storage owned by the template
    float t0;
    zeb_array children;
    Movie *cargo;
};

struct MovieTweenAlphaFields {
    float from;             // (1.0)
    float to;               // (0)
    zeb_array children;
    Movie *cargo;
};

struct MovieTweenColorFields {
    uint32_t from;          // (0xFFFFFFFF)
    uint32_t to;            // (0x000000FF)
    uint32_t cur_color;     // runtime (0xFFFFFFFF)
    zeb_array children;
    Movie *cargo;
};

struct MovieGlyphSetFields {
    uint32_t fold_case : 1;
    uint32_t use_gfx : 1;
    uint32_t color;         // (0x7F7F7FFF)
    float glyph_width;      // (8.0)
    float line_height;      // (14.0)
    zeb_array glyphs;       // always 128 entries, a movie or none each
};

struct MovieDisplayTextFields {
    uint32_t wrap : 1;
    uint32_t editable : 1;
    uint32_t align_left : 1;
    uint32_t align_right : 1;
    uint32_t valign_top : 1;
    uint32_t valign_bottom : 1;
    char *text;
    uint32_t text_len;      // bytes of text
    Vec2 rect;
    Movie *glyph_set;       // the one child; shared by instances
    Movie *cursor;
    uint32_t cursor_pos;    // character index of the edit cursor
    uint32_t shown;         // runtime: characters revealed so far
    float glyphs_per_second;
    zeb_array chars;        // runtime: per-character glyph instances
};

struct MovieSoundFields {
    struct snd_id snd_id;   // filled when the sound is preloaded
    char *file;
    int8_t channel;         // (-1: any channel)
    float volume;           // (1.0)
    uint16_t loop;          // (1)
    uint32_t coalesce;      // ms
};

struct MovieMusicFields {
    char *file;
    float volume;           // (1.0)
    uint32_t start_offset;  // ms
    uint32_t fade_in;       // ms
    uint32_t fade_out;      // ms
    int16_t cycles;         // handed to the music player unchanged
};

// ---------------------------------------------------------------------------
// The movie record.

struct Movie {
    MovieType type;
    char *name;             // owned; absent for none
    MovieBody body;
    uint32_t duration;      // ms; 0: time never ends the movie
    int16_t z;              // depth relative to the parent; larger is further back
    float alpha;            // opacity factor (1.0)
    uint8_t skip_count;     // coming starts the player ignores
    uint32_t flags;         // MOVIE_ABSOLUTE ...
    Placement *placements;  // owned list
    uint32_t overshoot;     // ms past the end when it finished (player)
    uint32_t char_code;     // small code for users of the movie
    char *doc;              // owned documentation comment, delimiters included

    union {
        MovieRefFields ref;
        MovieBoxFields box;
        MovieParallelFields parallel;
        MovieForkFields fork;
        MovieMouseActionFields mouse_action;
        MovieSequenceFields sequence;
        MovieDisplayFields display;
        MovieFillRectFields fill_rect;
        MovieCmdFields report;
        MovieCargoFields cargo;
        MovieTweenLinearFields tween_linear;
        MovieTweenBezierFields tween_bezier;
        MovieTweenAlphaFields tween_alpha;
        MovieTweenColorFields tween_color;
        MovieGlyphSetFields glyph_set;
        MovieDisplayTextFields display_text;
        MovieSoundFields sound;
        MovieMusicFields music;
        MovieCmdFields wait;
    };
};

// ---------------------------------------------------------------------------
// Life cycle

// A zero-filled record with the common defaults (mass, radius, alpha 1.0).
Movie *movie_alloc(void);
// A new movie of the type with that type's defaults; none for MOVIE_UNDEF,
// MOVIE_MAX_TYPES and numbers out of range. A glyph set starts without its
// table of glyph slots (movie_glyph_slots makes it).
Movie *movie_new(MovieType type);
// A glyph set's MOVIE_GLYPH_COUNT glyph slots, indexed by character, made
// empty on first use (glyph_set.glyphs then counts MOVIE_GLYPH_COUNT).
Movie **movie_glyph_slots(Movie *glyph_set);

// Deep copy (an instance); none for an absent movie or a bad type. Children
// are copied with movie_instantiate. A reference that leads back to a movie
// being copied (a circle) is copied without a target. Shared with the source, not copied: a
// display's file, a tween-bezier's segment storage, a display-text's glyph set.
// A sequence that picks choose_k of more children keeps the template's child
// pointers (the player instantiates a child when it picks it).
Movie *movie_clone(const Movie *src);
// The instance to play: a clone, or for a named MOVIE_MONADIC movie the one
// shared instance kept under its name for the life of the process. Only that
// shared instance carries MOVIE_MONADIC: every other clone (of an unnamed
// monadic movie too) drops the mark and is freed by its owner.
Movie *movie_instantiate(Movie *m);
// Destroys a movie and what it owns; does nothing for a monadic one. An
// instance owns its child instances (not template pointers left in the slots
// of a sequence that picks some of its children), its box child unless
// borrowed, cursor, per-character glyphs, cargo with the instances parked in
// it, and a reference instance's target; a display's file, a tween-bezier's
// segments and a display-text's glyph set stay with the template. A template
// owns its whole tree except the targets of its references. A reference with
// owns_target frees its target in either case.
void movie_free(Movie *m);
// Frees every movie of a pointer array and empties it.
void movie_list_free(zeb_array *list);
// Frees the movies from index n (clamped to the count) on; count := n.
void movie_list_truncate(zeb_array *list, uint32_t n);
// Forgets the shared monadic instances (frees them). For tests and shutdown.
void movie_monadic_reset(void);

// children of groups and tweens, glyphs of a glyph set, chars of a
// display-text; none for other types.
zeb_array *movie_children(Movie *m);
const zeb_array *movie_children(const Movie *m);
bool movie_has_children(const Movie *m);
// The cargo field of box, parallel, mouse-action, sequence and the tweens.
Movie **movie_cargo_slot(Movie *m);
Movie *movie_cargo(const Movie *m);

// ---------------------------------------------------------------------------
// Names, lookups and walks. Searches visit a movie, then its children in
// order, then a display-text's glyph set and cursor, then a box's child, then
// (where said) a reference's target. Cargo contents are never visited.
// References are skipped when names are compared. No search recurses on the
// C++ stack.

Movie *movie_find(Movie *m, const char *name);
Movie *movie_list_find(const zeb_array *list, const char *name);
Movie *movie_find_type(Movie *m, MovieType type);
Movie *movie_list_find_type(const zeb_array *list, MovieType type);
// Address of the pointer that holds the first non-reference movie of the name
// (the start slot itself included), following reference targets.
Movie **movie_find_slot(Movie **slot, const char *name);
// Stores replacement in the slot movie_find_slot finds over the list; returns
// what was there, none when the name was not found.
Movie *movie_list_replace(zeb_array *list, const char *name, Movie *replacement);
// movie_list_replace with none, then movie_free of what was removed.
void movie_list_remove(zeb_array *list, const char *name);
// Appends the movie and everything below it; reference targets not followed.
void movie_flatten(Movie *m, zeb_array *list);
Movie *cargo_find_free(Movie *cargo, const char *name);
Movie *cargo_find(Movie *cargo, const char *name);

// Resolves every reference without a target in the trees of the list: the
// resolver first, then a linear search of everything flattened. Records the
// load problem "unresolved reference $<name>" and returns 0 at the first
// failure; 1 when all resolved.
typedef Movie *(*MovieResolver)(const char *name, void *arg);
int movie_resolve_refs(const zeb_array *list, MovieResolver resolver, void *arg);

// Loads (or unloads) the media a movie tree needs, following references.
int movie_load_resources(Movie *m, zeb_wad *wad);
void movie_unload_resources(Movie *m);

// Media seam of the load walks. Every slot may be none (then the step does
// nothing and counts as success). The registries install theirs at start-up.
struct MovieMedia {
    int (*load_display)(Movie *display, zeb_wad *wad);  // prepare surface, load
    void (*unload_display)(Movie *display);
    int (*load_sound)(Movie *sound, zeb_wad *wad);      // set snd_id, load
    void (*unload_sound)(Movie *sound);
    int (*load_music)(const char *file, zeb_wad *wad);
    void (*unload_music)(const char *file);
};
// Installs a media table (copied); none restores the no-op table.
void movie_set_media(const MovieMedia *media);

// ---------------------------------------------------------------------------
// Load problems: parse errors and unresolved references, collected silently
// and checked once after preloading.

struct LoadProblem {
    char *message;
    char *file;     // none when not tied to a file
    int line;
};

// Records a problem (copies the texts).
void load_problem_add(const char *message, const char *file, int line);
uint32_t load_problem_count(void);
const LoadProblem *load_problem_get(uint32_t i);
void load_problems_clear(void);

// ---------------------------------------------------------------------------
// Motion, curves and random placement

void body_update(MovieBody *b, uint32_t now);
Vec2 body_position_at(const MovieBody *b, uint32_t now);
Vec2 body_velocity_at(const MovieBody *b, uint32_t now);
// Base velocity covering displacement d in t seconds under the body's
// acceleration.
Vec2 launch_velocity(const MovieBody *b, Vec2 d, float t);
// Sets a tween-linear's vel for its duration and cur_pos := pos.
void tween_linear_launch(Movie *m);
// Curve point at u (0..1) relative to the tween's base position.
Vec2 bezier_point(const zeb_array *segments, float u);
void bezier_apply_continuity(Movie *tween);
void placements_apply(Movie *m);
uint32_t color_lerp(uint32_t c0, uint32_t c1, float x);
