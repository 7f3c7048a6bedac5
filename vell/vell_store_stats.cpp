// vell_store_stats: the player's statistics and their file "stats.cnf".
#include "vell_store_stats.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vell_files.h"
#include "vell_state.h"
#include "zeb_keyed.h"
#include "zeb_settings.h"
#include "zeb_util.h"

GameStats stats = {};

namespace {

const char *get(const KeyedTable *t, const char *name)
{
    return static_cast<const char *>(keyed_get(t, name, uint32_t(std::strlen(name) + 1)));
}

// A whole decimal number no larger than max.
bool number(const char *text, uint64_t max, uint64_t *out)
{
    // A digit must come first, so signs and leading spaces, which strtoull would accept, are
    // refused.
    if (!text || *text < '0' || *text > '9') return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // Trailing text ("42x"), overflow (errno) and values above max all fail; "007" gives 7.
    if (errno || *end || v > max) return false;
    *out = v;
    return true;
}

bool number32(const KeyedTable *t, const char *name, uint32_t *out)
{
    uint64_t v;
    // An absent key gives a null text and so fails, which makes the file damaged.
    if (!number(get(t, name), UINT32_MAX, &v)) return false;
    *out = uint32_t(v);
    return true;
}

// A word: lower-case letters, at most STATS_WORD_MAX; an absent key is "".
bool word(const KeyedTable *t, const char *name, char *out)
{
    const char *v = get(t, name);
    // An absent word reads as "", matching set_text, which never writes an empty one.
    if (!v) v = "";
    size_t n = std::strlen(v);
    if (n > STATS_WORD_MAX) return false;
    for (size_t i = 0; i < n; i++)
        if (v[i] < 'a' || v[i] > 'z') return false;
    // n is at most STATS_WORD_MAX, so n + 1 bytes fit out.
    std::memcpy(out, v, n + 1);
    return true;
}

void set_text(KeyedTable *t, const char *name, const char *value)
{
    // Empty texts are left out of the file.
    if (*value) keyed_set_owned(t, name, uint32_t(std::strlen(name) + 1), str_dup(value));
}

void set_number(KeyedTable *t, const char *name, uint64_t value)
{
    // 24 bytes hold the 20 digits of UINT64_MAX and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    set_text(t, name, text);
}

void recent_key(char *key, size_t size, uint32_t i)
{
    // Two digits: "stats-recent-00" to "stats-recent-29" for 30 games.
    std::snprintf(key, size, "stats-recent-%02u", i);
}

// Moves a damaged file aside (replacing an older one there).
void keep_aside(const char *path)
{
    const char *aside = game_file_path(STATS_DAMAGED_FILE);
    // A failed move only warns; the fresh statistics are still used.
    if (!aside || std::rename(path, aside) != 0) zeb_warn("could not keep the damaged statistics aside");
}

}  // namespace

int stats_parse(const KeyedTable *t, GameStats *out)
{
    // The result is built in a local and copied to out only when every check passes.
    GameStats s = {};
    uint64_t total;
    if (!number32(t, "stats-games", &s.games) || !number32(t, "stats-words", &s.words) ||
        !number32(t, "stats-best-game", &s.best_game) || !number32(t, "stats-best-word-score", &s.best_word_score) ||
        !number(get(t, "stats-total"), UINT64_MAX, &total) || !number32(t, "stats-castles", &s.castles) ||
        !number32(t, "stats-recent-count", &s.recent_count) || !word(t, "stats-best-word", s.best_word) ||
        !word(t, "stats-longest", s.longest))
        return 0;
    s.total = total;
    // Cross-checks: with games 2, a recent_count of 3 is damaged, as is any recent score above
    // best_game.
    if (s.recent_count > STATS_RECENT || s.recent_count > s.games) return 0;
    for (uint32_t i = 0; i < s.recent_count; i++) {
        char key[32];
        recent_key(key, sizeof key, i);
        if (!number32(t, key, &s.recent[i]) || s.recent[i] > s.best_game) return 0;
    }
    *out = s;
    return 1;
}

int stats_read_file(const char *path, GameStats *out)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return -1;
    KeyedTable table;
    keyed_init(&table, KEYED_DEFAULT_BUCKETS);
    // Short-circuit order: a non-regular file or one over STATS_FILE_MAX bytes is damaged without
    // being read.
    int ok = S_ISREG(st.st_mode) && st.st_size <= STATS_FILE_MAX && settings_read(path, SETTINGS_TRIM, &table) &&
             stats_parse(&table, out);
    keyed_clear_owned(&table);
    return ok;
}

void stats_load(void)
{
    stats = GameStats{};
    const char *path = game_file_path(STATS_FILE);
    // Only 0 (damaged) moves the file; -1 (no file, or stat failed) keeps the fresh statistics
    // with nothing moved.
    if (stats_read_file(path, &stats) == 0) {
        stats = GameStats{};
        keep_aside(path);
    }
}

int stats_save(void)
{
    KeyedTable t;
    keyed_init(&t, KEYED_DEFAULT_BUCKETS);
    set_number(&t, "stats-games", stats.games);
    set_number(&t, "stats-words", stats.words);
    set_number(&t, "stats-best-game", stats.best_game);
    set_text(&t, "stats-best-word", stats.best_word);
    set_number(&t, "stats-best-word-score", stats.best_word_score);
    set_number(&t, "stats-total", stats.total);
    set_text(&t, "stats-longest", stats.longest);
    set_number(&t, "stats-castles", stats.castles);
    set_number(&t, "stats-recent-count", stats.recent_count);
    for (uint32_t i = 0; i < stats.recent_count; i++) {
        char key[32];
        recent_key(key, sizeof key, i);
        set_number(&t, key, stats.recent[i]);
    }
    const char *path = game_file_path(STATS_FILE);
    int ok = path && settings_write(path, &t, 0);
    keyed_clear_owned(&t);
    if (!ok) zeb_warn("could not write the statistics");
    return ok;
}

void stats_record_game(void)
{
    uint32_t n = game.played_words.count;
    // Games with no played word are not counted.
    if (!game.in_progress || n == 0) return;
    GameStats &s = stats;
    s.games++;
    // Words longer than STATS_WORD_MAX still count here, but are skipped below for the best and
    // longest word.
    s.words += n;
    s.total += game.score;
    if (game.score > s.best_game) s.best_game = game.score;
    s.castles += game.castle;
    for (uint32_t i = 0; i < n; i++) {
        const PlayedWord *w = array_item<PlayedWord>(&game.played_words, i);
        if (!w->word) continue;
        size_t len = std::strlen(w->word);
        if (len > STATS_WORD_MAX) continue;
        // Strictly greater, so a tie keeps the earlier best word; the same holds for the longest
        // word.
        if (w->score > s.best_word_score) {
            s.best_word_score = w->score;
            std::memcpy(s.best_word, w->word, len + 1);
        }
        if (len > std::strlen(s.longest)) std::memcpy(s.longest, w->word, len + 1);
    }
    // A full list drops its oldest score: at 30, 29 entries shift down and the new score goes into
    // the freed last slot.
    if (s.recent_count == STATS_RECENT) {
        std::memmove(s.recent, s.recent + 1, (STATS_RECENT - 1) * sizeof s.recent[0]);
        s.recent_count--;
    }
    s.recent[s.recent_count++] = game.score;
    stats_save();
}

uint32_t stats_average(void)
{
    // Integer division: a total of 250 over 3 games gives 83.
    return stats.games ? uint32_t(stats.total / stats.games) : 0;
}
