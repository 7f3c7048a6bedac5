// The game method table, its engine defaults and the start-up sequence.
#include "zeb_game_methods.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_main_loop.h"
#include "zeb_movie.h"
#include "zeb_movie_names.h"
#include "zeb_platform.h"
#include "zeb_video.h"
#include "zeb_wad.h"

int zeb_argc = 0;
char **zeb_argv = nullptr;
zeb_wad *zeb_archive = nullptr;
zeb_array movie_list = {0, 0, 32, nullptr};
zeb_online_calls zeb_online = {nullptr, nullptr, nullptr};
int zeb_online_ok = 0;
void (*zeb_movie_file_loader)(zeb_wad *, const char *, zeb_array *) = nullptr;
void (*zeb_splash_start)(void) = nullptr;

// ---------------------------------------------------------------------------
// Table resolution

void game_methods_resolve(zeb_game_methods *game)
{
    game->parent = game_methods;
    game_methods = game;
    // Each slot on its own: the nearest table up the chain that fills it.
#define ZEB_RESOLVE_SLOT(slot)                                                  \
    for (zeb_game_methods *t = game; t && !game->slot; t = t->parent) game->slot = t->slot;
    ZEB_GAME_SLOTS(ZEB_RESOLVE_SLOT)
#undef ZEB_RESOLVE_SLOT
}

int zeb_main(int argc, char **argv, zeb_game_methods *game)
{
    game_methods_resolve(game);
    zeb_online_ok = zeb_online.start ? zeb_online.start() : 0;
    zeb_argc = argc;
    zeb_argv = argv;
    return game_methods->run();
}

// ---------------------------------------------------------------------------
// Start-up sequence

static int default_run(void)
{
    game_methods->prepare();
    set_environment("SDL_VIDEO_CENTERED", "1");
    set_environment("MALLOC_OPTIONS", "A");
    game_methods->parse_args(zeb_argc, zeb_argv);
    if (instance_raise_existing(game_methods->title())) return 0;
    // Before SDL starts, which then leaves these signals to us.
    zeb_signals_install();
    uint32_t seed = zeb_seed_given ? zeb_seed : uint32_t(std::time(nullptr));
    std::srand(seed);
    zeb_rand_seed(seed);
    game_methods->load_settings();
    game_methods->load_scores();
    game_methods->open_archive();
    double_click_ms = 300;
    game_methods->configure();
    game_methods->init_media();
    game_methods->load_data();
    game_methods->load_movies();
    clock_set_time(zeb_ticks());
    game_methods->start();
    zeb_main_loop();
    zeb_shutdown(0);
}

static void nothing(void) {}

// ---------------------------------------------------------------------------
// Command line

static void default_parse_args(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            zeb_shutdown(0);
        } else if (!std::strcmp(a, "-w")) {
            zeb_full_screen = 0;
        } else if (!std::strcmp(a, "-f")) {
            zeb_full_screen = 1;
        } else if (!std::strcmp(a, "-P")) {
            zeb_parachute = 0;
        } else if (!std::strcmp(a, "-F")) {
            zeb_full_flips = 0;
        } else if (!std::strcmp(a, "-geom")) {
            // A trailing "-geom" has no value: malformed.
            geom_parse(i + 1 < argc ? argv[++i] : nullptr);
        } else if (!std::strcmp(a, "-grayscale")) {
            grayscale_mode = true;
        } else if (!std::strcmp(a, "-U")) {
            if (i + 2 < argc) {
                zeb_drects_on = 1;
                zeb_drect_columns = int(parse_c_integer(argv[i + 1]));
                zeb_drect_rows = int(parse_c_integer(argv[i + 2]));
                i += 2;
            } else {
                // Values missing: nothing changes, and nothing is read past
                // the end of the arguments.
                i = argc;
            }
        } else if (!std::strcmp(a, "-u")) {
            zeb_drects_on = 0;
        } else if (!std::strcmp(a, "--seed")) {
            if (i + 1 < argc) {
                char *end = nullptr;
                unsigned long v = std::strtoul(argv[i + 1], &end, 10);
                if (end && end != argv[i + 1] && !*end) {
                    zeb_seed = uint32_t(v);
                    zeb_seed_given = 1;
                }
                i++;
            }
        } else if (!std::strcmp(a, "--wad")) {
            if (i + 1 < argc) zeb_wad_path = argv[++i];
        } else if (!std::strcmp(a, "--noaudio") || !std::strcmp(a, "-A")) {
            no_audio = 1;
            audio_disabled = 1;
        } else {
            zeb_warn("bogus argument \"%s\"", a);
        }
    }
}

// ---------------------------------------------------------------------------
// Archive and media

// The archive of an installed game: beside the program, at the path from the
// installed bin folder to the installed data folder (fixed at build time, so
// an installation works under any prefix and wherever it is started from).
static zeb_wad *open_installed_archive(void)
{
    char *folder = program_folder();
    char *data = folder ? path_join(folder, ZEB_INSTALLED_DATA "/data.wad") : nullptr;
    zeb_wad *wad = data ? wad_open(data) : nullptr;
    zeb_free(data);
    zeb_free(folder);
    return wad;
}

static void default_open_archive(void)
{
    // The archive named by "--wad" and nothing else; without it, the
    // working directory first, then the installed data folder.
    if (zeb_wad_path) {
        zeb_archive = wad_open(zeb_wad_path);
        if (!zeb_archive) zeb_fatal("Could not open wad file \"%s\".", zeb_wad_path);
        return;
    }
    zeb_archive = wad_open("data.wad");
    if (!zeb_archive) zeb_archive = open_installed_archive();
    if (!zeb_archive) zeb_fatal("Could not open wad file.");
}

static int sdl_start(int audio)
{
    Uint32 flags = SDL_INIT_VIDEO;
    if (audio) flags |= SDL_INIT_AUDIO;
    if (!zeb_parachute) flags |= SDL_INIT_NOPARACHUTE;
    return SDL_Init(flags) == 0;
}

static void default_init_media(void)
{
    // Our window carries the class name the single-instance check looks for.
    set_environment("SDL_VIDEO_X11_WMCLASS", ZEB_WINDOW_CLASS);
    if (!sdl_start(!no_audio)) {
        no_audio = 1;
        audio_disabled = 1;
        if (!sdl_start(0)) zeb_fatal("Init failed");
    }
    if (!no_audio) {
        // SDL may start its audio subsystem without a usable device; the
        // device then fails to open here. The game goes on silently, as when
        // SDL's audio does not start at all.
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
            zeb_warn("%s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            no_audio = 1;
            audio_disabled = 1;
        } else {
            audio_open = 1;
            Mix_VolumeMusic(int(music_volume * 128.0f));
        }
    }
    SDL_EnableKeyRepeat(500, 30);
    SDL_EnableUNICODE(1);
    clock_set_time(zeb_ticks());
    SDL_WM_SetCaption(game_methods->title(), nullptr);
    // SDL 1.2 takes the icon only before the first video mode, and the
    // desktop depth only before a mode hides it.
    video_desktop_depth();
    set_window_icon(zeb_icon_file, 0);
    video_set_mode(video_first_mode(), nullptr);
    if (zeb_drects_on) {
        SDL_Surface *screen = SDL_GetVideoSurface();
        drect_init(zeb_drect_columns, zeb_drect_rows, screen->w, screen->h);
    }
}

// ---------------------------------------------------------------------------
// Movies

static Movie *resolve_by_find_movie(const char *name, void *)
{
    return game_methods->find_movie(name);
}

static void resolve_all(void)
{
    if (!movie_resolve_refs(&movie_list, resolve_by_find_movie, nullptr))
        zeb_fatal("could not resolve references");
}

static void default_load_movies(void)
{
    zeb_array *files = wad_list(zeb_archive, "mvs/.+\\.vud$");
    if (!files->count) zeb_warn("No movie files found in wad.");
    for (uint32_t i = 0; i < files->count; i++) {
        auto *entry = static_cast<zeb_wad_entry *>(array_get(files, i));
        if (zeb_movie_file_loader) zeb_movie_file_loader(zeb_archive, entry->name, &movie_list);
    }
    array_free(files);
    movie_names_bind(movie_names, &movie_list);
    Movie *splash = game_methods->find_movie(ZEB_PRELOAD_BEFORE_SPLASH);
    if (!splash) zeb_fatal("splash movie \"%s\" not found.", ZEB_PRELOAD_BEFORE_SPLASH);
    resolve_all();
    if (!movie_load_resources(splash, zeb_archive))
        zeb_fatal("unable to load splash movie \"%s\".", ZEB_PRELOAD_BEFORE_SPLASH);
}

static void default_preload_main(void)
{
    Movie *m = game_methods->find_movie(ZEB_PRELOAD_AFTER_SPLASH);
    if (!m) zeb_fatal("preload movie \"%s\" not found.", ZEB_PRELOAD_AFTER_SPLASH);
    resolve_all();
    if (!movie_load_resources(m, zeb_archive))
        zeb_fatal("unable to load main preload movie \"%s\".", ZEB_PRELOAD_AFTER_SPLASH);
    if (load_problem_count()) zeb_fatal("Failed sanity check");
}

static void default_start(void)
{
    if (zeb_splash_start) zeb_splash_start();
}

static void default_set_idle_wait(int on)
{
    zeb_idle_wait = on;
}

static const char *default_title(void)
{
    return "Tumbly Games - Untitled";
}

static void default_request_quit(void)
{
    game_methods->save_state();
    game_methods->quit();
}

static void default_quit(void)
{
    zeb_shutdown(0);
}

zeb_game_methods zeb_default_methods = {
    nullptr,
    default_run,
    nothing,               // prepare
    default_parse_args,
    nothing,               // load_settings
    nothing,               // load_scores
    default_open_archive,
    nothing,               // configure
    default_init_media,
    nothing,               // load_data
    default_load_movies,
    default_start,
    default_preload_main,
    nothing,               // bind_movies
    nothing,               // begin
    default_set_idle_wait,
    default_title,
    find_movie_default,
    default_request_quit,
    default_quit,
    nothing,               // save_state
};

zeb_game_methods *game_methods = &zeb_default_methods;
