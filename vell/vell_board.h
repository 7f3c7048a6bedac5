// vell_board: the board of 10 by 10 cells and the blocks on it.
//
// Geometry: cell (c, r) covers x = 56 + 39c, y = 104 + 39r, 38 by 38 units
// (a one-unit gap), inside the board rectangle (56, 104, 390, 390). Board-wide
// passes visit the cells in board order: c from 0 to 9 and, within a column,
// r from 0 to 9 (cell index c * 10 + r).
//
// A Block is a set of movie instances: the letter, and optionally a selection
// mask, a slide overlay, a key or scrambler glow and a bonus badge. Its 16-bit
// block_code (kept in the saved game):
//
//   bits 0..4  letter, 1 for A .. 26 for Z (0 reads as A)
//   0x20 0x40 0x80    slide overlay "BlockSlide1" / "2" / "3"
//   0x100 0x200       key shield / scrambler shield
//   0x400 .. 0x8000   bonus kind 0 .. 5 (one bit each)
//
// Decoding takes the first slide bit and the first bonus bit set, from the
// low bits up.
//
// board_bind (the game's bind_movies slot) looks up, once, every definition
// and parameter the board and its rules read; a missing one is fatal.
#pragma once

#include <cstdint>

#include "vell_state.h"

struct zeb_frect;

struct BoardRect {
    float x, y, w, h;
};

constexpr BoardRect BOARD_RECT = {56.0f, 104.0f, 390.0f, 390.0f};
constexpr float CELL_PITCH = 39.0f;
constexpr float CELL_SIZE = 38.0f;

// Fills the table of cell rectangles (the game's load_data step).
void board_layout(void);
BoardRect cell_rect(unsigned c, unsigned r);
Vec2 cell_centre(unsigned c, unsigned r);
inline unsigned cell_index(unsigned c, unsigned r) { return c * BOARD_ROWS + r; }

Block *block_at(unsigned c, unsigned r);
// Stores without freeing what was there.
void set_block_at(unsigned c, unsigned r, Block *b);
// Frees the block at (c, r) if any and makes a new one there from its code.
// Movies are placed at the cell centre and not started.
Block *block_create(uint16_t code, unsigned c, unsigned r);
int block_is_plain(const Block *b);
// Letter index 0 (A) .. 25 (Z) and character 'a' .. 'z'.
unsigned block_letter_index(const Block *b);
char block_letter(const Block *b);
uint16_t block_code(const Block *b);
// The block codes of the whole board, cell c * 10 + r (0 for an empty cell).
void board_codes(uint16_t out[BOARD_CELLS]);
// Sets position (current and start) of every movie of the block.
void block_move_movies(Block *b, float x, float y);
// Raises the skip count of each running movie of the block.
void block_keep_running(Block *b);
// The bonus badge and copy of kind k (replacing any), placed at (c, r)'s centre.
void block_set_bonus(Block *b, unsigned kind, unsigned c, unsigned r);
// Frees the block's bonus badge and copy.
void block_clear_bonus(Block *b);
// Glows: a box around an instance of the glow movie at the cell centre, not started.
Movie *block_glow_new(const char *movie, unsigned c, unsigned r);

// The letter definition "LTR-X" for index i.
Movie *letter_definition(unsigned i);

// The letter definition of a block code's letter bits (1 for A).
Movie *letter_of_code(uint16_t code);
// The selection's word length L: selected blocks plus selected Q blocks; and
// the word as the last validation found it (the game's word buffer).
unsigned selection_length(void);
const char *selection_valid_word(void);

// Per-frame passes over the board, in board order.
void blocks_update(void);
void blocks_draw(struct SurfaceEntry *target);

// Finds the cell whose rectangle holds the world point; 0 for a gap or a
// point off the board.
int board_cell_at(float x, float y, unsigned *c, unsigned *r);

// The game's bind_movies work.
void board_bind(void);

// Movie names the board and its rules look up.
constexpr const char *LETTER_FORMAT = "LTR-%c";
constexpr const char *BOTTOM_LETTER_FORMAT = "Bottom-Letters-%c";
constexpr const char *SLIDE_STAGES[4] = {"BlockSlide1", "BlockSlide2", "BlockSlide3", "BlockSlide4"};
constexpr const char *KEY_GLOW = "Key-Shield-Glow";
constexpr const char *SCRAMBLER_GLOW = "Scrambler-Shield-Glow";
