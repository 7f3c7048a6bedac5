// The headless engine harness for integration tests.
#include "zeb_harness.h"

#include <cstdlib>

#include "zeb_drects.h"
#include "zeb_game.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_screen.h"
#include "zeb_surface.h"
#include "zeb_video.h"

uint32_t harness_now = 0;

// The game's files (preferences, high scores, saved game) go to a scratch
// folder of the test process, never to the developer's own: set before any
// test runs.
static const bool scratch_data_home = [] {
    static char folder[] = "/tmp/zeb-tests-data.XXXXXX";
    return mkdtemp(folder) && setenv("XDG_DATA_HOME", folder, 1) == 0;
}();

static uint32_t harness_ticks(void)
{
    return harness_now;
}

static void harness_process_end(int abnormal)
{
    throw harness_exit{abnormal, false};
}

static void (*saved_process_end)(int) = nullptr;
static uint32_t (*saved_ticks)(void) = nullptr;
static zeb_player_calls saved_player_calls;

void harness_setup(void)
{
    if (!saved_process_end) {
        saved_process_end = zeb_process_end;
        saved_ticks = zeb_ticks;
        saved_player_calls = player_calls;
    }
    zeb_process_end = harness_process_end;
    zeb_ticks = harness_ticks;

    // Headless: dummy drivers, and no X display for the single-instance check.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    if (SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
    screen_entry.pixels = nullptr;
    video_reset_desktop_depth();
    harness_now = 0;
    settings_reset_defaults();
    grayscale_mode = false;
    game_methods = &zeb_default_methods;
    screen_stack_clear();
    drect_free();
    main_loop_reset();
    player_calls = saved_player_calls;
}

void harness_teardown(void)
{
    screen_stack_clear();
    drect_free();
    if (SDL_WasInit(SDL_INIT_EVERYTHING)) SDL_Quit();
    screen_entry.pixels = nullptr;
    game_methods = &zeb_default_methods;
    if (saved_process_end) {
        player_calls = saved_player_calls;
        zeb_process_end = saved_process_end;
        zeb_ticks = saved_ticks;
    }
}

int harness_open_media(int width, int height)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    video_apply(0, width, height, 0);
    return screen_entry.pixels != nullptr;
}

void harness_set_time(uint32_t ms)
{
    harness_now = ms;
}

void harness_advance(uint32_t ms)
{
    harness_now += ms;
}

void harness_push(const SDL_Event &e)
{
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

void harness_push_key(SDLKey key, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    harness_push(e);
}

void harness_push_button(uint8_t button, bool down, uint16_t x, uint16_t y)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    harness_push(e);
}

void harness_push_motion(uint16_t x, uint16_t y, int16_t dx, int16_t dy)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = e.type;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    harness_push(e);
}

void harness_push_active(bool gain, uint8_t state)
{
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = e.type;
    e.active.gain = gain ? 1 : 0;
    e.active.state = state;
    harness_push(e);
}

void harness_push_quit(void)
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    harness_push(e);
}

void harness_drain_events(void)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

int harness_pass(void)
{
    return zeb_main_pass();
}

int harness_run_until(uint32_t until, uint32_t step)
{
    int passes = 0;
    while (harness_now < until) {
        harness_advance(step);
        harness_pass();
        passes++;
    }
    return passes;
}

harness_exit_status harness_catch_exit(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const harness_exit &e) {
        return {true, e.abnormal != 0, e.stopped_after_start};
    }
    return {false, false, false};
}

// The table linked under the game's by harness_run_startup: its start runs
// the start it replaced, then stops instead of entering the main loop.
static zeb_game_methods stop_table;

static void start_then_stop(void)
{
    stop_table.parent->start();
    throw harness_exit{0, true};
}

harness_exit_status harness_run_startup(zeb_game_methods *game, int argc, const char *const *argv)
{
    static zeb_game_methods empty_game;
    stop_table = {};
    stop_table.start = start_then_stop;
    game_methods_resolve(&stop_table);
    if (!game) {
        empty_game = {};
        game = &empty_game;
    }
    char **args = const_cast<char **>(argv);
    return harness_catch_exit([&] { zeb_main(argc, args, game); });
}
