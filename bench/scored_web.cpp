// The score service's web side with full tables: the pages and the JSON
// read from an SQLite store holding 33 rows in each table (the most a table
// shows), and the page of a verified game of 300 moves (the steady player's
// from seed 3, sent as the game sends it and replayed from its stored moves
// for the page). And the replay that verifies plays: a 300-move game
// replayed, bare and as the service rebuilds it from the store after a
// restart. The time is the service's own (database reads, replays and
// rendering), without the network.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "rules_ai.h"
#include "rules_record.h"
#include "scored_store.h"
#include "scored_verify.h"
#include "scored_web.h"
#include "scored_words.h"

#ifndef VELL_BENCH_WAD
#define VELL_BENCH_WAD "data.wad"
#endif

namespace {

namespace fs = std::filesystem;

int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The shipped dictionary and a 300-move game of the steady player, as the
// lines of its record ("pgr" header and moves).
struct LongGame {
    RulesDict dict;
    std::string header;
    std::vector<std::string> moves;
    std::string last_word;
    int64_t last_points = 0;
    LongGame()
    {
        std::string error;
        if (!words_load_rules(VELL_BENCH_WAD, &dict, &error)) return;
        RulesRecord rec;
        rec.seed = 3;
        RulesAi ai;
        RulesState s = rules_new_game(rec.seed, false), next;
        RulesMove m;
        while (rec.moves.size() < 300 && !s.game_over && rules_ai_steady(s, dict, RulesParams{}, ai, m)) {
            rules_apply(s, &dict, m, RulesParams{}, next, ai.result);
            if (!ai.result.ok) break;
            rec.moves.push_back(m);
            if (m.kind == MOVE_WORD) {
                last_word = ai.result.word;
                for (const RulesEvent &e : ai.result.events)
                    if (e.kind == EV_WORD) last_points = e.value;
            }
            s = next;
        }
        char first[96];
        std::snprintf(first, sizeof first, "vell-verify 1 rules %u dict %08x game 1", RULES_VERSION,
                      rules_dict_version(dict));
        header = first;
        std::string text = rules_record_write(rec);
        for (size_t at = 0; at < text.size();) {
            size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl - at);
            at = nl + 1;
            if (line.rfind("vell-record", 0) == 0 || line.rfind("seed", 0) == 0 || line.rfind("mode", 0) == 0)
                header += ";" + line;
            else
                moves.push_back(line);
        }
    }
};

LongGame &long_game(void)
{
    static LongGame g;
    return g;
}

// A store whose current and best tables are full: 40 players each reporting
// a word, each in today's daily castle (the day's table reads all 40 rows
// and shows the verified ones); the first one sends the long game and
// reports its last word.
struct FullStore {
    fs::path dir;
    Store *store = nullptr;
    Verifier *verifier = nullptr;
    int64_t game = 0;
    FullStore()
    {
        dir = fs::temp_directory_path() / ("bench-scored-web-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::string error;
        store = store_open((dir / "scores.db").c_str(), 86400 * 1000, &error);
        if (!store) return;
        LongGame &g = long_game();
        verifier = verify_new(&g.dict);
        store_set_verifier(store, verifier, false);
        int64_t now = now_ms();
        std::time_t day = std::time_t(now / 1000);
        std::tm tm = {};
        gmtime_r(&day, &tm);
        char today[16];
        std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
        for (int i = 0; i < 40; i++) {
            ScoreRequest r{};
            r.command = REQUEST_REPORT;
            std::string name = "Player" + std::to_string(i);
            store_sign_in(store, name, "Town " + std::to_string(i), "127.0.0." + std::to_string(i % 8 + 1), 16, now,
                          &r.token);
            r.word = "castle";
            r.score = 100 + i * 7;
            r.daily = today;
            r.daily_score = r.score;
            ReportTables t;
            if (i == 0) {
                // The game in reports as the game splits it (about 50 moves each).
                r.word = REQUEST_NO_WORD;
                r.score = 0;
                r.record = g.header;
                store_report(store, r, now, &t);
                for (size_t from = 0; from < g.moves.size(); from += 50) {
                    r.record = "from " + std::to_string(from);
                    for (size_t k = from; k < from + 50 && k < g.moves.size(); k++) r.record += ";" + g.moves[k];
                    store_report(store, r, now, &t);
                }
                r.record.clear();
                r.word = g.last_word;
                r.score = g.last_points;
                game = t.game;
            }
            store_report(store, r, now, &t);
        }
    }
    ~FullStore()
    {
        store_close(store);
        verify_free(verifier);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

StoreResult tables(void *context, int64_t now, const std::string &date, StoreTables *out)
{
    return store_tables(static_cast<Store *>(context), now, date, out);
}

StoreResult game(void *context, int64_t id, StoreGame *out)
{
    return store_game(static_cast<Store *>(context), id, out);
}

FullStore &full_store(void)
{
    static FullStore full;
    return full;
}

void page(benchmark::State &state, const char *path)
{
    FullStore &full = full_store();
    if (!full.store || full.game != 1) return state.SkipWithError("no store, or no verified game");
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
void BM_WebGame300Moves(benchmark::State &state) { page(state, "/game/1"); }
void BM_WebGame300MovesChosenWord(benchmark::State &state) { page(state, "/game/1/100"); }

// The replay of the 300 moves from their text, as a report's moves are.
void BM_VerifyReplay300Moves(benchmark::State &state)
{
    LongGame &g = long_game();
    if (g.moves.size() < 300) return state.SkipWithError("no 300-move game");
    Verifier *v = verify_new(&g.dict);
    std::string header = g.header;
    for (char &c : header)
        if (c == ';') c = '\n';
    header += "\n";
    for (auto _ : state) {
        VerifyReplay r;
        if (verify_start(v, header, &r) != VERIFY_OK) return state.SkipWithError("bad header");
        for (const std::string &m : g.moves)
            if (verify_apply(v, &r, m, nullptr) != VERIFY_OK) return state.SkipWithError("a move did not replay");
        benchmark::DoNotOptimize(r.state.score);
    }
    verify_free(v);
}

// The game's stored moves read from the store and replayed: what a report
// does when no replay is kept for its game (after a restart), and what the
// game's page does.
void BM_VerifyRebuildFromStore300Moves(benchmark::State &state)
{
    FullStore &full = full_store();
    if (!full.store || full.game != 1) return state.SkipWithError("no store, or no verified game");
    for (auto _ : state) {
        StoreGame g;
        if (store_game(full.store, full.game, &g) != STORE_OK) return state.SkipWithError("no game");
        benchmark::DoNotOptimize(g.board.data());
    }
}

} // namespace

BENCHMARK(BM_WebHomeFullTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebApiTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebGame300Moves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebGame300MovesChosenWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyReplay300Moves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyRebuildFromStore300Moves)->Unit(benchmark::kMillisecond);
