// vell_params: the tuning values the game reads from parameter movies.
//
// A parameter movie is an ordinary movie of the archive whose attributes the
// game reads instead of playing it: "-dur" (as an unsigned number of
// milliseconds or a plain count), "-pos", "-rect", "-color", "-z", "-mass",
// "-gravity". Every lookup goes through require_movie, so a missing parameter
// ends the program with its name.
#pragma once

#include <cstdint>

#include "zeb_movie.h"

uint32_t param_dur(const char *name);
Vec2 param_pos(const char *name);
// "-rect" of a fill-rect, mouse-action or display-text; (0, 0) for others.
Vec2 param_rect(const char *name);
Vec2 movie_rect(const Movie *m);
// "-color" of a fill-rect or glyph set; opaque black for others.
uint32_t movie_color(const Movie *m);
int16_t param_z(const char *name);
float param_mass(const char *name);
Vec2 param_gravity(const char *name);
