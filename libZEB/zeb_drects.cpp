// The dirty-rectangle grid.
#include "zeb_drects.h"

#include <cmath>

#include <SDL/SDL.h>

// The grid starts with no cells, so every loop below that tests drects.cells does nothing until
// drect_init runs.
drect_grid drects = {0, 0, nullptr, {0, 0, 32, nullptr}, {0, 0, 32, nullptr}};

constexpr uint32_t CELL_STEP = 256;
// Each cell's two item arrays reserve this many entries up front and grow by CELL_STEP after that,
// but only when the grid is small enough.
constexpr uint32_t CELL_RESERVE = 512;
// Grids of more cells than this grow their cell arrays on demand instead of
// reserving them: a fine "-U" grid would otherwise reserve gigabytes.
constexpr uint32_t RESERVED_CELLS_MAX = 256;

// Returns zero when no grid exists, because drect_free sets columns and rows to 0.
static uint32_t cell_count(void)
{
    return uint32_t(drects.columns) * uint32_t(drects.rows);
}

// The per-cell arrays are freed before the cell block that holds them. With no grid, the loop
// stops at once on the null cells pointer.
void drect_free(void)
{
    for (uint32_t i = 0; drects.cells && i < cell_count(); i++) {
        array_free_storage(&drects.cells[i].prev_items);
        array_free_storage(&drects.cells[i].cur_items);
    }
    zeb_free(drects.cells);
    drects.cells = nullptr;
    drects.columns = drects.rows = 0;
    array_free_storage(&drects.runs);
    array_free_storage(&drects.merged);
}

void drect_init(int columns, int rows, int width, int height)
{
    drect_free();
    // A grid has at least one cell each way ("-U 0 0" would divide by 0) and
    // no more than one per pixel.
    drects.columns = columns < 1 ? 1 : (width > 0 && columns > width ? width : columns);
    drects.rows = rows < 1 ? 1 : (height > 0 && rows > height ? height : rows);
    // The default 8 by 8 grid has 64 cells and reserves space; "-U 100 100" gives 10000 cells,
    // which grow on demand.
    bool reserve = cell_count() <= RESERVED_CELLS_MAX;
    // With integer division, width 810 and 8 columns give cw 101, so the rightmost 2 pixels fall
    // in no cell.
    int cw = width / drects.columns, ch = height / drects.rows;
    // Zero-filled, so changed and repaint start at 0.
    drects.cells = zeb_new_zeroed<drect_cell>(cell_count());
    for (int r = 0; r < drects.rows; r++) {
        for (int c = 0; c < drects.columns; c++) {
            drect_cell *cell = &drects.cells[r * drects.columns + c];
            cell->rect = {float(c * cw), float(r * ch), float(cw), float(ch)};
            array_init(&cell->prev_items);
            array_init(&cell->cur_items);
            cell->prev_items.step = CELL_STEP;
            cell->cur_items.step = CELL_STEP;
            if (reserve) {
                array_reserve(&cell->prev_items, CELL_RESERVE, sizeof(DrawItem));
                // prev_items holds whole DrawItem copies, while cur_items holds only pointers,
                // matching what drect_finish and drect_collect store.
                array_reserve(&cell->cur_items, CELL_RESERVE, ZEB_PTR);
            }
        }
    }
    drects.runs = {0, 0, 32, nullptr};
    drects.merged = {0, 0, 32, nullptr};
}

void drect_begin_frame(void)
{
    // Only the current lists are cleared; prev_items keeps the last frame's copies for
    // drect_finish to compare against.
    for (uint32_t i = 0; drects.cells && i < cell_count(); i++) array_clear(&drects.cells[i].cur_items);
}

static bool overlap(const zeb_frect &a, const zeb_frect &b)
{
    // The test is strict, so rectangles that merely touch do not overlap: x 0 w 100 against x 100
    // gives 100 > 100, which is false.
    return a.x + a.w > b.x && b.x + b.w > a.x && a.y + a.h > b.y && b.y + b.h > a.y;
}

void drect_collect(zeb_array *list)
{
    for (uint32_t i = 0; i < list->count; i++) {
        DrawItem *item = array_item<DrawItem>(list, i);
        // Every item gets the skip bit, and drect_finish clears it only for items filed in some
        // cell, so an item that overlaps no cell stays skipped.
        item->flags |= DRAW_SKIP;
        zeb_frect bounds = draw_item_bounds(item);
        // An item is filed under every cell it overlaps, so one item can sit in several cells.
        for (uint32_t c = 0; drects.cells && c < cell_count(); c++)
            if (overlap(drects.cells[c].rect, bounds)) array_push(&drects.cells[c].cur_items, item);
    }
}

static bool cell_changed(const drect_cell *cell)
{
    // The comparison goes position by position, so the same items in a new order count as a
    // change.
    if (cell->prev_items.count != cell->cur_items.count) return true;
    for (uint32_t i = 0; i < cell->cur_items.count; i++) {
        const DrawItem *prev = array_item<DrawItem>(&cell->prev_items, i);
        const auto *cur = static_cast<const DrawItem *>(array_get(&cell->cur_items, i));
        if (draw_items_differ(prev, cur)) return true;
    }
    return false;
}

static zeb_frect rect_union(const zeb_frect &a, const zeb_frect &b);

// Sets the cell's repaint flag and area.
static void cell_repaint(drect_cell *cell)
{
    cell->repaint = 0;
    // A different item count repaints the whole cell.
    if (cell->prev_items.count != cell->cur_items.count) {
        cell->repaint = 1;
        cell->repaint_area = cell->rect;
        return;
    }
    for (uint32_t i = 0; i < cell->cur_items.count; i++) {
        const DrawItem *prev = array_item<DrawItem>(&cell->prev_items, i);
        const auto *cur = static_cast<const DrawItem *>(array_get(&cell->cur_items, i));
        if (draw_items_same_pixels(prev, cur)) continue;
        zeb_frect both = rect_union(draw_item_bounds(prev), draw_item_bounds(cur));
        // Each differing item adds the union of its old and new bounds to the repaint area.
        cell->repaint_area = cell->repaint ? rect_union(cell->repaint_area, both) : both;
        cell->repaint = 1;
    }
}

// For example, {0,0,10,10} and {5,20,10,5} give {0,0,15,25}.
static zeb_frect rect_union(const zeb_frect &a, const zeb_frect &b)
{
    float x0 = std::fmin(a.x, b.x), y0 = std::fmin(a.y, b.y);
    float x1 = std::fmax(a.x + a.w, b.x + b.w), y1 = std::fmax(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

static int16_t round_half_up(float v)
{
    // 2.5 rounds to 3 and -2.5 rounds to -2.
    return int16_t(std::floor(v + 0.5f));
}

void drect_finish(zeb_array *out)
{
    // The output is emptied even when no grid exists, so having no grid yields no rectangles.
    array_clear(out);
    if (!drects.cells) return;
    uint32_t n = cell_count();
    for (uint32_t i = 0; i < n; i++) {
        drect_cell *cell = &drects.cells[i];
        // Both tests must run before the end of this function overwrites prev_items.
        cell->changed = cell_changed(cell) ? 1 : 0;
        cell_repaint(cell);
        for (uint32_t k = 0; k < cell->cur_items.count; k++)
            static_cast<DrawItem *>(array_get(&cell->cur_items, k))->flags &= ~DRAW_SKIP;
    }
    // Runs of changed cells along each row.
    array_clear(&drects.runs);
    for (int r = 0; r < drects.rows; r++) {
        bool in_run = false;
        for (int c = 0; c < drects.columns; c++) {
            const drect_cell *cell = &drects.cells[r * drects.columns + c];
            if (!cell->changed) {
                in_run = false;
                continue;
            }
            // For example, changed cells at columns 2 to 4 of a 100-wide grid grow one run of x
            // 200 and w 300.
            if (in_run) {
                zeb_frect *last = array_item<zeb_frect>(&drects.runs, drects.runs.count - 1);
                *last = rect_union(*last, cell->rect);
            } else {
                zeb_frect rect = cell->rect;
                array_push_copy(&drects.runs, &rect, sizeof rect);
            }
            in_run = true;
        }
    }
    // Runs stacked with the same x and width join into one rectangle.
    array_clear(&drects.merged);
    for (uint32_t i = 0; i < drects.runs.count; i++) {
        const zeb_frect *run = array_item<zeb_frect>(&drects.runs, i);
        bool joined = false;
        for (uint32_t k = 0; k < drects.merged.count && !joined; k++) {
            zeb_frect *m = array_item<zeb_frect>(&drects.merged, k);
            // A run joins the first merged rectangle whose bottom edge it starts on. Exact float
            // equality holds because cell coordinates are whole numbers.
            if (m->x == run->x && m->w == run->w && m->y + m->h == run->y) {
                m->h += run->h;
                joined = true;
            }
        }
        if (!joined) array_push_copy(&drects.merged, run, sizeof *run);
    }
    for (uint32_t k = 0; k < drects.merged.count; k++) {
        const zeb_frect *m = array_item<zeb_frect>(&drects.merged, k);
        SDL_Rect r;
        r.x = round_half_up(m->x);
        r.y = round_half_up(m->y);
        r.w = uint16_t(round_half_up(m->w));
        r.h = uint16_t(round_half_up(m->h));
        array_push_copy(out, &r, sizeof r);
    }
    // The items are stored as copies, so next frame compares against the state they had now.
    for (uint32_t i = 0; i < n; i++) {
        drect_cell *cell = &drects.cells[i];
        array_clear(&cell->prev_items);
        for (uint32_t k = 0; k < cell->cur_items.count; k++)
            array_push_copy(&cell->prev_items, array_get(&cell->cur_items, k), sizeof(DrawItem));
    }
}

void drect_repaint_rects(zeb_array *out)
{
    // Rounding puts an item's pixels up to a pixel or two outside its bounds.
    constexpr float MARGIN = 2;
    array_clear(out);
    for (uint32_t i = 0; drects.cells && i < cell_count(); i++) {
        const drect_cell *cell = &drects.cells[i];
        if (!cell->repaint) continue;
        const zeb_frect &c = cell->rect, &a = cell->repaint_area;
        // For cell {100,0,100,100} and area {150.3,20,10,10}, this gives x0 148, x1 163, y0 18 and
        // y1 32.
        float x0 = std::fmax(c.x, std::floor(a.x - MARGIN)), y0 = std::fmax(c.y, std::floor(a.y - MARGIN));
        float x1 = std::fmin(c.x + c.w, std::ceil(a.x + a.w + MARGIN));
        float y1 = std::fmin(c.y + c.h, std::ceil(a.y + a.h + MARGIN));
        // Skips the cell when clamping to it leaves nothing.
        if (!(x1 > x0 && y1 > y0)) continue;
        SDL_Rect rect;
        rect.x = int16_t(x0);
        rect.y = int16_t(y0);
        rect.w = uint16_t(x1 - x0);
        rect.h = uint16_t(y1 - y0);
        array_push_copy(out, &rect, sizeof rect);
    }
}
