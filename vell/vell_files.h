// vell_files: where the game keeps its files.
//
// The game's folder under the user's application-data folder
// ($XDG_DATA_HOME/vell-castle, else ~/.local/share/vell-castle) holds the
// preferences "vm.cnf", the high scores "highscores.cnf", the saved game
// "vm.save" with the record of the game in progress "vm.record" (and, while
// the game is the day's daily castle, its day "vm.daily"), and the
// statistics "stats.cnf" (a damaged one kept aside as "stats.cnf.damaged").
#pragma once

constexpr const char *PREFS_FILE = "vm.cnf";
constexpr const char *SCORES_FILE = "highscores.cnf";
constexpr const char *SAVE_FILE = "vm.save";
constexpr const char *RECORD_FILE = "vm.record";  // the record of the game in progress (vell_record)
constexpr const char *DAILY_FILE = "vm.daily";    // the day of the daily castle in progress (vell_daily_ui)
constexpr const char *STATS_FILE = "stats.cnf";
constexpr const char *STATS_DAMAGED_FILE = "stats.cnf.damaged";

// The path of one of the game's files (created folder included); the text is
// kept for the process's life. None when the path would be too long.
const char *game_file_path(const char *file);
// Deletes the saved game and the record and day beside it (no error when
// there is none).
void save_delete(void);
