// zeb-movie check as a whole process: a generated movie file of realistic
// content (bench/movie_text.h) of 8 and 16 MB is written to a temporary
// folder, and each iteration starts the real tool on it and waits for it, so
// the figure includes reading the file, parsing, freeing and the process's
// own start and end. Throughput is file bytes per second of wall time;
// child_cpu_ms is the child's processor time (user and system).
//
// The tool comes from ZEB_MOVIE (a path), else bin/zeb-movie of the build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "movie_text.h"

extern char **environ;

namespace {

std::string tool_path(void)
{
    if (const char *p = std::getenv("ZEB_MOVIE")) return p;
    return ZEB_BENCH_BIN_DIR "/zeb-movie";
}

void BM_MovieCheckProcess(benchmark::State &state)
{
    std::string tool = tool_path();
    if (access(tool.c_str(), X_OK) != 0) {
        state.SkipWithError(("no " + tool).c_str());
        return;
    }
    char folder[] = "/tmp/zeb-movie-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("mkdtemp");
        return;
    }
    std::string path = std::string(folder) + "/bench.vud";
    std::string text = movie_text::generate(size_t(state.range(0)) << 20);
    FILE *f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    if (!written) {
        state.SkipWithError("cannot write the movie file");
        return;
    }
    double cpu_ms = 0;
    int runs = 0;
    for (auto _ : state) {
        // Quiet: the output goes nowhere.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const char *argv[] = {tool.c_str(), "check", path.c_str(), nullptr};
        pid_t pid;
        int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            state.SkipWithError("cannot start the tool");
            break;
        }
        int status = 0;
        struct rusage use = {};
        wait4(pid, &status, 0, &use);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the tool reported problems with the generated file");
            break;
        }
        cpu_ms += double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 +
                  double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
        runs++;
    }
    unlink(path.c_str());
    rmdir(folder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_MB"] = double(text.size()) / (1 << 20);
    if (runs) state.counters["child_cpu_ms"] = cpu_ms / runs;
}
BENCHMARK(BM_MovieCheckProcess)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
