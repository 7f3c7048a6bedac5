// vell_store_save: the saved game ("vm.save").
//
// A binary file of little-endian 32-bit words: a 460-byte record, then the
// number of played words again and each played word (score, castle, stage,
// n, and n bytes of its text with the terminating zero).
//
//   word 0      magic 0x1e2ca513          word 6    holds a scrambler
//   word 1      version 48                word 7    holds a key
//   word 2      score                     word 8    centre special used
//   word 3      castle (next past stage 9) word 9   action mode
//   word 4      stage (see below)         10..109   block_code of cell (c, r)
//   word 5      iron bars counted                   at 10 + c * 10 + r
//   word 110    played words              111..113  the list's capacity, its
//   word 114    saved extra                         step 4, a spare word
//
// Past stage 9 the castle is finished: the record holds the next castle (the
// castle + 1, or the castle itself under the castle-complete scroll, which
// has counted it already) at stage 0, or at the stage of the next castle the
// score has reached when the finishing word went that far.
//
// The reader never reads or allocates past what the file holds: a file whose
// counts or lengths run past its end, or whose magic or version is wrong,
// reads as no saved game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeb_util.h"

constexpr uint32_t SAVE_MAGIC = 0x1e2ca513u;
constexpr uint32_t SAVE_VERSION = 48;
constexpr unsigned SAVE_RECORD_WORDS = 115;
constexpr size_t SAVE_RECORD_BYTES = SAVE_RECORD_WORDS * 4;
static_assert(SAVE_RECORD_BYTES == 460);

enum save_word : unsigned {
    SAVE_W_MAGIC = 0,
    SAVE_W_VERSION = 1,
    SAVE_W_SCORE = 2,
    SAVE_W_CASTLE = 3,
    SAVE_W_STAGE = 4,
    SAVE_W_BARS = 5,
    SAVE_W_SCRAMBLER = 6,
    SAVE_W_KEY = 7,
    SAVE_W_CENTRE_USED = 8,
    SAVE_W_ACTION = 9,
    SAVE_W_CODES = 10,
    SAVE_W_WORD_COUNT = 110,
    SAVE_W_WORD_CAPACITY = 111,
    SAVE_W_WORD_STEP = 112,
    SAVE_W_SPARE = 113,
    SAVE_W_EXTRA = 114,
};

struct SavedGame {
    uint32_t words[SAVE_RECORD_WORDS];
    zeb_array played;  // PlayedWord records, texts owned
};

// The record of the running game (GameState), ready to write.
// The stage (0 to 9) a score reaches in the given castle.
uint32_t castle_stage_at(uint32_t castle, uint32_t score);

SavedGame *save_from_game(void);
// Encodes a record into a new byte buffer; *size receives its length.
uint8_t *save_encode(const SavedGame *s, size_t *size);
// Decodes a whole file image; none when it is not a whole saved game.
SavedGame *save_decode(const uint8_t *bytes, size_t size);
// Reads the file; none for a missing, short or damaged file.
SavedGame *save_read(const char *path);
// Writes the running game to path (replaced atomically); 1 on success.
int save_write(const char *path);
void save_free(SavedGame *s);
