// Engine settings, "-geom" parsing and the movie lookups offered to the game.
#include "zeb_game.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "zeb_game_methods.h"
#include "zeb_movie.h"
#include "zeb_movie_names.h"

int zeb_full_screen = 1;
int zeb_parachute = 1;
int zeb_full_flips = 1;
int zeb_drects_on = 1;
int zeb_drect_columns = 8;
int zeb_drect_rows = 8;
int no_audio = 0;
int audio_disabled = 0;
int audio_open = 0;
float music_volume = 0.75f;
video_mode zeb_requested_mode = {800, 600, 0, 0};
int zeb_geom_given = 0;
video_mode zeb_remembered_window = {0, 0, 0, 0};
uint32_t double_click_ms = 300;
const char *zeb_icon_file = nullptr;
int zeb_seed_given = 0;
uint32_t zeb_seed = 0;
const char *zeb_wad_path = nullptr;

// Each value here must match the initializers above.
void settings_reset_defaults(void)
{
    zeb_full_screen = 1;
    zeb_parachute = 1;
    zeb_full_flips = 1;
    zeb_drects_on = 1;
    zeb_drect_columns = 8;
    zeb_drect_rows = 8;
    no_audio = 0;
    audio_disabled = 0;
    audio_open = 0;
    music_volume = 0.75f;
    zeb_requested_mode = {800, 600, 0, 0};
    zeb_geom_given = 0;
    zeb_remembered_window = {0, 0, 0, 0};
    double_click_ms = 300;
    zeb_icon_file = nullptr;
    zeb_seed_given = 0;
    zeb_seed = 0;
    zeb_wad_path = nullptr;
}

long parse_c_integer(const char *text)
{
    // Base 0 selects C notation. Null text or text without digits gives 0.
    return text ? std::strtol(text, nullptr, 0) : 0;
}

static bool digit_at(const char *p)
{
    // The cast avoids passing a negative char to isdigit, which is undefined.
    return std::isdigit(static_cast<unsigned char>(*p)) != 0;
}

// For example, "800x600x16" sets 800, 600 and 16, while "1024x768" leaves the depth unchanged.
// strtol stops at each 'x'.
void geom_parse(const char *text)
{
    const char *x = text ? std::strchr(text, 'x') : nullptr;
    if (!x || !digit_at(text) || !digit_at(x + 1))
        zeb_fatal("bad format for -geom. use WxHxBpp, or WxH. Example: 800x600x16");
    // Values are truncated to 16 bits, so 70000 becomes 4464.
    zeb_requested_mode.width = uint16_t(parse_c_integer(text));
    zeb_requested_mode.height = uint16_t(parse_c_integer(x + 1));
    const char *second = std::strchr(x + 1, 'x');
    if (second && digit_at(second + 1)) zeb_requested_mode.depth = uint8_t(parse_c_integer(second + 1));
    zeb_geom_given = 1;
}

Movie *find_movie_default(const char *name)
{
    if (!name) return nullptr;
    int32_t slot = movie_names_index(movie_names, name);
    // A name missing from the table triggers a warning and then a linear search of movie_list.
    if (slot >= 0) return movie_names->movies[slot];
    zeb_warn("movie \"%s\" is not in the fast lookup table", name);
    return movie_list_find(&movie_list, name);
}

Movie *require_movie(const char *name)
{
    // A null name only warns; find_movie is still called with it, and the fatal message prints
    // "(null)".
    if (!name) zeb_warn("require_movie without a name");
    Movie *m = game_methods->find_movie(name);
    if (!m) zeb_fatal("Failed to find movie \"%s\".", name ? name : "(null)");
    if (!movie_load_resources(m, zeb_archive)) zeb_fatal("Failed to load movie \"%s\".", name);
    return m;
}
