// Movie file parsing throughput over a generated file of realistic content:
// documented screens with buttons, fades, typed texts, glyph sets, sounds,
// random placements, comments and references. 1, 4 and 8 MB show linearity.
#include <benchmark/benchmark.h>

#include <string>

#include "movie_text.h"
#include "zeb_movie_lang.h"

namespace {

using movie_text::generate;

void BM_MovieParse(benchmark::State &state)
{
    std::string text = generate(size_t(state.range(0)) << 20);
    text.push_back('\0');
    text.push_back('\0');
    movie_parse_set_name("bench.vud");
    for (auto _ : state) {
        zeb_array *list = movie_parse_buffer(text.data(), text.size());
        if (!list) {
            state.SkipWithError("the generated file did not parse");
            break;
        }
        state.PauseTiming();
        for (uint32_t i = 0; i < list->count; i++) movie_tree_free(static_cast<Movie *>(array_get(list, i)));
        array_free(list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() - 2));
    state.counters["file_MB"] = double(text.size() - 2) / (1 << 20);
}

// Scanning alone, for comparison.
void BM_MovieScan(benchmark::State &state)
{
    std::string text = generate(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        MovieScanner s;
        movie_scan_init(&s, text.data(), text.size());
        MovieToken t;
        uint32_t n = 0;
        do {
            movie_scan_next(&s, &t);
            n++;
        } while (t.kind != TOK_END);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_MovieParse)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieScan)->Arg(4)->Unit(benchmark::kMillisecond);
