// vell_store_prefs: the player's preferences and their file "vm.cnf".
#include "vell_store_prefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vell_args.h"
#include "vell_extras.h"
#include "vell_files.h"
#include "vell_state.h"
#include "zeb_game.h"
#include "zeb_keyed.h"
#include "zeb_settings.h"
#include "zeb_snd.h"
#include "zeb_video.h"

Prefs prefs = {0, 0, 0, nullptr, nullptr, 0};

namespace {

// Holds every key read from the file plus those set since; the values are owned str_dup copies.
// Both set and lookup count the terminating zero in the key length, so the two must match.
KeyedTable table = {KEYED_DEFAULT_BUCKETS, nullptr};

bool is_true(const char *v)
{
    // Only the exact text "true" is true; "TRUE" and "1" read as false.
    return std::strcmp(v, "true") == 0;
}

void set(const char *name, const char *value)
{
    keyed_set_owned(&table, name, uint32_t(std::strlen(name) + 1), str_dup(value));
}

void keep_copy(char **slot, const char *value)
{
    // Frees the previous copy before storing the new duplicate.
    zeb_free(*slot);
    *slot = str_dup(value);
}

}  // namespace

void prefs_apply(const char *name, const char *value)
{
    // A null name, a null value or an empty value is ignored, and unknown names change nothing.
    // The pref-bpp and pref-fullscreen values are not applied when the command line set depth or
    // full screen.
    if (!name || !value || !*value) return;
    if (!std::strcmp(name, "pref-bpp")) {
        // Base 0: "16", "0x10" and "020" all give 16.
        prefs.bpp = int(std::strtol(value, nullptr, 0));
        if (!vell_args.depth) zeb_requested_mode.depth = uint8_t(prefs.bpp);
    } else if (!std::strcmp(name, "pref-fullscreen")) {
        if (!vell_args.full_screen) zeb_full_screen = is_true(value);
    } else if (!std::strcmp(name, "pref-hints")) {
        game.hints_on = is_true(value);
        if (!game.hints_on) hints_set(0);
    } else if (!std::strcmp(name, "pref-audio")) {
        audio_on = is_true(value);
    } else if (!std::strcmp(name, "pref-action")) {
        prefs.action = is_true(value);
    } else if (!std::strcmp(name, "pref-hint-speed")) {
        prefs.hint_slow = !std::strcmp(value, "slow");
    } else if (!std::strcmp(name, "pref-screen-name")) {
        keep_copy(&prefs.screen_name, value);
    } else if (!std::strcmp(name, "pref-location")) {
        keep_copy(&prefs.location, value);
    } else if (!std::strcmp(name, "pref-window-size")) {
        // "WxH" in pixels; anything else leaves no remembered size.
        unsigned w = 0, h = 0;
        char extra = 0;
        // "800x600" passes. "800x600px" fails because %c reads 'p' and sscanf returns 3; "0x600"
        // and "20000x600" fail the range checks.
        bool ok = std::sscanf(value, "%ux%u%c", &w, &h, &extra) == 2 && w && h && w <= 16384 && h <= 16384;
        // An all-zero mode stands for no remembered size.
        zeb_remembered_window = ok ? video_mode{uint16_t(w), uint16_t(h), 0, 0} : video_mode{0, 0, 0, 0};
    } else if (!std::strcmp(name, "pref-tips-seen")) {
        prefs.tips_seen = 0;
        // Character k set to '1' sets bit k, stopping at the string's end or after eight
        // characters: "101" gives 5.
        for (unsigned k = 0; k < CONTEXT_HELP_PANELS && value[k]; k++)
            if (value[k] == '1') prefs.tips_seen |= 1u << k;
    }
}

const char *prefs_get(const char *name)
{
    return name ? static_cast<const char *>(keyed_get(&table, name, uint32_t(std::strlen(name) + 1))) : nullptr;
}

void prefs_load(void)
{
    // Cleared first so a second load keeps no stale keys; with no path the table stays empty and
    // prefs keep their values.
    keyed_clear_owned(&table);
    if (const char *path = game_file_path(PREFS_FILE)) settings_read(path, 2, &table);
    zeb_array keys;
    array_init(&keys);
    keyed_keys(&table, &keys);
    for (uint32_t i = 0; i < keys.count; i++) {
        const char *name = static_cast<const char *>(array_get(&keys, i));
        prefs_apply(name, static_cast<const char *>(keyed_get(&table, name, uint32_t(std::strlen(name) + 1))));
    }
    array_free_storage(&keys);
    // The tips seen in earlier sessions are not shown again (with hints off
    // none is shown anyway).
    if (game.hints_on)
        for (unsigned k = 0; k < CONTEXT_HELP_PANELS; k++) game.help_shown[k] = (prefs.tips_seen >> k) & 1;
}

void prefs_save(void)
{
    if (!prefs_write()) zeb_fatal("Could not write to rc file");
}

int prefs_write(void)
{
    // The table is refreshed from the current state and then written whole, so keys this code does
    // not know survive.
    char depth[16];
    std::snprintf(depth, sizeof depth, "%d", prefs.bpp);
    set("pref-bpp", depth);
    // A full-screen choice of the command line is this run's only.
    if (!vell_args.full_screen) set("pref-fullscreen", zeb_full_screen ? "true" : "false");
    set("pref-hints", game.hints_on ? "true" : "false");
    set("pref-audio", audio_on ? "true" : "false");
    set("pref-action", prefs.action ? "true" : "false");
    set("pref-hint-speed", prefs.hint_slow ? "slow" : "normal");
    // When no name or location is held, any value read from the file stays in the table unchanged.
    if (prefs.screen_name) set("pref-screen-name", prefs.screen_name);
    if (prefs.location) set("pref-location", prefs.location);
    // A size given on the command line is this run's only.
    int w, h;
    // With no size from the command line and a window size available, the current size is stored;
    // otherwise the previous entry stays.
    if (!vell_args.size && video_window_size(&w, &h)) {
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", w, h);
        set("pref-window-size", size);
    }
    char seen[CONTEXT_HELP_PANELS + 1];
    // While hints are off every flag is 1, so the string written is "11111111".
    for (unsigned k = 0; k < CONTEXT_HELP_PANELS; k++) seen[k] = game.help_shown[k] ? '1' : '0';
    seen[CONTEXT_HELP_PANELS] = '\0';
    set("pref-tips-seen", seen);
    const char *path = game_file_path(PREFS_FILE);
    // Returns 0 when there is no path or the write fails.
    return path && settings_write(path, &table, 0);
}
