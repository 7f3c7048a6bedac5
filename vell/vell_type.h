// vell_type: spelling by keyboard on the play screen, and the selection's
// path drawn over the board.
//
// A typed letter extends the selection (clicked or typed) through a
// neighbouring block when it can; otherwise the whole text typed is looked
// for anywhere on the board (rules_type_paths) and the best-scoring path is
// selected, the others kept as alternatives that Tab cycles through. "q"
// takes a Q block and the "u" typed right after it is part of that block. A
// letter no path can take, or a 16th character, is refused: the typed text
// flashes red and the selection stays. Backspace drops the last block;
// Escape clears the selection (the game screen opens the in-game menu when
// nothing is selected). Enter and Space submit, as before.
//
// The path: a line through the centres of the selected blocks in order,
// over their masks, in the selection's colour (%Selection-Path while the
// selection is no word, %Selection-Path-Valid while it scores; a fill-rect
// parameter: its -color, and its -rect's width for the line's).
#pragma once

#include <cstdint>

struct SurfaceEntry;

// The play screen's key; 1 when spelling took it. Letters are taken only
// while play runs.
int type_key(int sdl_key);
// The selection becomes the n cells of path (keeping the blocks the two
// share at the front): masks, letters below the board, the worth shown.
void type_select(const uint8_t *cells, unsigned n);
// The line along the selected blocks.
void type_path_draw(SurfaceEntry *target);
