// vell-scored [--config FILE] [OPTION VALUE]...   (the options: scored_options.cpp)
// vell-scored admin [--config FILE] --db PATH|URL COMMAND ...
//
// The score service of the game's online tables, at the path
// "/tnet/vell.cgi": "H" signs a player in and answers a token, "XR" records a
// score report and answers the current table (and with "Mode" "M" the best
// table), "B" signs off. A GET of any other path is the web side's
// (scored_web.h): the tables as pages and as JSON. Requests are the scrambled form in the multipart
// field "x-tnet-encoded-00"; answers are Base64 of the scrambled form with
// the content type "application/x-tnet-encoded-00". Refused requests get a
// "tnet_error" field and an HTTP status that says why.
//
// Prints "vell-scored: listening on ADDR:PORT" once it listens (port 0 lets
// the system choose, and the line names the port chosen), then one line per
// request (time, client, method, path, status, command, reason or
// milliseconds; never a token or the key). SIGTERM or SIGINT stops it: no new
// connection is taken, the requests being answered finish, every other
// connection is closed, and it exits 0 within two seconds.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "scored_admin.h"
#include "scored_config.h"
#include "scored_http.h"
#include "scored_options.h"
#include "scored_request.h"
#include "scored_store.h"
#include "scored_verify.h"
#include "scored_web.h"
#include "scored_words.h"
#include "rules_dict.h"
#include "vell_tnet_codec.h"

namespace {

constexpr const char *SERVICE_PATH = "/tnet/vell.cgi";
constexpr int REQUEST_SECONDS = 10;
constexpr int STOP_GRACE_MS = 1500;

// Sign-ins per address in the current minute (this process's count).
struct SignInCounts {
    std::mutex lock;
    int64_t minute = 0;
    std::unordered_map<std::string, unsigned> counts;
};

struct Service {
    ScoredOptions options;
    RulesDict *dict;
    Verifier *verifier;
    Store *store;
    SignInCounts signins;
};

// Counts a sign-in from the address; false when the address has used its
// sign-ins of this minute.
bool signin_allowed(Service &s, const std::string &address, int64_t now)
{
    std::lock_guard<std::mutex> hold(s.signins.lock);
    if (now / 60000 != s.signins.minute) {
        s.signins.minute = now / 60000;
        s.signins.counts.clear();
    }
    return ++s.signins.counts[address] <= s.options.signins_per_minute;
}

int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void answer(HttpAnswer *out, int status, std::string body)
{
    out->status = status;
    out->body = std::move(body);
}

void refuse(Service &s, HttpAnswer *out, int status, const char *reason)
{
    out->note = reason;
    answer(out, status, answer_error(reason, s.options.key.c_str()));
}

int word_known(void *context, const char *word, size_t length)
{
    return words_known(static_cast<Service *>(context)->dict, word, length);
}

void store_failed(Service &s, HttpAnswer *out)
{
    refuse(s, out, 500, "storage failure");
    out->note += ": " + store_last_error();
}

void handle(void *context, const HttpRequest &in, HttpAnswer *out)
{
    Service &s = *static_cast<Service *>(context);
    const char *key = s.options.key.c_str();
    if (!in.has_field) return refuse(s, out, 400, "malformed request");
    ScoreRequest r;
    Refusal why;
    int read = request_read(in.field.data(), in.field.size(), key, word_known, &s, &r, &why);
    out->command = request_command_name(r.command);
    if (!read) return refuse(s, out, why.status, why.reason);
    int64_t now = now_ms();
    switch (r.command) {
    case REQUEST_HELLO: {
        if (!signin_allowed(s, in.address, now)) return refuse(s, out, 429, "too many sign-ins");
        std::string token;
        switch (store_sign_in(s.store, r.name, r.location, in.address, s.options.max_sessions_per_address, now,
                              &token)) {
        case STORE_OK:
            return answer(out, 200, answer_token(token, key));
        case STORE_BANNED:
            return refuse(s, out, 403, "banned");
        case STORE_LIMITED:
            return refuse(s, out, 429, "too many sessions");
        default:
            return store_failed(s, out);
        }
    }
    case REQUEST_REPORT: {
        ReportTables t;
        switch (store_report(s.store, r, now, &t)) {
        case STORE_OK:
        {
            // A daily game's page, for the game to offer (when the pages' address is known).
            std::string page;
            if (!r.daily.empty() && t.game > 0 && !s.options.public_url.empty())
                page = s.options.public_url + "/game/" + std::to_string(t.game);
            return answer(out, 200,
                          answer_tables(t.current, t.own, r.best ? &t.best : nullptr, key, t.practice, t.held, page));
        }
        case STORE_UNKNOWN_TOKEN:
            return refuse(s, out, 401, "unknown token");
        case STORE_EXPIRED_TOKEN:
            return refuse(s, out, 401, "expired token");
        default:
            return store_failed(s, out);
        }
    }
    case REQUEST_NONE:
        return;
    case REQUEST_BYE:
        // Signing off is done whether or not the session was still there.
        if (store_sign_off(s.store, r.token) != STORE_OK) return store_failed(s, out);
        return answer(out, 200, answer_empty(key));
    }
}

StoreResult page_tables(void *context, int64_t now, const std::string &date, StoreTables *out)
{
    return store_tables(static_cast<Service *>(context)->store, now, date, out);
}

StoreResult page_game(void *context, int64_t id, StoreGame *out)
{
    return store_game(static_cast<Service *>(context)->store, id, out);
}

bool page(void *context, const char *path, HttpAnswer *out)
{
    WebAnswer web;
    if (!web_get(WebSource{context, page_tables, page_game}, path, now_ms(), &web)) return false;
    out->status = web.status;
    out->body = std::move(web.body);
    out->content_type = web.content_type;
    out->headers = &web_headers();
    out->route = web.route;
    if (web.status == 500) out->note = "storage failure: " + store_last_error();
    return true;
}

std::string refusal_body(void *context, const char *reason)
{
    return answer_error(reason, static_cast<Service *>(context)->options.key.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // The engine's allocator pools belong to one thread; the event threads
    // share the codec, so every block goes straight to malloc.
    zeb_alloc_pooling = false;
    // The stop signals are taken here with sigwait; every other thread starts
    // with them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // The settings of "--config FILE" become options before the command line's.
    ConfigArgs args;
    if (std::string why; !config_expand(argc, argv, &args, &why)) {
        std::fprintf(stderr, "vell-scored: %s\n", why.c_str());
        return 2;
    }
    if (args.argc > 1 && std::strcmp(args.argv[1], "admin") == 0) return admin_main(args.argc - 1, args.argv.data() + 1);
    Service s;
    if (int rc = options_parse(args.argc, args.argv.data(), 1, &s.options)) return rc == 1 ? 0 : rc;

    std::string error;
    s.dict = words_load(s.options.wad.c_str(), &error);
    if (!s.dict) {
        std::fprintf(stderr, "vell-scored: %s\n", error.c_str());
        return 1;
    }
    s.verifier = verify_new(s.dict);
    s.store = store_open(s.options.db.c_str(), s.options.token_ttl_s * 1000, &error);
    if (!s.store || store_set_verifier(s.store, s.verifier, s.options.verified_only) != STORE_OK) {
        if (s.store) error = store_last_error();
        std::fprintf(stderr, "vell-scored: cannot open the database: %s\n", error.c_str());
        store_close(s.store);
        verify_free(s.verifier);
        words_free(s.dict);
        return 1;
    }

    HttpSettings http;
    http.host = s.options.host;
    http.port = s.options.port;
    http.path = SERVICE_PATH;
    http.field = TNET_FIELD_NAME;
    http.content_type = TNET_CONTENT_TYPE;
    // With SQLite, the reports of the event threads waiting for its one
    // connection share a transaction: more threads, fewer commits under load.
    http.threads = s.options.threads ? s.options.threads : std::max(16u, store_connections(s.store));
    http.max_connections_per_address = s.options.max_connections_per_address;
    http.trusted_proxy = s.options.trusted_proxy;
    http.request_seconds = REQUEST_SECONDS;
    int port = 0;
    HttpServer *server = http_start(http, HttpHandlers{&s, handle, page, refusal_body}, &port, &error);
    if (!server) {
        std::fprintf(stderr, "vell-scored: %s\n", error.c_str());
        store_close(s.store);
        verify_free(s.verifier);
        words_free(s.dict);
        return 1;
    }
    std::printf("vell-scored: listening on %s:%d (%s database, dictionary from %s)\n", s.options.host.c_str(),
                port, store_kind(s.store), s.options.wad.c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop_signals, &sig);
    http_stop(server, STOP_GRACE_MS);
    store_close(s.store);
        verify_free(s.verifier);
        words_free(s.dict);
    std::printf("vell-scored: stopped\n");
    return 0;
}
