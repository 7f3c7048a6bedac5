// vell_store_scores: the high-score file "highscores.cnf".
//
// A settings file of up to five keys "0" to "4", each valued
// "name,score,action" ("%s,%lu,%d"). Reading skips values without a name or
// without a score; the table is sorted after reading. A write that fails is
// fatal ("Could not write to highscores file."), but the file is replaced
// atomically, so the old one is intact when the game stops.
#pragma once

#include <cstdint>

// Reads the file into the table (an absent file gives an empty table).
void scores_load(void);
void scores_save(void);
// Parses one value into the table; 0 when it is skipped.
int scores_parse_value(const char *value);
