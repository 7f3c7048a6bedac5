// vell_files: where the game keeps its files.
#include "vell_files.h"

#include <cstring>

#include "vell_replay_moves.h"
#include "vell_stored.h"
#include "zeb_platform.h"
#include "zeb_util.h"

namespace {

// The folder's name is a setting, kept with the high bit of every character
// set and restored when first used.
constexpr StoredText STORED_FOLDER("vell-castle");

struct KnownPath {
    const char *file;
    char *path;
};
KnownPath known[] = {{PREFS_FILE, nullptr},
                     {SCORES_FILE, nullptr},
                     {SAVE_FILE, nullptr},
                     {RECORD_FILE, nullptr},
                     {DAILY_FILE, nullptr},
                     {STATS_FILE, nullptr},
                     {STATS_DAMAGED_FILE, nullptr}};

}  // namespace

const char *game_file_path(const char *file)
{
    for (KnownPath &k : known) {
        if (std::strcmp(k.file, file) != 0) continue;
        if (!k.path) {
            char *name = STORED_FOLDER.text();
            char *folder = product_folder(name);
            zeb_free(name);
            k.path = folder ? path_join(folder, file) : nullptr;
            zeb_free(folder);
        }
        return k.path;
    }
    return nullptr;
}

void save_delete(void)
{
    // A replay leaves the player's saved game and record as they are.
    if (replay_active()) return;
    if (const char *path = game_file_path(SAVE_FILE)) delete_file(path);
    if (const char *path = game_file_path(RECORD_FILE)) delete_file(path);
    if (const char *path = game_file_path(DAILY_FILE)) delete_file(path);
}
