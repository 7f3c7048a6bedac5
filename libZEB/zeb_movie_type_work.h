// zeb_movie_type_work: the per-type work the table of movie types names
// (zeb_movie_types.cpp), grouped by the file that defines it. Only the movie
// modules include this header; everyone else goes through the table
// (zeb_movie_types.h) or the modules' own entry points.
#pragma once

#include <cstdint>
#include <cstdio>

#include "zeb_movie.h"

struct MovieAttrValue;
struct SurfaceEntry;
struct zeb_frame_state;
struct zeb_wad;

// ---------------------------------------------------------------------------
// zeb_movie.cpp: the one copy that needs the clone path.

void ref_clone(Movie *dst, const Movie *src);

// ---------------------------------------------------------------------------
// zeb_movie_build.cpp: attributes of each type.

void parallel_apply(Movie *m, MovieAttrValue *v);
void sequence_apply(Movie *m, MovieAttrValue *v);
void fork_apply(Movie *m, MovieAttrValue *v);
void mouse_action_apply(Movie *m, MovieAttrValue *v);
void display_apply(Movie *m, MovieAttrValue *v);
void fill_rect_apply(Movie *m, MovieAttrValue *v);
void report_apply(Movie *m, MovieAttrValue *v);
void wait_apply(Movie *m, MovieAttrValue *v);
void tween_linear_apply(Movie *m, MovieAttrValue *v);
void tween_bezier_apply(Movie *m, MovieAttrValue *v);
void tween_alpha_apply(Movie *m, MovieAttrValue *v);
void tween_color_apply(Movie *m, MovieAttrValue *v);
void glyph_set_apply(Movie *m, MovieAttrValue *v);
void display_text_apply(Movie *m, MovieAttrValue *v);
void sound_apply(Movie *m, MovieAttrValue *v);
void music_apply(Movie *m, MovieAttrValue *v);

// ---------------------------------------------------------------------------
// zeb_movie_export.cpp: the writer of each type.

void box_write(FILE *out, int level, const Movie *m);
void parallel_write(FILE *out, int level, const Movie *m);
void sequence_write(FILE *out, int level, const Movie *m);
void fork_write(FILE *out, int level, const Movie *m);
void mouse_action_write(FILE *out, int level, const Movie *m);
void display_write(FILE *out, int level, const Movie *m);
void fill_rect_write(FILE *out, int level, const Movie *m);
void command_write(FILE *out, int level, const Movie *m);  // report and wait
void cargo_write(FILE *out, int level, const Movie *m);
void tween_linear_write(FILE *out, int level, const Movie *m);
void tween_bezier_write(FILE *out, int level, const Movie *m);
void tween_alpha_write(FILE *out, int level, const Movie *m);
void tween_color_write(FILE *out, int level, const Movie *m);
void glyph_set_write(FILE *out, int level, const Movie *m);
void display_text_write(FILE *out, int level, const Movie *m);
void sound_write(FILE *out, int level, const Movie *m);
void music_write(FILE *out, int level, const Movie *m);

// ---------------------------------------------------------------------------
// zeb_movie_find.cpp: steps of the media load walk, and media unloading.

bool box_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
bool display_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
bool tween_bezier_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
bool display_text_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
bool sound_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
bool music_load(Movie *m, zeb_wad *wad, uint32_t step, int *result, Movie **sub);
void display_unload(Movie *m);
void sound_unload(Movie *m);
void music_unload(Movie *m);

// ---------------------------------------------------------------------------
// zeb_movie_play.cpp: the player's work shared by several types, and which
// movies never finish by themselves.

void delay_like_update(Movie *m, zeb_frame_state *fs);  // the time check only
void end_at_once(Movie *m, zeb_frame_state *fs);
void display_draw(Movie *m, SurfaceEntry *target);
void fill_rect_draw(Movie *m, SurfaceEntry *target);
bool ref_is_endless(const Movie *m);
bool box_is_endless(const Movie *m);
bool group_is_endless(const Movie *m);  // parallel and sequence
bool mouse_action_is_endless(const Movie *m);
bool timeless_is_endless(const Movie *m);  // endless without a duration
bool media_is_endless(const Movie *m);     // sound and music: always

// ---------------------------------------------------------------------------
// zeb_movie_groups.cpp: groups and tweens in the player.

void box_start(Movie *m, zeb_frame_state *fs);
void box_update(Movie *m, zeb_frame_state *fs);
void box_draw(Movie *m, SurfaceEntry *target);
void parallel_start(Movie *m, zeb_frame_state *fs);
void parallel_update(Movie *m, zeb_frame_state *fs);
void sequence_start(Movie *m, zeb_frame_state *fs);
void sequence_update(Movie *m, zeb_frame_state *fs);
void sequence_draw(Movie *m, SurfaceEntry *target);
void chosen_draw(Movie *m, SurfaceEntry *target);
void fork_start(Movie *m, zeb_frame_state *fs);
void fork_update(Movie *m, zeb_frame_state *fs);
void children_draw(Movie *m, SurfaceEntry *target);
void tween_linear_start(Movie *m, zeb_frame_state *fs);
void tween_children_update(Movie *m, zeb_frame_state *fs);
void tween_bezier_start(Movie *m, zeb_frame_state *fs);
void tween_bezier_update(Movie *m, zeb_frame_state *fs);
void tween_alpha_start(Movie *m, zeb_frame_state *fs);
void tween_alpha_update(Movie *m, zeb_frame_state *fs);
void tween_color_start(Movie *m, zeb_frame_state *fs);
void tween_color_update(Movie *m, zeb_frame_state *fs);
void tween_color_draw(Movie *m, SurfaceEntry *target);
