// zeb-view: plays one movie of an archive.
//
//   zeb-view ARCHIVE MOVIE
//       plays the movie in an 800 by 600 window; the mouse acts on its
//       mouse-actions, every report is printed on standard output, Escape
//       (or closing the window) quits.
//   zeb-view ARCHIVE MOVIE --at MS [--at MS ...] --out FILE.png
//       renders headless the frames at MS milliseconds after the start and
//       writes them as PNG images. With several --at values the output name
//       must hold "%d", which becomes the time of each frame.
//       --size WxH renders in a screen of that size (the world scaled into
//       its picture as in the game's window) instead of 800 by 600.
//
// Exit status: 0 done, 1 a failure (archive, movie, image writing), 2 usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "png_write.h"
#include "zeb_draw.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_mouse.h"
#include "zeb_movie.h"
#include "zeb_movie_lang.h"
#include "zeb_movie_play.h"
#include "zeb_screen.h"
#include "zeb_snd.h"
#include "zeb_surface.h"
#include "zeb_text.h"
#include "zeb_video.h"
#include "zeb_wad.h"

namespace {

const char USAGE[] =
    "usage: zeb-view ARCHIVE MOVIE\n"
    "       zeb-view ARCHIVE MOVIE --at MS [--at MS ...] [--size WxH] --out FILE.png\n";

int usage(void)
{
    std::fputs(USAGE, stderr);
    return 2;
}

struct Options {
    const char *archive = nullptr;
    const char *movie = nullptr;
    std::vector<uint32_t> at;
    const char *out = nullptr;
    int w = 800, h = 600;
};

bool parse_ms(const char *text, uint32_t *ms)
{
    char *end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || v > 0xFFFFFFFFul || *text == '-') return false;
    *ms = uint32_t(v);
    return true;
}

bool parse_options(int argc, char **argv, Options *o)
{
    std::vector<const char *> plain;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--at")) {
            uint32_t ms;
            if (i + 1 >= argc || !parse_ms(argv[++i], &ms)) return false;
            o->at.push_back(ms);
        } else if (!std::strcmp(argv[i], "--size")) {
            char rest = 0;
            if (i + 1 >= argc || std::sscanf(argv[++i], "%dx%d%c", &o->w, &o->h, &rest) != 2 || o->w < 64 ||
                o->h < 48 || o->w > 8192 || o->h > 8192)
                return false;
        } else if (!std::strcmp(argv[i], "--out")) {
            if (i + 1 >= argc) return false;
            o->out = argv[++i];
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() != 2) return false;
    o->archive = plain[0];
    o->movie = plain[1];
    if (o->at.empty() != (o->out == nullptr)) return false;
    if (o->at.size() > 1 && !std::strstr(o->out, "%d")) return false;
    if ((o->w != 800 || o->h != 600) && o->at.empty()) return false;
    return true;
}

// The output name for a frame: "%d" becomes the time.
std::string frame_name(const char *pattern, uint32_t ms)
{
    std::string s = pattern;
    size_t at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(ms));
    return s;
}

Movie *resolve_by_name(const char *name, void *)
{
    return game_methods->find_movie(name);
}

// Reads every movie file of the archive and loads the named movie's media.
Movie *load_movie(const Options &o)
{
    zeb_archive = wad_open(o.archive);
    if (!zeb_archive) {
        std::fprintf(stderr, "zeb-view: cannot open archive %s\n", o.archive);
        return nullptr;
    }
    zeb_array *files = wad_list(zeb_archive, "mvs/.+\\.vud$");
    for (uint32_t i = 0; i < files->count; i++)
        movie_load_wad_file(zeb_archive, static_cast<zeb_wad_entry *>(array_get(files, i))->name,
                            &movie_list);
    array_free(files);
    movie_resolve_refs(&movie_list, resolve_by_name, nullptr);
    for (uint32_t i = 0; i < load_problem_count(); i++) {
        const LoadProblem *p = load_problem_get(i);
        std::fprintf(stderr, "zeb-view: %s\n", p->message);
    }
    Movie *m = game_methods->find_movie(o.movie);
    if (!m) {
        std::fprintf(stderr, "zeb-view: no movie named %s\n", o.movie);
        return nullptr;
    }
    if (!movie_load_resources(m, zeb_archive)) {
        std::fprintf(stderr, "zeb-view: cannot load the media of %s\n", o.movie);
        return nullptr;
    }
    return movie_instantiate(m);
}

void print_reports(void)
{
    for (uint32_t i = 0; i < pending_reports.count; i++)
        std::printf("%s\n", static_cast<const char *>(array_get(&pending_reports, i)));
    std::fflush(stdout);
}

// Instances thrown off by fork movies: played here until done or gone.
zeb_array forks = {0, 0, 16, nullptr};

void forks_update(zeb_frame_state *fs)
{
    movie_list_take_forked(&forks);
    movie_list_update(&forks, fs);
    movie_list_prune(&forks);
}

void draw_frame(Movie *m, SurfaceEntry *target)
{
    SDL_FillRect(target->pixels, nullptr, SDL_MapRGB(target->pixels->format, 0, 0, 0));
    movie_draw(m, target);
    movie_list_draw(&forks, target);
}

// ---------------------------------------------------------------------------
// Headless frames

int render_frames(const Options &o)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    no_audio = audio_disabled = 1;  // frames only
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zeb-view: %s\n", SDL_GetError());
        return 1;
    }
    // A 32-bit frame whatever the dummy driver's own depth.
    SDL_Surface *screen = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE);
    if (!screen) {
        std::fprintf(stderr, "zeb-view: %s\n", SDL_GetError());
        return 1;
    }
    screen_entry.pixels = screen;
    video_scale = SurfaceScale{1.0f, 1.0f};
    if (o.w != 800 || o.h != 600) video_apply(0, o.w, o.h, 32);
    Movie *m = load_movie(o);
    if (!m) return 1;

    // The pointer stays far away; frames come every 10 ms of movie time.
    constexpr uint32_t BASE = 1000, STEP = 10;
    for (zeb_frame_state *fs : {&frame_clock, &action_clock}) {
        *fs = zeb_frame_state{};
        fs->time = BASE;
        fs->view_x = fs->view_y = fs->mouse_x = fs->mouse_y = -1e6f;
    }
    movie_start(m, &frame_clock);
    print_reports();
    pending_reports_clear();

    std::vector<uint32_t> times = o.at;
    std::sort(times.begin(), times.end());
    uint32_t now = BASE;
    int status = 0;
    for (uint32_t ms : times) {
        const uint32_t until = BASE + ms;
        while (now < until) {
            const uint32_t next = until - now > STEP ? now + STEP : until;
            frame_clock.delta = action_clock.delta = next - now;
            frame_clock.time = action_clock.time = now = next;
            movie_update(m, &frame_clock);
            forks_update(&frame_clock);
            print_reports();
            pending_reports_clear();
        }
        draw_lists_clear();
        draw_frame(m, &screen_entry);
        draw_list_sort(&main_draw_list);
        draw_list_render(&main_draw_list);
        draw_list_render(&overlay_draw_list);
        const std::string name = frame_name(o.out, ms);
        if (!png_write_surface(screen_entry.pixels, name.c_str())) {
            std::fprintf(stderr, "zeb-view: cannot write %s\n", name.c_str());
            status = 1;
        }
    }
    movie_free(m);
    movie_list_free(&forks);
    SDL_Quit();
    return status;
}

// ---------------------------------------------------------------------------
// The window

int quit_requested = 0;
Movie *shown = nullptr;

void view_event(SDL_Event *e)
{
    if (e->type == SDL_QUIT) quit_requested = 1;
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_ESCAPE) quit_requested = 1;
}

void view_update(zeb_frame_state *fs)
{
    forks_update(fs);
}

void view_draw(SurfaceEntry *target)
{
    SDL_FillRect(target->pixels, nullptr, SDL_MapRGB(target->pixels->format, 0, 0, 0));
    movie_list_draw(&forks, target);
}

void view_report(zeb_array *)
{
    print_reports();
}

int play_window(const Options &o)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zeb-view: %s\n", SDL_GetError());
        return 1;
    }
    // Sounds play when the mixer opens; without it they are skipped.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == 0) {
        audio_open = 1;
    } else {
        no_audio = audio_disabled = 1;
    }
    SDL_WM_SetCaption("zeb-view", nullptr);
    zeb_drects_on = 0;
    video_apply(0, 800, 600, 0);
    shown = load_movie(o);
    if (!shown) return 1;
    clock_update();
    screen_push(screen_new(handler_new_with_movie(view_event, view_update, view_draw, view_report, shown)));
    while (!quit_requested) {
        if (!zeb_main_pass()) SDL_Delay(1);
    }
    screen_stack_clear();
    movie_list_free(&forks);
    if (audio_open) Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse_options(argc, argv, &o)) return usage();
    movie_player_install();
    text_install();
    snd_install();
    return o.at.empty() ? play_window(o) : render_frames(o);
}
