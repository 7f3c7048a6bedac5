// zeb_movie_export: prints movies back as movie-language text.
//
// The writer keeps two pieces of state between calls (a one-line nesting
// counter and the type of the last top-level movie written, which decides
// the blank lines between top-level movies), so it is not re-entrant.
#pragma once

#include <cstdio>

#include "zeb_movie.h"

// Writes one movie and everything below it at the given nesting level.
void movie_export(const Movie *m, FILE *out, int level);
// movie_export of each movie of a pointer array at level 0, in order.
void movie_list_export(const zeb_array *list, FILE *out);
// Forgets the last top-level type (as before the first export).
void movie_export_reset(void);
