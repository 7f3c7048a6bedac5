// Start-up of the real game with the full data.wad: time to the first splash
// frame, and from the end of the splash to the title menu being interactive.
//
// Each iteration forks a child that runs the game's real start-up (zeb_main
// with the game's table: prepare, arguments, archive, configure, media, word
// list, movies, splash) with SDL's dummy audio driver, in the X display of
// DISPLAY when there is one (figures: run it under
// xvfb-run -s "-screen 0 800x600x24 -noreset"), else with the dummy video driver,
// which draws at 8 bits per pixel and is much slower. The child's start slot shows the splash as usual and then runs the main loop's
// passes itself, timing them:
//
//   first_frame_ms   fork to the first presented splash frame
//   splash_ms        fork to the end of the splash (its movie finished)
//   menu_ms          end of the splash to the first presented frame of the
//                    title menu, whose buttons answer the pointer from then on
//   child_cpu_ms     processor time of the whole child (user and system)
//
// data.wad comes from VELL_DATA_DIR, else from bin/ next to this program's
// folder (the build tree's layout).
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL/SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vell_game.h"
#include "vell_menu.h"
#include "zeb_game_methods.h"
#include "zeb_main_loop.h"
#include "zeb_movie_names.h"
#include "zeb_splash_screen.h"

extern const movie_name_table vell_movie_names;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point forked_at;
int result_fd = -1;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string data_dir(void)
{
    if (const char *d = std::getenv("VELL_DATA_DIR")) return d;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../bin";
}

// The child's start slot: the engine's splash, then timed passes.
void timed_start(void)
{
    zeb_default_methods.start();
    double times[3] = {-1, -1, -1};
    Clock::time_point splash_end_at{};
    uint32_t frames_at_menu = 0;
    for (;;) {
        if (!zeb_main_pass()) SDL_Delay(1);
        if (times[0] < 0 && loop_stats.frames > 0) times[0] = ms_since(forked_at);
        if (times[1] < 0 && !splash_movie && vell_menu.screen) {
            times[1] = ms_since(forked_at);
            splash_end_at = Clock::now();
            frames_at_menu = loop_stats.frames;
        }
        if (times[1] >= 0 && loop_stats.frames > frames_at_menu) {
            times[2] = ms_since(splash_end_at);
            break;
        }
        if (ms_since(forked_at) > 30000) break;
    }
    ssize_t ignored = write(result_fd, times, sizeof times);
    (void)ignored;
    _exit(0);
}

void BM_Startup(benchmark::State &state)
{
    std::string dir = data_dir();
    if (access((dir + "/data.wad").c_str(), R_OK) != 0) {
        state.SkipWithError(("no data.wad in " + dir).c_str());
        return;
    }
    double first = 0, splash = 0, menu = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        forked_at = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            result_fd = fds[1];
            if (chdir(dir.c_str()) != 0) _exit(2);
            // With an X display (run under xvfb-run for figures) the window
            // has the desktop's depth; SDL's dummy driver draws at 8 bits.
            if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", "/tmp", 1);
            static zeb_game_methods table = {};
            vell_methods_init(&table);
            table.start = timed_start;
            vell_engine_install();
            movie_names = &vell_movie_names;
            char arg0[] = "vell-castle", arg1[] = "-w";
            char *argv[] = {arg0, arg1, nullptr};
            zeb_main(2, argv, &table);
            _exit(3);
        }
        close(fds[1]);
        double times[3] = {-1, -1, -1};
        ssize_t got = read(fds[0], times, sizeof times);
        close(fds[0]);
        int status = 0;
        struct rusage use = {};
        wait4(pid, &status, 0, &use);
        cpu += (double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 +
                double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0);
        double wall = ms_since(forked_at);
        if (got != ssize_t(sizeof times) || times[2] < 0) {
            state.SkipWithError("the child did not reach the title menu");
            return;
        }
        state.SetIterationTime(wall / 1000.0);
        first += times[0];
        splash += times[1];
        menu += times[2];
        runs++;
    }
    state.counters["first_frame_ms"] = first / runs;
    state.counters["splash_end_ms"] = splash / runs;
    state.counters["menu_after_splash_ms"] = menu / runs;
    state.counters["child_cpu_ms"] = cpu / runs;
}
BENCHMARK(BM_Startup)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
