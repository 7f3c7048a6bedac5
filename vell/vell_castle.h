// vell_castle: castles, stages, the playfield and the shields.
//
// Every 1000 points of the shown score complete a stage of the castle and
// every 10000 a whole castle. At fixed points of each castle a key shield
// (8500) and a scrambler shield (3500) appear on random plain blocks; using
// such a block in a word earns the key or the scrambler.
#pragma once

#include <cstdint>

struct SavedGame;

// Shows the playfield for a new castle or game (with a saved game, its
// castle and stage).
void playfield_show(const SavedGame *saved);
// The shield thresholds the counter passes stepping from old_shown to
// new_shown.
void shield_thresholds_check(uint32_t old_shown, uint32_t new_shown);
// Puts pending shields on plain blocks.
void shields_place(void);
