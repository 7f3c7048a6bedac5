// vell_record: the record of the game in progress and its file "vm.record".
//
// A new game's record starts from the game's seed and mode; every accepted
// word (its cells and the counter on display), every key and scrambler
// spent and every action turn that ran out is added as it happens, and the
// counter when a word's blocks begin to fall, when its falls end and when the
// board takes input again completes the move. After every move the
// text (docs/GAME-RECORDS.md) replaces "vm.record" next to the saved game;
// save_delete deletes both.
// A resumed game's record starts from a board: it goes on being written but
// cannot be replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RulesMove;
struct SavedGame;

// A new game dealt from seed.
void record_new(uint32_t seed, bool action, bool reversed);
// A game resumed from a saved game: the record in memory, else the one of
// "vm.record", is replayed from its seed through the rules and kept when it
// gives the saved game's block codes, score, words, shields held, bars,
// centre square and mode; the rules' generator then goes on from where the
// replay left it (*rng). Otherwise the record
// starts from the board (it cannot be replayed) and *rng is left as it is.
// Returns 1 when the record was kept.
int record_resume(const SavedGame *saved, uint32_t *rng);
// A move the game took: a word (its cells), the key, the scrambler, a turn
// running out, with the counter when it was made (m.shown); the game time
// goes with it.
void record_move(const RulesMove &m);
// The counter (as a move carries it) when the blocks above the holes of the
// last move (a word, or a timeout's slide-offs) began to fall; then when its
// falls ended.
void record_falling(uint32_t shown);
void record_settled(uint32_t shown);
// The board takes input again (no blocking movie left): the counter then
// completes the last move.
void record_board_open(uint32_t shown);
// Writes "vm.record" now (it is written after every move anyway).
void record_write(void);
// Moves in the record of the game in progress.
size_t record_move_count(void);
// A game that did not quit cleanly: "vm.record" with no saved game beside
// it. The record played through the rules gives the game as it stood after
// its last move, as a saved game to offer (resuming it replays the record
// and keeps it). None when there is no record, it holds no word, or its game
// is over.
SavedGame *record_recover(void);
// The text of the record; empty for a game resumed from a board.
std::string record_text(void);
// Counts the records begun (a new game or a resume): a change tells the
// online scores another game is being played.
unsigned record_serial(void);
// The moves whose values are all known: every move, but the last one until
// the board takes input again after it (its counters still to come).
size_t record_settled_moves(void);
