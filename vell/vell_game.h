// vell_game: Vell Castle's game method table.
//
// The engine runs the game through the chained method table (zeb_game_methods):
// the game fills the slots below and leaves the rest to the engine. Slots
// marked "parent first" call the same slot of game_methods->parent before
// their own work.
//
//   prepare      primes the allocator's small-block pools (vell_pool_primes)
//   title        "Vell Castle"
//   configure    registers what the game loads itself: the splash's two
//                images, the score digits (archive pattern VELL_SCORE_PATTERN),
//                the not-a-word sound; names the window icon
//   load_data    parent first; the word list into vell_dictionary and vell_rules_dict
//   load_movies  parent first; then the images registered by configure and,
//                unless audio is off, the not-a-word sound
//   bind_movies  parent first; the board's definitions and parameters
//                (board_bind)
//   begin        parent first; the title menu (vell_menu.h), whose closing
//                opens the game screen; with vell_daily_asked, the daily
//                castle at once (asking first when a saved game waits)
//   load_settings, load_scores   the preference and high-score files
//   save_state   a game in progress is written to the saved-game file
#pragma once

#include <cstddef>
#include <cstdint>

#include "vell_dict.h"
#include "vell_state.h"
#include "zeb_movie.h"
#include "zeb_util.h"

struct zeb_game_methods;
struct Dictionary;
struct RulesDict;
struct SurfaceEntry;

// Set by vell-castle's entry when its command line holds "--daily".
extern int vell_daily_asked;

constexpr const char *VELL_TITLE = "Vell Castle";
constexpr const char *VELL_SCORE_PATTERN = "img/score/score_\\d+.png";
constexpr const char *VELL_NOT_A_WORD_SOUND = "snd/not_a_word.wav";
constexpr const char *VELL_ICON = "img/icon.png";
constexpr const char *VELL_SPLASH_IMAGES[2] = {"img/vm_intro.png", "img/scroll.png"};

// Fills the game's slots into table (which should be zero-filled); the engine
// links it in front of its own table (zeb_main).
void vell_methods_init(zeb_game_methods *table);

// Installs the engine's parts the game runs with: the movie file loader, the
// player with its report queue, text, sounds and music with the media steps of
// the load walks, and the splash screen.
void vell_engine_install(void);

// The game's slots.
void vell_prepare(void);
const char *vell_title(void);
void vell_configure(void);
void vell_load_data(void);
void vell_load_movies(void);
void vell_bind_movies(void);
void vell_save_state(void);
void vell_begin(void);
// The high scores and the statistics, both read once at start-up.
void vell_load_scores(void);

// Allocator priming: `count` blocks of `size` bytes are allocated and freed
// again before the first frame, so the pools hold them. Ends with {0, 0}.
struct vell_pool_prime {
    size_t size;
    unsigned count;
};
extern const vell_pool_prime vell_pool_primes[];

// What load_data and configure leave for the game: vell_dictionary and
// vell_rules_dict (vell_dict.h), vell_not_a_word (vell_state.h).
// Surfaces loaded after the movies (SurfaceEntry pointers, ZEB_PTR): the
// score digits, in archive order.
extern zeb_array vell_preload_surfaces;
// The splash's two images (registered, not loaded).
extern SurfaceEntry *vell_splash_surfaces[2];

// Forgets what configure and load_data made (tests; the game keeps them).
void vell_game_reset(void);
