// zeb_movie_types: what the engine knows about each movie type, in one table.
//
// One record per MovieType (movie_type_info): its keyword and what its body
// may hold in the movie language, its defaults, where it keeps children,
// cargo and other movies, how an instance is copied and what freeing it
// releases, how its attributes are applied and written back, its steps in the
// media load walks, and its work in the player. The table lives in
// zeb_movie_types.cpp with the record work of each type (defaults, copies,
// freeing); the rest of the work is written next to its concern (attributes in
// zeb_movie_build.cpp, the writer in zeb_movie_export.cpp, the media walks in
// zeb_movie_find.cpp, playing in zeb_movie_play.cpp, zeb_movie_groups.cpp and
// zeb_mouse.cpp) and named by the table. A new type is a row of the table, the
// functions it names and its keyword in the scanner (zeb_movie_scan.cpp).
//
// Slots that are none do nothing (or, for the accessors, give none).
#pragma once

#include <cstdint>
#include <cstdio>

#include "zeb_movie.h"
#include "zeb_movie_play.h"

struct MovieAttrValue;
struct zeb_wad;

// What the braces of a definition hold after its attributes.
enum MovieBodyShape : uint8_t {
    BODY_ATTRS,   // nothing more
    BODY_GROUP,   // one or more movies: the children
    BODY_ONE,     // exactly one movie: the first held slot (box child, glyph set)
    BODY_CARGO,   // one or more movies, meant to be references: the cargo entries
    BODY_DELAY,   // no movies, and exactly one attribute
};

// Movies a type holds outside its children and cargo, at most this many.
constexpr uint32_t MOVIE_HELD_MAX = 2;

struct MovieTypeInfo {
    MovieType type = MOVIE_UNDEF;  // the record's own index
    const char *keyword = "";     // in the movie language; "" for none
    MovieBodyShape body = BODY_ATTRS;
    uint64_t attributes = 0;      // bits (1 << MovieAttr) of the attributes it takes

    // The record: defaults of movie_new (after the common ones); where in
    // the record the children array (groups, tweens, glyphs, a text's
    // characters) and the cargo slot are, as byte offsets (0: none; see
    // movie_children and movie_cargo_slot); the slots of the movies held
    // besides (box child; a text's glyph set, then its cursor) in the order
    // searches visit them.
    void (*init)(Movie *m) = nullptr;
    uint16_t children_at = 0;
    uint16_t cargo_at = 0;
    uint32_t (*held)(Movie *m, Movie **slots[MOVIE_HELD_MAX]) = nullptr;

    // Copies: the type's fields of a new instance (made by movie_new, with
    // the common fields already copied). Freeing: movie_free releases the
    // parts the movie owns (instance or template rules) besides its cargo,
    // placements, name and comment; movie_tree_free releases a parsed
    // template's own texts and storage and pushes the movies it owns besides
    // its children and cargo onto the stack.
    void (*clone)(Movie *dst, const Movie *src) = nullptr;
    void (*free)(Movie *m) = nullptr;
    void (*free_parsed)(Movie *m, zeb_array *stack) = nullptr;

    // The movie language: applies an attribute the common ones leave (the
    // value's parts are the type's to take; movie_apply_attr frees the rest);
    // writes the type's attributes and what it holds, after the common
    // attributes.
    void (*apply)(Movie *m, MovieAttrValue *v) = nullptr;
    void (*write)(FILE *out, int level, const Movie *m) = nullptr;

    // Media: one step of the load walk once the children are loaded. Step 0
    // starts with *result 1; the function either ends the movie's load
    // (returns true, *result its outcome) or names a movie to load first in
    // *sub (returns false) and is called again with the next step and that
    // movie's outcome in *result. unload releases the type's own media; the
    // unload walk visits the children and the held movies by itself.
    bool (*load)(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub) = nullptr;
    void (*unload)(Movie *m) = nullptr;

    // The player: the type's own work (movie_type_ops starts from it; media
    // modules may replace it), and whether a movie of the type can never
    // finish by itself.
    MovieTypeOps play = {};
    bool (*endless)(const Movie *m) = nullptr;
};

// The table, indexed by MovieType.
extern const MovieTypeInfo movie_types[MOVIE_MAX_TYPES];

// The record of a type; the empty record of MOVIE_UNDEF for numbers out of
// range.
inline const MovieTypeInfo *movie_type_info(uint32_t type)
{
    return &movie_types[type < MOVIE_MAX_TYPES ? type : MOVIE_UNDEF];
}
