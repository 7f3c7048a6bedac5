// vell_store_scores: the high-score file "highscores.cnf".
#include "vell_store_scores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vell_files.h"
#include "vell_scores.h"
#include "zeb_keyed.h"
#include "zeb_settings.h"

// Takes a name, a comma, then a score; "ann,120,1" appends name "ann", score 120 and action 1,
// while ",5" or "ann," is skipped.
int scores_parse_value(const char *value)
{
    if (!value) return 0;
    const char *comma = std::strchr(value, ',');
    if (!comma || comma == value || !comma[1]) return 0;
    const char *rest = comma + 1;
    // Base 0 also reads "0x" hexadecimal and leading-zero octal scores.
    uint32_t score = uint32_t(std::strtoul(rest, nullptr, 0));
    const char *second = std::strchr(rest, ',');
    // The action is set only when a second comma is followed directly by '1'.
    int action = second && second[1] == '1';
    char *name = str_dup_n(value, size_t(comma - value));
    scores_append(score, name, action);
    zeb_free(name);
    return 1;
}

void scores_load(void)
{
    scores_clear();
    const char *path = game_file_path(SCORES_FILE);
    KeyedTable table;
    keyed_init(&table, KEYED_DEFAULT_BUCKETS);
    if (path) settings_read(path, 2, &table);
    zeb_array keys;
    array_init(&keys);
    keyed_keys(&table, &keys);
    // At most SCORES_SHOWN keys are read, in whatever order keyed_keys gives them; the sort
    // afterwards fixes the order.
    for (uint32_t i = 0; i < keys.count && i < SCORES_SHOWN; i++) {
        const char *key = static_cast<const char *>(array_get(&keys, i));
        // Keys are looked up with their terminator counted, as they are stored.
        const char *value = static_cast<const char *>(keyed_get(&table, key, uint32_t(std::strlen(key) + 1)));
        if (value && *value) scores_parse_value(value);
    }
    array_free_storage(&keys);
    scores_sort();
    // The owned values are freed only after parsing, since the parsed values point into the table.
    keyed_clear_owned(&table);
}

void scores_save(void)
{
    KeyedTable table;
    keyed_init(&table, KEYED_DEFAULT_BUCKETS);
    for (uint32_t i = 0; i < SCORES_SHOWN; i++) {
        const ScoreEntry *e = score_entry(i);
        if (!e || !e->name || !*e->name) continue;
        // Key "%u" of the slot index.
        char key[8];
        std::snprintf(key, sizeof key, "%u", i);
        keyed_set_owned(&table, key, uint32_t(std::strlen(key) + 1),
                        str_printf("%s,%lu,%d", e->name, (unsigned long)e->score, e->action ? 1 : 0));
    }
    const char *path = game_file_path(SCORES_FILE);
    int ok = path && settings_write(path, &table, 0);
    keyed_clear_owned(&table);
    // The table is freed before the fatal stop.
    if (!ok) zeb_fatal("Could not write to highscores file.");
}
