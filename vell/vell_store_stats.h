// vell_store_stats: the player's statistics and their file "stats.cnf".
//
// A game counts once, when it ends (the game-over dialog, after the last bar
// or a confirmed New Game) with at least one word played; a game resumed
// from a saved game counts when it ends, not when it was saved. Kept: games,
// words, the best game, the best word and its points, the sum of the games'
// scores (for the average), the longest word, the castles built and the
// scores of the last STATS_RECENT games, oldest first.
//
// A settings file of name=value lines ("stats-games", "stats-words",
// "stats-best-game", "stats-best-word" and "stats-best-word-score",
// "stats-total", "stats-longest", "stats-castles", "stats-recent-count" and
// "stats-recent-00" onwards). It is read once at start-up and replaced
// atomically after each counted game. A file that is larger than
// STATS_FILE_MAX bytes, lacks a number or holds a value that is not one (or a
// word that is not lower-case letters) is damaged: the game starts with fresh
// statistics and keeps the damaged file aside as "stats.cnf.damaged" (an
// older one there is replaced). A failed write loses only the statistics of
// that game: a warning, the game goes on.
#pragma once

#include <cstdint>

constexpr uint32_t STATS_RECENT = 30;
constexpr long STATS_FILE_MAX = 4096;
constexpr uint32_t STATS_WORD_MAX = 32;  // longer texts are never kept (no word is)

struct GameStats {
    uint32_t games;
    uint32_t words;
    uint32_t best_game;
    char best_word[STATS_WORD_MAX + 1];
    uint32_t best_word_score;
    uint64_t total;
    char longest[STATS_WORD_MAX + 1];
    uint32_t castles;
    uint32_t recent_count;
    uint32_t recent[STATS_RECENT];  // oldest first
};

extern GameStats stats;

// Reads "stats.cnf" (absent: fresh statistics; damaged: fresh, and the file
// moved aside).
void stats_load(void);
// Writes "stats.cnf"; 0 (and a warning) when it could not be written.
int stats_save(void);
// Counts the game in progress as ended (once per game: does nothing when no
// game is in progress or no word was played), then writes the file.
void stats_record_game(void);
// The mean score of the counted games, rounded down (0 with none).
uint32_t stats_average(void);
// Parses the file's table into out; 0 when it is damaged.
struct KeyedTable;
int stats_parse(const KeyedTable *table, GameStats *out);
// Reads a statistics file into out: 1 when read, 0 when it is damaged
// (out then undefined), -1 when there is none.
int stats_read_file(const char *path, GameStats *out);
