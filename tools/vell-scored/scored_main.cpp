// vell-scored [--config FILE] [--listen ADDR:PORT] [--db PATH|URL] [--key KEY]
//             [--wad PATH] [--token-ttl SECONDS] [--threads N]
//
// The score service of the game's online tables, at the path
// "/tnet/vell.cgi": "H" signs a player in and answers a token, "XR" records a
// score report and answers the current table (and with "Mode" "M" the best
// table), "B" signs off. Requests are the scrambled form in the multipart
// field "x-tnet-encoded-00"; answers are Base64 of the scrambled form with
// the content type "application/x-tnet-encoded-00". Refused requests get a
// "tnet_error" field and an HTTP status that says why.
//
// Prints "vell-scored: listening on ADDR:PORT" once it listens (port 0 lets
// the system choose, and the line names the port chosen), then one line per
// request (time, peer, method, path, status, command, reason or milliseconds;
// never a token or the key). SIGTERM or SIGINT stops it after the requests in
// progress.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "scored_config.h"
#include "scored_request.h"
#include "scored_store.h"
#include "scored_words.h"
#include "vell_dict.h"
#include "vell_tnet_codec.h"

namespace {

constexpr const char *SERVICE_PATH = "/tnet/vell.cgi";
constexpr size_t PAYLOAD_MAX = 64 * 1024;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string db = "./vell-scores.db";
    std::string key = TNET_DEFAULT_KEY;
    std::string wad = "./data.wad";
    int64_t token_ttl_s = 24 * 60 * 60;
    unsigned threads = 64;
};

struct Service {
    Options options;
    Dictionary *dict;
    Store *store;
};

// What the handler tells the log line of its request.
thread_local std::string log_command;
thread_local std::string log_note;
thread_local std::chrono::steady_clock::time_point log_started;

int usage(const char *why)
{
    if (why) std::fprintf(stderr, "vell-scored: %s\n", why);
    std::fprintf(stderr,
                 "usage: vell-scored [--config FILE] [--listen ADDR:PORT] [--db PATH|URL] [--key KEY]\n"
                 "                   [--wad PATH] [--token-ttl SECONDS] [--threads N]\n");
    return 2;
}

bool parse_listen(const std::string &text, Options *o)
{
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int n = std::atoi(port.c_str());
    if (n > 65535) return false;
    o->host = host;
    o->port = n;
    return true;
}

bool parse_number(const char *text, int64_t low, int64_t high, int64_t *out)
{
    char *end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (!*text || *end || n < low || n > high) return false;
    *out = n;
    return true;
}

int parse_options(int argc, char **argv, Options *o)
{
    if (const char *key = std::getenv("VELL_TNET_KEY"); key && *key) o->key = key;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return usage(nullptr), 1;
        if (i + 1 >= argc) return usage(("missing value of " + arg).c_str());
        const char *value = argv[++i];
        int64_t n;
        if (arg == "--listen") {
            if (!parse_listen(value, o)) return usage("--listen wants ADDR:PORT");
        } else if (arg == "--db") {
            o->db = value;
        } else if (arg == "--key") {
            o->key = value;
        } else if (arg == "--wad") {
            o->wad = value;
        } else if (arg == "--token-ttl") {
            if (!parse_number(value, 1, int64_t(10) * 365 * 86400, &n)) return usage("bad --token-ttl");
            o->token_ttl_s = n;
        } else if (arg == "--threads") {
            if (!parse_number(value, 1, 1024, &n)) return usage("bad --threads");
            o->threads = unsigned(n);
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (o->key.size() != TNET_KEY_LENGTH) return usage("the key must be 16 characters");
    return 0;
}

int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void answer(httplib::Response &res, int status, std::string body)
{
    res.status = status;
    res.set_content(std::move(body), TNET_CONTENT_TYPE);
}

void refuse(Service &s, httplib::Response &res, int status, const char *reason)
{
    log_note = reason;
    answer(res, status, answer_error(reason, s.options.key.c_str()));
}

int word_known(void *context, const char *word, size_t length)
{
    return words_known(static_cast<Service *>(context)->dict, word, length);
}

void store_failed(Service &s, httplib::Response &res)
{
    refuse(s, res, 500, "storage failure");
    log_note += ": " + store_last_error();
}

void handle(Service &s, const httplib::Request &req, httplib::Response &res)
{
    const char *key = s.options.key.c_str();
    if (!req.is_multipart_form_data() || !req.has_file(TNET_FIELD_NAME))
        return refuse(s, res, 400, "malformed request");
    const std::string content = req.get_file_value(TNET_FIELD_NAME).content;
    ScoreRequest r;
    Refusal why;
    int read = request_read(content.data(), content.size(), key, word_known, &s, &r, &why);
    log_command = request_command_name(r.command);
    if (!read) return refuse(s, res, why.status, why.reason);
    int64_t now = now_ms();
    switch (r.command) {
    case REQUEST_HELLO: {
        std::string token;
        if (store_sign_in(s.store, r.name, r.location, now, &token) != STORE_OK) return store_failed(s, res);
        return answer(res, 200, answer_token(token, key));
    }
    case REQUEST_REPORT: {
        ReportTables t;
        switch (store_report(s.store, r, now, &t)) {
        case STORE_OK:
            return answer(res, 200, answer_tables(t.current, t.own, r.best ? &t.best : nullptr, key));
        case STORE_UNKNOWN_TOKEN:
            return refuse(s, res, 401, "unknown token");
        case STORE_EXPIRED_TOKEN:
            return refuse(s, res, 401, "expired token");
        case STORE_FAILED:
            return store_failed(s, res);
        }
        return;
    }
    case REQUEST_NONE:
        return;
    case REQUEST_BYE:
        // Signing off is done whether or not the session was still there.
        if (store_sign_off(s.store, r.token) != STORE_OK) return store_failed(s, res);
        return answer(res, 200, answer_empty(key));
    }
}

void log_write(const char *text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

void log_request(const httplib::Request &req, const httplib::Response &res)
{
    using namespace std::chrono;
    double ms = duration<double, std::milli>(steady_clock::now() - log_started).count();
    char when[32];
    std::time_t t = std::time(nullptr);
    std::tm tm;
    gmtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The path is printed only when it is ours: anything else is the peer's text.
    const char *path = req.path == SERVICE_PATH ? SERVICE_PATH : "(other)";
    const char *method = req.method == "POST" || req.method == "GET" ? req.method.c_str() : "(other)";
    std::string note = log_note.empty() ? "" : " (" + log_note + ")";
    char line[512];
    int n = std::snprintf(line, sizeof line, "%s %s %s %s %d %s %.1fms%s\n", when, req.remote_addr.c_str(), method,
                          path, res.status, log_command.empty() ? "-" : log_command.c_str(), ms, note.c_str());
    // One write per line: lines of different workers never mix.
    if (n > 0) log_write(line, std::min(size_t(n), sizeof line - 1));
    log_command.clear();
    log_note.clear();
}

} // namespace

int main(int argc, char **argv)
{
    // The engine's allocator pools belong to one thread; the workers share
    // the codec, so every block goes straight to malloc.
    zeb_alloc_pooling = false;
    // Signals are taken by one thread with sigwait; every other thread (the
    // store's housekeeping and the server's workers included) starts with
    // them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // The settings of "--config FILE" become options before the command line's.
    ConfigArgs args;
    if (std::string why; !config_expand(argc, argv, &args, &why)) return usage(why.c_str());
    Service s;
    if (int rc = parse_options(args.argc, args.argv.data(), &s.options)) return rc == 1 ? 0 : rc;

    std::string error;
    s.dict = words_load(s.options.wad.c_str(), &error);
    if (!s.dict) {
        std::fprintf(stderr, "vell-scored: %s\n", error.c_str());
        return 1;
    }
    s.store = store_open(s.options.db.c_str(), s.options.token_ttl_s * 1000, &error);
    if (!s.store) {
        std::fprintf(stderr, "vell-scored: cannot open the database: %s\n", error.c_str());
        dict_free(s.dict);
        return 1;
    }

    httplib::Server server;
    unsigned threads = s.options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(PAYLOAD_MAX);
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);
    server.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        log_started = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Post(SERVICE_PATH, [&s](const httplib::Request &req, httplib::Response &res) { handle(s, req, res); });
    server.Get(SERVICE_PATH, [&s](const httplib::Request &, httplib::Response &res) {
        refuse(s, res, 405, "use POST");
    });
    // Statuses the library sets itself (an unknown path, a body over the
    // limit) get an answer in the service's form too.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [&s](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char *reason = res.status == 413 ? "request too large"
                             : res.status == 404 ? "not found"
                                                 : "bad request";
        refuse(s, res, res.status, reason);
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) { log_request(req, res); });

    int port = s.options.port;
    bool bound = port == 0 ? (port = server.bind_to_any_port(s.options.host)) > 0
                           : server.bind_to_port(s.options.host, port);
    if (!bound) {
        std::fprintf(stderr, "vell-scored: cannot listen on %s:%d\n", s.options.host.c_str(), s.options.port);
        store_close(s.store);
        dict_free(s.dict);
        return 1;
    }
    std::printf("vell-scored: listening on %s:%d (%s database, dictionary from %s)\n", s.options.host.c_str(),
                port, store_kind(s.store), s.options.wad.c_str());
    std::fflush(stdout);

    // The server only stops once it runs: a signal that comes before that
    // (just after the line above) stops it as soon as it does.
    std::atomic<bool> listen_done = false;
    std::thread stopper([&server, &listen_done, stop_signals] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        while (!listen_done) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    bool ok = server.listen_after_bind();
    listen_done = true;
    // Ended without a signal: the stopper still waits for one.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    store_close(s.store);
    dict_free(s.dict);
    std::printf("vell-scored: stopped\n");
    return ok ? 0 : 1;
}
