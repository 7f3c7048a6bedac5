// Growable arrays: appending to long lists (the forked copies of a fork, a
// game's list of played words, a long text buffer) must cost amortised
// constant time per item, so twice the items take about twice the time.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "zeb_util.h"

namespace {

// Pointer pushes onto a fresh list with the default step (16), then free.
void BM_ArrayPush(benchmark::State &state)
{
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        zeb_array a;
        array_init(&a);
        for (uint32_t i = 0; i < n; i++) array_push(&a, reinterpret_cast<void *>(uintptr_t(i)));
        benchmark::DoNotOptimize(a.items);
        array_free_storage(&a);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ArrayPush)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Complexity(benchmark::oN);

// 16-byte records onto a list with the children's step (4).
void BM_ArrayPushRecords(benchmark::State &state)
{
    struct Rec {
        uint32_t a, b;
        float x, y;
    };
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        zeb_array a;
        array_init(&a);
        a.step = 4;
        for (uint32_t i = 0; i < n; i++) {
            Rec r{i, i, 1.0f, 2.0f};
            array_push_copy(&a, &r, sizeof r);
        }
        benchmark::DoNotOptimize(a.items);
        array_free_storage(&a);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ArrayPushRecords)->Arg(500000)->Arg(1000000)->Arg(2000000)->Complexity(benchmark::oN);

// One byte at a time onto a text buffer.
void BM_TextAppendBytes(benchmark::State &state)
{
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        zeb_array t;
        array_init(&t);
        for (uint32_t i = 0; i < n; i++) text_append_bytes(&t, "x", 1);
        benchmark::DoNotOptimize(text_c_str(&t));
        array_free_storage(&t);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_TextAppendBytes)->Arg(1000000)->Arg(2000000)->Complexity(benchmark::oN);

}  // namespace
