// The game's record as a rules state; the rules' dictionary from an archive.
#include "vell_bridge.h"

#include <SDL_rwops.h>

#include <cstdio>
#include <vector>

#include "vell_board.h"
#include "vell_dict.h"
#include "vell_state.h"
#include "zeb_wad.h"

// Builds a new zeroed state from the game's record on each call; nothing is shared with the game
// after the call returns.
RulesState bridge_state(void)
{
    RulesState s = {};
    for (unsigned c = 0; c < BOARD_COLUMNS; c++)
        for (unsigned r = 0; r < BOARD_ROWS; r++) {
            const Block *b = block_at(c, r);
            // Empty cells stay 0; the index comes from rules_cell rather than cell_index.
            s.blocks[rules_cell(c, r)] = b ? block_code(b) : 0;
        }
    s.score = game.score;
    s.shown = game.shown_score;
    s.castle = game.castle;
    s.stage = game.stage;
    s.bars_formed = game.bars_formed;
    s.bars_pending = game.bars_pending;
    s.bars_forming = game.bars_forming;
    // Taken from the castle and stage rather than stored in the record.
    s.turn_ms = turn_period(game.castle, game.stage);
    s.words = game.played_words.count;
    // Copies only the newest RULES_WEAK_WINDOW + 1 word scores, word i into slot i mod
    // (RULES_WEAK_WINDOW + 1), so older words never overwrite newer ones.
    for (uint32_t i = s.words > RULES_WEAK_WINDOW + 1 ? s.words - (RULES_WEAK_WINDOW + 1) : 0; i < s.words; i++)
        s.recent[i % (RULES_WEAK_WINDOW + 1)] = array_item<PlayedWord>(&game.played_words, i)->score;
    const WordResult &w = game.word_result;
    for (uint32_t i = 0; i < w.removal.count; i++) {
        const Cell *cell = array_item<Cell>(&w.removal, i);
        unsigned at = rules_cell(cell->c, cell->r);
        // Removed cells form a set of up to 128 bits: cell 70 sets bit 6 of the second word.
        s.last_removal[at >> 6] |= uint64_t(1) << (at & 63);
    }
    s.key_held = game.key_icon != nullptr;
    s.scrambler_held = game.scrambler_icon != nullptr;
    s.centre_used = uint8_t(game.centre_special_used != 0);
    s.reversed = uint8_t(game.reversed_words != 0);
    s.action = uint8_t(game.action_mode != 0);
    s.last_centre_special = uint8_t(w.centre_special != 0);
    s.last_has_slide = uint8_t(w.has_slide != 0);
    return s;
}

bool bridge_dict_from_wad(const char *wad_path, RulesDict &dict)
{
    zeb_wad *wad = wad_open(wad_path);
    // Each step runs only if the one before succeeded, so a missing archive, entry or stream all
    // end in the "no" message.
    zeb_wad_entry *entry = wad ? wad_find(wad, VELL_WORD_LIST) : nullptr;
    SDL_RWops *stream = entry ? wad_stream(entry) : nullptr;
    bool ok = false;
    if (stream) {
        std::vector<uint8_t> bytes(entry->size);
        // The read asks for entry->size single bytes and returns the count it got; an empty entry
        // is not read and counts as complete.
        size_t got = bytes.empty() ? 0 : SDL_RWread(stream, bytes.data(), 1, bytes.size());
        SDL_RWclose(stream);
        char error[160] = "";
        ok = got == bytes.size() && rules_dict_parse(bytes.data(), bytes.size(), dict, error, sizeof error);
        // A short read leaves the parser unrun and the error empty, so "short read" is printed in
        // its place.
        if (!ok) std::fprintf(stderr, "%s: %s: %s\n", wad_path, VELL_WORD_LIST, error[0] ? error : "short read");
    } else {
        std::fprintf(stderr, "%s: no %s\n", wad_path, VELL_WORD_LIST);
    }
    // The archive is closed and freed whenever it was opened, whether or not the dictionary
    // loaded.
    if (wad) {
        wad_close(wad);
        wad_free(wad);
    }
    return ok;
}
