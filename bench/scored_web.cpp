// The score service's web side with full tables: the pages and the JSON
// read from an SQLite store holding 33 rows in each table (the most a table
// shows), and the page of a 300-word game. The time is the service's own
// (database reads and rendering), without the network.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "scored_store.h"
#include "scored_web.h"

namespace {

namespace fs = std::filesystem;

int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A store whose current and best tables are full: 40 players each reporting
// a word.
struct FullStore {
    fs::path dir;
    Store *store = nullptr;
    FullStore()
    {
        dir = fs::temp_directory_path() / ("bench-scored-web-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::string error;
        store = store_open((dir / "scores.db").c_str(), 86400 * 1000, &error);
        if (!store) return;
        int64_t now = now_ms();
        for (int i = 0; i < 40; i++) {
            ScoreRequest r{};
            r.command = REQUEST_REPORT;
            std::string name = "Player" + std::to_string(i);
            store_sign_in(store, name, "Town " + std::to_string(i), "127.0.0." + std::to_string(i % 8 + 1), 16, now,
                          &r.token);
            r.word = "castle";
            r.score = 100 + i * 7;
            ReportTables t;
            store_report(store, r, now, &t);
        }
    }
    ~FullStore()
    {
        store_close(store);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

StoreResult tables(void *context, int64_t now, const std::string &date, StoreTables *out)
{
    return store_tables(static_cast<Store *>(context), now, date, out);
}

StoreResult game(void *, int64_t id, StoreGame *out)
{
    out->id = id;
    out->name = "Player1";
    out->location = "Town";
    out->board = std::string(100, 'e');
    for (unsigned i = 0; i < 300; i++)
        out->moves.push_back({"castle", 40 + i % 50, out->board, {i % 100, (i + 1) % 100, (i + 2) % 100,
                                                                 (i + 12) % 100, (i + 22) % 100, (i + 23) % 100}});
    return STORE_OK;
}

void page(benchmark::State &state, const char *path)
{
    static FullStore full;
    if (!full.store) return state.SkipWithError("no store");
    WebSource source{full.store, tables, game};
    int64_t now = now_ms();
    for (auto _ : state) {
        WebAnswer a;
        web_get(source, path, now, &a);
        if (a.status != 200) return state.SkipWithError("not 200");
        benchmark::DoNotOptimize(a.body.data());
    }
}

void BM_WebHomeFullTables(benchmark::State &state) { page(state, "/"); }
void BM_WebApiTables(benchmark::State &state) { page(state, "/api/v1/tables"); }
void BM_WebGame300Words(benchmark::State &state) { page(state, "/game/1"); }
void BM_WebGame300WordsChosenWord(benchmark::State &state) { page(state, "/game/1/150"); }

} // namespace

BENCHMARK(BM_WebHomeFullTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebApiTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebGame300Words)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebGame300WordsChosenWord)->Unit(benchmark::kMicrosecond);
