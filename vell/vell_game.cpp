// vell_game: Vell Castle's game method table.
#include "vell_game.h"

#include <SDL/SDL.h>

#include "vell_args.h"
#include "vell_board.h"
#include "vell_daily.h"
#include "vell_daily_ui.h"
#include "vell_dict.h"
#include "vell_extras.h"
#include "vell_hooks.h"
#include "vell_menu.h"
#include "vell_online.h"
#include "vell_replay_moves.h"
#include "vell_select.h"
#include "vell_tnet.h"
#include "vell_screen_game.h"
#include "vell_state.h"
#include "vell_stored.h"
#include "vell_files.h"
#include "vell_store_prefs.h"
#include "vell_store_save.h"
#include "vell_store_scores.h"
#include "vell_store_stats.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_snd.h"
#include "zeb_splash_screen.h"
#include "zeb_surface.h"
#include "zeb_text.h"
#include "zeb_wad.h"
#include "zeb_video.h"

// Empty until configure pushes the score digit surfaces in archive order; load_movies loads each
// entry and vell_game_reset frees the storage.
zeb_array vell_preload_surfaces = {0, 0, 0, nullptr};
SurfaceEntry *vell_splash_surfaces[2] = {nullptr, nullptr};

// ---------------------------------------------------------------------------
// prepare

// Blocks the game's start-up and first screens allocate, by size. Movie
// records are the largest population; their class follows the record's size.
const vell_pool_prime vell_pool_primes[] = {
    {8, 6857},   {16, 10670}, {24, 5030},  {32, 3097},  {40, 40},   {48, 36},
    {56, 24},    {64, 6565},  {72, 30},    {80, 24},    {88, 16},   {96, 20},
    {104, 12},   {112, 10},   {120, 8},    {128, 3004}, {136, 6},   {144, 6},
    {152, 4},    {160, 4},    {168, 2},    {sizeof(Movie), 17832},  {256, 546},
    {264, 2},    {272, 1},    {288, 1},    {320, 2},    {384, 1},   {512, 1},
    {0, 0},
};

void vell_prepare(void)
{
    // The table's closing {0, 0} entry ends the walk, since a size of 0 stops the loop; each other
    // entry primes its count of blocks of its size.
    for (const vell_pool_prime *p = vell_pool_primes; p->size; p++) zeb_prime_pool(p->count, p->size);
    game_state_reset();
}

// ---------------------------------------------------------------------------
// title: kept with the high bit of every character set, cleared on first use.

namespace {
constexpr StoredText stored_title("Vell Castle");
}  // namespace

const char *vell_title(void)
{
    // Filled only on the first call, while its first byte is still zero. Every later call returns
    // the same buffer without copying again.
    static char title[sizeof stored_title.bytes];
    if (!title[0]) {
        // Masking with 0x7f clears the high bit of each stored byte, terminator included, so the
        // buffer holds a plain C string.
        for (size_t i = 0; i < sizeof title; i++) title[i] = char(uint8_t(stored_title.bytes[i]) & 0x7f);
    }
    return title;
}

// ---------------------------------------------------------------------------
// configure

void vell_configure(void)
{
    for (int i = 0; i < 2; i++) {
        // An image already registered with the same parameters is reused, so configuring twice
        // does not register either splash image a second time.
        SurfaceEntry *e = surface_find(VELL_SPLASH_IMAGES[i], 0.0f, 1.0f, 1.0f);
        vell_splash_surfaces[i] = e ? e : ADD_SURFACE(VELL_SPLASH_IMAGES[i], 0.0f, 1.0f, 1.0f);
    }

    zeb_array *found = wad_list(zeb_archive, VELL_SCORE_PATTERN);
    // An archive with no score digits is fatal; the empty list is freed before the report.
    if (!found || found->count == 0) {
        if (found) array_free(found);
        zeb_fatal("Not found: %s", VELL_SCORE_PATTERN);
    }
    for (uint32_t i = 0; i < found->count; i++) {
        const auto *entry = static_cast<const zeb_wad_entry *>(array_get(found, i));
        SurfaceEntry *e = ADD_SURFACE(entry->name, 0.0f, 1.0f, 1.0f);
        // The score digits keep their alpha channel when loaded.
        e->keep_alpha_channel = true;
        array_push(&vell_preload_surfaces, e);
    }
    array_free(found);

    SoundEntry *s = sound_find(VELL_NOT_A_WORD_SOUND);
    // A sound already registered is named by its entry's name and index; otherwise ADD_SOUND
    // registers it and gives back its id.
    if (s) vell_not_a_word = snd_id{s->name, s->index, 0};
    else vell_not_a_word = ADD_SOUND(VELL_NOT_A_WORD_SOUND, VELL_NOT_A_WORD_SOUND);

    zeb_icon_file = VELL_ICON;
    double_click_ms = 300;
}

// ---------------------------------------------------------------------------
// load_data, load_movies, begin

void vell_load_data(void)
{
    if (game_methods->parent && game_methods->parent->load_data) game_methods->parent->load_data();
    // With no archive open, the word list counts as missing, and startup stops with the same fatal
    // report.
    zeb_wad_entry *entry = zeb_archive ? wad_find(zeb_archive, VELL_WORD_LIST) : nullptr;
    if (!entry) zeb_fatal("Not found: %s", VELL_WORD_LIST);
    SDL_RWops *stream = wad_stream(entry);
    if (!stream) zeb_fatal("Not found: %s", VELL_WORD_LIST);
    // A dictionary from an earlier load is freed first, so loading again replaces it rather than
    // leaking it.
    if (vell_dictionary) dict_free(vell_dictionary);
    vell_dictionary = dict_load(stream, &vell_rules_dict);
    SDL_RWclose(stream);
    // The board is laid out only after the dictionary and rules are in place.
    board_layout();
}

void vell_load_movies(void)
{
    if (game_methods->parent && game_methods->parent->load_movies) game_methods->parent->load_movies();
    for (uint32_t i = 0; i < vell_preload_surfaces.count; i++)
        surface_load(static_cast<SurfaceEntry *>(array_get(&vell_preload_surfaces, i)), zeb_archive);
    // With audio off, the not-a-word sound stays registered but is never loaded.
    if (!no_audio) {
        SoundEntry *s = snd_get_by_id(vell_not_a_word);
        if (s) sound_load(s, zeb_archive);
    }
}

void vell_bind_movies(void)
{
    if (game_methods->parent && game_methods->parent->bind_movies) game_methods->parent->bind_movies();
    board_bind();
}

void vell_load_scores(void)
{
    scores_load();
    stats_load();
}

void vell_save_state(void)
{
    // Nothing is written without a game in progress, nor while a replay plays, so a replayed game
    // never overwrites the player's saved file.
    if (!game.in_progress || replay_active()) return;
    const char *path = game_file_path(SAVE_FILE);
    // A missing path and a failed write are both fatal, and the daily castle hears of the save
    // only after the write succeeds.
    if (!path || !save_write(path)) zeb_fatal("Could not write to save file.");
    daily_game_saved();
}

static void open_game(void)
{
    // The saved game is taken out of the menu state before the screen opens. menu_close calls
    // save_free on vell_menu.saved just after menu_game_open returns, so leaving it there would
    // free the game the screen now holds.
    SavedGame *saved = vell_menu.saved;
    vell_menu.saved = nullptr;
    game_screen_open(saved);
}

// "--daily" (taken off the command line by vell-castle's entry): the day's
// game straight after the splash.
int vell_daily_asked = 0;

void vell_begin(void)
{
    // Set before the menu opens, so closing the title menu with no screen beneath it has a game
    // screen to open instead of being refused.
    menu_game_open = open_game;
    if (game_methods->parent && game_methods->parent->begin) game_methods->parent->begin();
    menu_open(0);
    // A replay goes straight to its game.
    if (replay_active()) menu_close();
    // As the title menu's button: with a saved game waiting, the player is
    // asked first, since the daily castle would replace it.
    else if (vell_daily_asked && daily_prepare(nullptr)) menu_command("daily/vellsplash");
}

// ---------------------------------------------------------------------------
// The table

void vell_methods_init(zeb_game_methods *table)
{
    table->prepare = vell_prepare;
    table->title = vell_title;
    table->parse_args = vell_parse_args;
    table->load_settings = prefs_load;
    table->load_scores = vell_load_scores;
    table->configure = vell_configure;
    table->load_data = vell_load_data;
    table->load_movies = vell_load_movies;
    table->bind_movies = vell_bind_movies;
    table->save_state = vell_save_state;
    table->begin = vell_begin;
    // Positional: the eight functions fill the GameHooks slots in declaration order, from
    // on_new_thing to on_scroll_covers.
    game_hooks = GameHooks{context_help_show,  selection_clear,     bottom_letters_clear, submit_display_update,
                           toggle_display_set, toggle_display_flip, tnet_word_played,    info_text_hold};
}

void vell_engine_install(void)
{
    zeb_movie_file_loader = movie_load_wad_file;
    movie_player_install();
    text_install();
    snd_install();
    splash_install();
    zeb_online = zeb_online_calls{tnet_global_init, tnet_shutdown_sign_off, tnet_global_cleanup};
    // The preferences are saved each time the window is resized.
    video_resized = prefs_save;
    // Images are prepared when first shown, at the window's scale.
    surface_defer_loads = true;
}

void vell_game_reset(void)
{
    if (vell_dictionary) dict_free(vell_dictionary);
    vell_dictionary = nullptr;
    // SND_ID_NONE leaves no sound to look up until configure registers it again.
    vell_not_a_word = snd_id{nullptr, SND_ID_NONE, 0};
    array_free_storage(&vell_preload_surfaces);
    vell_splash_surfaces[0] = vell_splash_surfaces[1] = nullptr;
}
