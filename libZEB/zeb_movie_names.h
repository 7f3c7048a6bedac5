// zeb_movie_names: the fast lookup table of movie names.
//
// The game carries a table of every movie name its movie files define, made
// at build time by the movie-names tool: a perfect hash from name to slot, each
// slot holding the name and the Movie bound to it (none until binding). A
// lookup hashes once and compares once. The engine binds the slots after
// parsing (movie_names_bind) and find_movie answers from them.
//
// Hash: the 32-bit FNV-1a hash of the name's bytes with the basis xor'ed by a
// seed. The bucket of a name is hash(name, 0) % buckets; its slot is
// hash(name, seeds[bucket]) % slot_count. Empty slots have no name.
#pragma once

#include <cstdint>

#include "zeb_util.h"

struct Movie;

struct movie_name_table {
    uint32_t slot_count;
    uint32_t bucket_count;
    const uint32_t *seeds;       // bucket_count entries
    const char *const *names;    // slot_count entries, none for an empty slot
    Movie **movies;              // slot_count entries, written by binding
};

// The table in use; none behaves as an empty table (every name unknown).
extern const movie_name_table *movie_names;

uint32_t movie_names_hash(const char *name, uint32_t seed);
// Slot index of name, or -1 when the table does not hold it (or no name).
int32_t movie_names_index(const movie_name_table *t, const char *name);

// Clears every binding, then walks every movie of every tree in list with an
// explicit stack (top-level movies pushed in list order; the last pushed is
// taken first and its children pushed in order) and binds each named
// non-reference movie whose name the table holds, replacing earlier bindings.
void movie_names_bind(const movie_name_table *t, const zeb_array *list);

// ---------------------------------------------------------------------------
// Building (the movie-names tool and tests)

// Appends to names (pointer array of new strings) each movie name that the
// movie-language text defines: the word after a type keyword. Comments,
// quoted strings and references are skipped.
void movie_names_scan(const char *text, size_t length, zeb_array *names);

// A table over the distinct names of the list (new allocations, free with
// movie_names_free). Never fails; an empty list gives a table of one empty
// slot.
movie_name_table *movie_names_build(const zeb_array *names);
void movie_names_free(movie_name_table *t);

// C++ source defining `const movie_name_table symbol` for the table.
char *movie_names_source(const movie_name_table *t, const char *symbol);
