// scored-load --port N [--clients 32] [--seconds 30] [--verify-db PATH]
//
// A load of game clients against a local vell-scored: each client signs in,
// then sends score reports back to back over one kept-alive connection for
// the given time, each a different word or score, and checks every answer:
// status 200, the tables decode, and the player's own row (at "cpr") holds the
// name, word and score just reported (at most 33 clients, so that everyone is
// listed). A report without an answer (the service killed and not back yet)
// is sent again after 20 ms and not counted as answered.
//
// Prints the answered reports per second and the latency percentiles. With
// --verify-db (an SQLite file), then checks that every answered report is in
// the database. Exits 1 when an answer was wrong or an answered report is
// missing.
#include <curl/curl.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vell_tnet_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

const char *const WORDS[] = {"cat",  "dog",   "quiz",  "zebra", "house",  "water", "light", "stone",
                             "tower", "castle", "brick", "gate", "moat",  "king",  "queen", "knight",
                             "sword", "shield", "dragon", "flag", "wall",  "roof",  "bell",  "horn"};
constexpr size_t WORD_COUNT = sizeof WORDS / sizeof WORDS[0];

struct Report {
    std::string word;
    long score;
};

struct Client {
    unsigned index;
    std::string name, token;
    std::vector<double> latencies_ms;
    std::vector<Report> answered;
    unsigned wrong = 0, unanswered = 0;
    std::string first_wrong;
};

size_t collect(char *data, size_t size, size_t count, void *to)
{
    static_cast<std::string *>(to)->append(data, size * count);
    return size * count;
}

// One request; returns the HTTP status (0 for none) and the decoded form in fields.
long post(CURL *curl, const std::string &url, const std::string &form, KeyedTable *fields)
{
    std::string bytes = form, body;
    tnet_scramble(bytes.data(), long(bytes.size()), TNET_DEFAULT_KEY);
    curl_mime *mime = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(mime);
    curl_mime_name(part, TNET_FIELD_NAME);
    curl_mime_data(part, bytes.data(), bytes.size());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_mime_free(mime);
    tnet_fields_free(fields);
    if (status) {
        tnet_decode_body(body.data(), TNET_DEFAULT_KEY);
        tnet_form_parse(body.data(), fields);
    }
    return status;
}

std::string item(const KeyedTable *fields, const char *name, unsigned i)
{
    char *value = tnet_field_item(fields, name, i);
    std::string out = value ? value : "<none>";
    zeb_free(value);
    return out;
}

void run_client(Client *c, const std::string &url, Clock::time_point end)
{
    CURL *curl = curl_easy_init();
    KeyedTable fields;
    keyed_init(&fields, KEYED_DEFAULT_BUCKETS);
    while (Clock::now() < end) {
        if (post(curl, url, "C=H&pn=" + c->name + "&pl=Load", &fields) == 200 && tnet_field(&fields, "T")) {
            c->token = tnet_field(&fields, "T");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (unsigned k = 0; !c->token.empty() && Clock::now() < end;) {
        Report r{WORDS[(c->index + k) % WORD_COUNT], long(1 + (k * 7 + c->index) % 997)};
        std::string form = "C=XR&pcs=" + std::to_string(r.score) + "&pcw=" + r.word +
                           "&Mode=" + (k % 10 == 9 ? "M" : "T") + "&T=" + c->token;
        auto started = Clock::now();
        long status = post(curl, url, form, &fields);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (status == 0) {
            c->unanswered++;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;  // the same report again
        }
        c->latencies_ms.push_back(ms);
        unsigned own = unsigned(tnet_field_int(&fields, "cpr"));
        bool right = status == 200 && !tnet_field(&fields, "tnet_error") && item(&fields, "pn", own) == c->name &&
                     item(&fields, "pcw", own) == r.word && item(&fields, "pcs", own) == std::to_string(r.score) &&
                     tnet_field_int(&fields, "pn") == tnet_field_int(&fields, "pcs");
        if (right) {
            c->answered.push_back(r);
        } else {
            if (!c->wrong++) c->first_wrong = "status " + std::to_string(status) + " for " + form;
        }
        k++;
    }
    tnet_fields_free(&fields);
    curl_easy_cleanup(curl);
}

double percentile(std::vector<double> &v, double p)
{
    if (v.empty()) return 0;
    size_t at = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

// Every answered report of every client is a play of its session.
unsigned missing_reports(const char *path, const std::vector<Client> &clients)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "scored-load: cannot open %s\n", path);
        return 1;
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM plays JOIN sessions ON plays.session = sessions.id"
                       " WHERE sessions.token = ? AND plays.word = ? AND plays.score = ?",
                       -1, &st, nullptr);
    unsigned missing = 0;
    for (const Client &c : clients)
        for (const Report &r : c.answered) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, c.token.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.word.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 3, r.score);
            if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) < 1) missing++;
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return missing;
}

} // namespace

int main(int argc, char **argv)
{
    zeb_alloc_pooling = false;  // the codec runs on every client thread
    int port = 0;
    unsigned clients = 32;
    double seconds = 30;
    const char *verify = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--clients")) clients = unsigned(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--verify-db")) verify = argv[i + 1];
    }
    if (port <= 0 || clients == 0 || clients > 33 || seconds <= 0 || seconds > 600) {
        std::fprintf(stderr,
                     "usage: scored-load --port N [--clients 1..33] [--seconds S] [--verify-db PATH]\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/tnet/vell.cgi";
    std::vector<Client> all(clients);
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < clients; i++) {
        all[i].index = i;
        all[i].name = "Load" + std::to_string(i);
        threads.emplace_back(run_client, &all[i], url, end);
    }
    for (auto &t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> lat;
    size_t answered = 0;
    unsigned wrong = 0, unanswered = 0;
    for (const Client &c : all) {
        lat.insert(lat.end(), c.latencies_ms.begin(), c.latencies_ms.end());
        answered += c.answered.size();
        wrong += c.wrong;
        unanswered += c.unanswered;
        if (c.wrong) std::fprintf(stderr, "scored-load: %s: %u wrong, first %s\n", c.name.c_str(), c.wrong,
                                  c.first_wrong.c_str());
    }
    std::printf("clients %u, %.1f s: %zu reports answered rightly (%.0f reports/s), %u wrong, %u without answer\n",
                clients, elapsed, answered, double(answered) / elapsed, wrong, unanswered);
    std::printf("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", percentile(lat, 0.50),
                percentile(lat, 0.90), percentile(lat, 0.99), percentile(lat, 1.0));
    int rc = wrong ? 1 : 0;
    if (verify) {
        unsigned missing = missing_reports(verify, all);
        std::printf("database: %zu answered reports checked, %u missing\n", answered, missing);
        if (missing) rc = 1;
    }
    curl_global_cleanup();
    return rc;
}
