// zeb_drects: dirty rectangles.
//
// A grid of screen cells remembers which draw items touched each cell in the
// previous frame. Per drawn frame: drect_begin_frame; drect_collect on the main
// list, then the overlay list (sets every item's skip bit and files the item
// under the cells its bounds overlap); drect_finish (compares each cell with
// the previous frame, clears the skip bit of filed items, joins changed cells
// into row runs, merges runs stacked with the same x and width, and outputs
// the rectangles to present); drect_repaint_rects (where pixels really change,
// so that rendering can be confined there).
#pragma once

#include <cstdint>

#include "zeb_draw.h"
#include "zeb_util.h"

struct SDL_Rect;

struct drect_cell {
    zeb_frect rect;
    zeb_array prev_items;  // DrawItem copies of the previous frame
    zeb_array cur_items;   // DrawItem pointers of this frame
    int changed;
    int repaint;           // the cell's pixels change (draw_items_same_pixels)
    zeb_frect repaint_area;  // where: the bounds of the items that change
};

struct drect_grid {
    int columns, rows;
    drect_cell *cells;     // rows * columns, row by row
    zeb_array runs;        // zeb_frect records
    zeb_array merged;      // zeb_frect records
};

extern drect_grid drects;

// Builds the grid (replacing a previous one): cell (c, r) is (c*cw, r*ch, cw,
// ch) with cw = width / columns, ch = height / rows (integer division).
void drect_init(int columns, int rows, int width, int height);
// Frees the grid.
void drect_free(void);
void drect_begin_frame(void);
void drect_collect(zeb_array *list);
// Appends the SDL_Rect records to present to out (which is emptied first).
void drect_finish(zeb_array *out);
// After drect_finish: SDL_Rect records (out emptied first) covering every
// pixel that changes from the previous frame, judged strictly by
// draw_items_same_pixels whatever the dirty test said: per cell, the old and
// new bounds of its items that change (with a margin for rounding), inside
// the cell. Rendering only there keeps a screen that held the previous frame
// exactly up to date.
void drect_repaint_rects(zeb_array *out);
