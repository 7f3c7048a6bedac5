// scored-load --port N [--clients 32] [--seconds 30] [--interval-ms 0]
//             [--per-address 8] [--slow N] [--silent N] [--verify-db PATH]
//             [--arrival-ms MS] [--per-second]
//
// A load of game clients against a local vell-scored, all in one thread on
// libcurl's multi interface (epoll), so that thousands of clients cost little
// here: each client signs in, then sends score reports over its kept-alive
// connection for the given time, each a different word or score, and checks
// every answer: status 200, the tables decode, and when the player is listed
// (at "cpr") the row holds the name, word and score just reported. The
// sign-ins are spread evenly over --arrival-ms (by default the interval, at
// least a second); a client's first report follows its sign-in, and report k
// is due k times --interval-ms after its sign-in was due (0: back to back),
// so the clients' beats stay as evenly spread as their arrivals. Clients are
// spread over source addresses in 127.0.0.0/8, --per-address of them on
// each, so that the service's limits per address hold. A report without an
// answer (the service killed and not back yet) is sent again 20 ms later and
// not counted.
//
// --slow N and --silent N first open N connections from 127.0.0.250 that
// send a header line every 2 s, and N that send nothing; the clients'
// latencies then show what a client from another address gets meanwhile.
//
// Prints the answered reports per second, the latency percentiles and the
// most connections open at once; the percentiles again for the reports sent
// once every client had signed in (the clients connected, past their
// arrival); with --per-second, the percentiles of each second. With
// --verify-db (an SQLite file), then checks that every client's last
// answered report is its session's latest in the database. Exits 1 when an
// answer was wrong or a report is missing.
// Raises its own open-file limit to what the system allows.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

#include "vell_tnet_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

const char *const WORDS[] = {"cat",  "dog",   "quiz",  "zebra", "house",  "water", "light", "stone",
                             "tower", "castle", "brick", "gate", "moat",  "king",  "queen", "knight",
                             "sword", "shield", "dragon", "flag", "wall",  "roof",  "bell",  "horn"};
constexpr size_t WORD_COUNT = sizeof WORDS / sizeof WORDS[0];
constexpr const char *BOUNDARY = "vellLoadBoundary";
constexpr unsigned GROUP = 8;

struct Group;

struct Client {
    unsigned index = 0;
    CURL *curl = nullptr;
    Group *group = nullptr;
    std::string name, token, source;
    std::string body, answer;  // the request's multipart body, the answer's bytes
    unsigned k = 0;            // reports sent rightly so far
    std::string word;          // of the report in flight
    long score = 0;
    Clock::time_point sent;
    Clock::time_point beat;  // when it signed in: its reports keep this phase
    bool signing_in = true;
    std::string last_word;  // of the last answered report
    long last_score = -1;
    bool pending = false;   // a report was out without its answer at the end
};

// Clients share a multi handle by eights: libcurl looks through a multi
// handle's idle connections (and polls each) whenever a transfer starts, so
// one handle for thousands of connections would spend its time there, and a
// handle per client would cost two more files each (its wake-up pair). The
// eight have different source addresses, so that each keeps a connection of
// its own.
struct Load;

struct Group {
    Load *load = nullptr;
    CURLM *multi = nullptr;
    unsigned timer = 0;  // which setting of libcurl's timer is current
    int running = 0;
};

struct Load {
    int epoll_fd = -1;
    std::vector<Group> groups;
    std::vector<Group *> owner;  // by socket: the group whose socket it is
    // libcurl's timers: (when, setting, group), earliest first.
    std::priority_queue<std::tuple<Clock::time_point, unsigned, Group *>,
                        std::vector<std::tuple<Clock::time_point, unsigned, Group *>>, std::greater<>>
        timers;
    unsigned in_flight = 0;
    std::string url;
    std::vector<Client> clients;
    // Every answered report: (when it was sent, in s from the start; latency ms).
    std::vector<std::pair<double, double>> series;
    Clock::time_point start;
    unsigned signed_in = 0;
    double all_in = -1;  // when the last client signed in (s from the start)
    size_t answered = 0;
    unsigned wrong = 0, unanswered = 0, open = 0, most_open = 0;
    std::string first_wrong;
    Clock::time_point end;
    double interval_ms = 0;
    // Clients waiting for their next report: (when, index), earliest first.
    std::priority_queue<std::pair<Clock::time_point, unsigned>, std::vector<std::pair<Clock::time_point, unsigned>>,
                        std::greater<>>
        due;
};

size_t collect(char *data, size_t size, size_t count, void *to)
{
    static_cast<std::string *>(to)->append(data, size * count);
    return size * count;
}

int on_socket(CURL *, curl_socket_t fd, int what, void *cls, void *)
{
    auto *group = static_cast<Group *>(cls);
    Load *load = group->load;
    epoll_event ev = {};
    ev.data.fd = fd;
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(load->epoll_fd, EPOLL_CTL_DEL, fd, &ev);
        return 0;
    }
    if (size_t(fd) >= load->owner.size()) load->owner.resize(size_t(fd) + 1024);
    load->owner[size_t(fd)] = group;
    ev.events = (what & CURL_POLL_IN ? uint32_t(EPOLLIN) : 0u) | (what & CURL_POLL_OUT ? uint32_t(EPOLLOUT) : 0u);
    if (epoll_ctl(load->epoll_fd, EPOLL_CTL_MOD, fd, &ev) != 0) epoll_ctl(load->epoll_fd, EPOLL_CTL_ADD, fd, &ev);
    return 0;
}

int on_timer(CURLM *, long timeout_ms, void *cls)
{
    auto *group = static_cast<Group *>(cls);
    group->timer++;
    if (timeout_ms >= 0)
        group->load->timers.push({Clock::now() + std::chrono::milliseconds(timeout_ms), group->timer, group});
    return 0;
}

curl_socket_t on_open(void *cls, curlsocktype, curl_sockaddr *a)
{
    auto *load = static_cast<Load *>(cls);
    int fd = socket(a->family, a->socktype, a->protocol);
    if (fd >= 0 && ++load->open > load->most_open) load->most_open = load->open;
    return fd;
}

int on_close(void *cls, curl_socket_t fd)
{
    static_cast<Load *>(cls)->open--;
    return close(fd);
}

void send_form(Load *load, Client *c, const std::string &form)
{
    std::string bytes = form;
    tnet_scramble(bytes.data(), long(bytes.size()), TNET_DEFAULT_KEY);
    c->body = std::string("--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" + TNET_FIELD_NAME +
              "\"\r\n\r\n" + bytes + "\r\n--" + BOUNDARY + "--\r\n";
    c->answer.clear();
    curl_easy_setopt(c->curl, CURLOPT_POSTFIELDS, c->body.data());
    curl_easy_setopt(c->curl, CURLOPT_POSTFIELDSIZE, long(c->body.size()));
    c->sent = Clock::now();
    curl_multi_add_handle(c->group->multi, c->curl);
    load->in_flight++;
}

void send_next(Load *load, Client *c)
{
    if (c->signing_in) return send_form(load, c, "C=H&pn=" + c->name + "&pl=Load");
    c->word = WORDS[(c->index + c->k) % WORD_COUNT];
    c->score = long(1 + (c->k * 7 + c->index) % 997);
    send_form(load, c,
              "C=XR&pcs=" + std::to_string(c->score) + "&pcw=" + c->word + "&Mode=" + (c->k % 10 == 9 ? "M" : "T") +
                  "&T=" + c->token);
}

std::string item(const KeyedTable *fields, const char *name, unsigned i)
{
    char *value = tnet_field_item(fields, name, i);
    std::string out = value ? value : "<none>";
    zeb_free(value);
    return out;
}

void schedule(Load *load, Client *c, Clock::time_point at)
{
    if (at < load->end) load->due.push({at, c->index});
}

void finished(Load *load, Client *c, CURLcode code)
{
    curl_multi_remove_handle(c->group->multi, c->curl);
    load->in_flight--;
    long status = 0;
    if (code == CURLE_OK) curl_easy_getinfo(c->curl, CURLINFO_RESPONSE_CODE, &status);
    auto now = Clock::now();
    if (status == 0) {
        if (!c->signing_in) load->unanswered++;
        c->pending = !c->signing_in;
        return schedule(load, c, now + std::chrono::milliseconds(20));
    }
    KeyedTable fields;
    keyed_init(&fields, KEYED_DEFAULT_BUCKETS);
    tnet_decode_body(c->answer.data(), TNET_DEFAULT_KEY);
    tnet_form_parse(c->answer.data(), &fields);
    if (c->signing_in) {
        const char *token = status == 200 ? tnet_field(&fields, "T") : nullptr;
        if (token) {
            c->token = token;
            c->signing_in = false;
            if (++load->signed_in == load->clients.size())
                load->all_in = std::chrono::duration<double>(now - load->start).count();
        }
        tnet_fields_free(&fields);
        return schedule(load, c, now + std::chrono::milliseconds(token ? 0 : 1000));
    }
    double ms = std::chrono::duration<double, std::milli>(now - c->sent).count();
    load->series.push_back({std::chrono::duration<double>(c->sent - load->start).count(), ms});
    unsigned own = unsigned(tnet_field_int(&fields, "cpr"));
    unsigned rows = unsigned(tnet_field_int(&fields, "pn"));
    bool right = status == 200 && !tnet_field(&fields, "tnet_error") && rows == unsigned(tnet_field_int(&fields, "pcs")) &&
                 (own >= rows || (item(&fields, "pn", own) == c->name && item(&fields, "pcw", own) == c->word &&
                                  item(&fields, "pcs", own) == std::to_string(c->score)));
    tnet_fields_free(&fields);
    c->pending = false;
    if (right) {
        load->answered++;
        c->last_word = c->word;
        c->last_score = c->score;
    } else if (!load->wrong++) {
        load->first_wrong = c->name + ": status " + std::to_string(status);
    }
    c->k++;
    // Report k is due k intervals after the client's sign-in was due, so the
    // clients' beats stay spread as they started even when sign-ins queued.
    auto next = load->interval_ms > 0 ? c->beat + std::chrono::microseconds(long(load->interval_ms * 1000 * c->k)) : now;
    schedule(load, c, std::max(next, now));
}

double percentile(std::vector<double> &v, double p)
{
    if (v.empty()) return 0;
    size_t at = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

// The latencies of the reports sent from `from` s on (before `to`), as one
// line after label.
void print_latencies(const Load &load, const char *label, double from, double to = 1e9)
{
    std::vector<double> v;
    for (auto [t, ms] : load.series)
        if (t >= from && t < to) v.push_back(ms);
    std::printf("%s%zu reports, p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", label, v.size(), percentile(v, 0.50),
                percentile(v, 0.90), percentile(v, 0.99), percentile(v, 1.0));
}

// Every client's last answered report is its session's latest (or the one
// after it, when that was out without an answer at the end: the service may
// have stored it before it was stopped or the time ran out).
unsigned missing_reports(const char *path, const std::vector<Client> &clients)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "scored-load: cannot open %s\n", path);
        return 1;
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sessions WHERE name = ? AND word = ? AND score = ?", -1, &st, nullptr);
    unsigned missing = 0;
    for (const Client &c : clients) {
        if (c.last_score < 0) continue;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, c.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, c.last_word.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, c.last_score);
        bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        if (!found && c.pending) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 2, c.word.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 3, c.score);
            found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        }
        missing += !found;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return missing;
}

// Connections from 127.0.0.250 that trickle headers (slow) or say nothing.
std::vector<int> open_idle(int port, unsigned count, bool slow)
{
    std::vector<int> fds;
    for (unsigned i = 0; i < count; i++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.250", &a.sin_addr);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        a.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fds.push_back(fd);
    }
    if (slow) {
        usleep(100000);
        for (int fd : fds) send(fd, "POST /tnet/vell.cgi HTTP/1.1\r\n", 30, MSG_NOSIGNAL);
    }
    return fds;
}

} // namespace

int main(int argc, char **argv)
{
    zeb_alloc_pooling = false;
    int port = 0;
    unsigned clients = 32, per_address = 8, slow = 0, silent = 0;
    double seconds = 30, interval_ms = 0, arrival_ms = 0;
    const char *verify = nullptr;
    bool per_second = false;
    for (int i = 1; i < argc; i += 2) {
        if (!std::strcmp(argv[i], "--per-second")) {
            per_second = true;
            i--;
            continue;
        }
        if (i + 1 >= argc) break;
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--clients")) clients = unsigned(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--interval-ms")) interval_ms = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--arrival-ms")) arrival_ms = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--per-address")) per_address = unsigned(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--slow")) slow = unsigned(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--silent")) silent = unsigned(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--verify-db")) verify = argv[i + 1];
    }
    if (port <= 0 || clients == 0 || clients > 20000 || per_address == 0 || seconds <= 0 || seconds > 600) {
        std::fprintf(stderr, "usage: scored-load --port N [--clients 1..20000] [--seconds S] [--interval-ms MS]\n"
                             "                   [--per-address N] [--slow N] [--silent N] [--verify-db PATH]\n"
                             "                   [--arrival-ms MS] [--per-second]\n");
        return 2;
    }
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    curl_global_init(CURL_GLOBAL_ALL);
    std::vector<int> idle = open_idle(port, slow, true), quiet = open_idle(port, silent, false);
    Load load;
    load.url = "http://127.0.0.1:" + std::to_string(port) + "/tnet/vell.cgi";
    load.interval_ms = interval_ms;
    load.epoll_fd = epoll_create1(0);
    load.groups.resize((clients + GROUP - 1) / GROUP);
    for (Group &g : load.groups) {
        g.load = &load;
        g.multi = curl_multi_init();
        curl_multi_setopt(g.multi, CURLMOPT_SOCKETFUNCTION, on_socket);
        curl_multi_setopt(g.multi, CURLMOPT_SOCKETDATA, &g);
        curl_multi_setopt(g.multi, CURLMOPT_TIMERFUNCTION, on_timer);
        curl_multi_setopt(g.multi, CURLMOPT_TIMERDATA, &g);
        // Its clients' connections stay while no transfer runs.
        curl_multi_setopt(g.multi, CURLMOPT_MAXCONNECTS, long(GROUP));
    }
    curl_slist *headers = curl_slist_append(nullptr, (std::string("Content-Type: multipart/form-data; boundary=") +
                                                      BOUNDARY).c_str());
    headers = curl_slist_append(headers, "Expect:");
    load.clients.resize(clients);
    auto start = Clock::now();
    load.start = start;
    load.end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (unsigned i = 0; i < clients; i++) {
        Client &c = load.clients[i];
        c.index = i;
        c.name = "L" + std::to_string(i);
        // 127.1.0.1 onwards: per_address clients on each, of different groups.
        unsigned a = 1 + i / GROUP / per_address * GROUP + i % GROUP;
        c.source = "host!127." + std::to_string(1 + a / 65536) + "." + std::to_string(a / 256 % 256) + "." +
                   std::to_string(a % 256 == 0 ? 1 : a % 256);
        c.group = &load.groups[i / GROUP];
        c.curl = curl_easy_init();
        curl_easy_setopt(c.curl, CURLOPT_URL, load.url.c_str());
        curl_easy_setopt(c.curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c.curl, CURLOPT_INTERFACE, c.source.c_str());
        curl_easy_setopt(c.curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c.curl, CURLOPT_WRITEDATA, &c.answer);
        curl_easy_setopt(c.curl, CURLOPT_PRIVATE, &c);
        curl_easy_setopt(c.curl, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(c.curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c.curl, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(c.curl, CURLOPT_OPENSOCKETFUNCTION, on_open);
        curl_easy_setopt(c.curl, CURLOPT_OPENSOCKETDATA, &load);
        curl_easy_setopt(c.curl, CURLOPT_CLOSESOCKETFUNCTION, on_close);
        curl_easy_setopt(c.curl, CURLOPT_CLOSESOCKETDATA, &load);
        // Sign-ins spread over the arrival (by default the first second, or
        // the interval), reports then each on its own beat.
        double spread = arrival_ms > 0 ? arrival_ms : std::max(1000.0, interval_ms);
        c.beat = start + std::chrono::microseconds(long(spread * 1000 * i / clients));
        schedule(&load, &c, c.beat);
    }
    auto last_slow = Clock::now();
    while (true) {
        auto now = Clock::now();
        while (!load.due.empty() && load.due.top().first <= now) {
            unsigned i = load.due.top().second;
            load.due.pop();
            if (now < load.end) send_next(&load, &load.clients[i]);
        }
        if (!idle.empty() && now - last_slow > std::chrono::seconds(2)) {
            for (int fd : idle) send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            last_slow = now;
        }
        // Waits are rounded up to whole milliseconds: rounded down, a report
        // due in 0.9 ms would spin through epoll_wait until then and take a
        // core from the service.
        auto until = [&](Clock::time_point t) {
            return std::chrono::ceil<std::chrono::milliseconds>(t - now).count();
        };
        long wait = 50;
        if (!load.timers.empty()) wait = std::min<long>(wait, until(std::get<0>(load.timers.top())));
        if (now >= load.end && load.due.empty() && load.in_flight == 0) break;
        if (!load.due.empty()) wait = std::min<long>(wait, until(load.due.top().first));
        epoll_event events[256];
        int n = epoll_wait(load.epoll_fd, events, 256, int(std::max(0L, wait)));
        std::vector<Group *> touched;
        for (int e = 0; e < n; e++) {
            int fd = events[e].data.fd;
            Group *g = size_t(fd) < load.owner.size() ? load.owner[size_t(fd)] : nullptr;
            if (!g) continue;
            int mask = (events[e].events & EPOLLIN ? int(CURL_CSELECT_IN) : 0) |
                       (events[e].events & EPOLLOUT ? int(CURL_CSELECT_OUT) : 0) |
                       (events[e].events & (EPOLLERR | EPOLLHUP) ? int(CURL_CSELECT_ERR) : 0);
            curl_multi_socket_action(g->multi, fd, mask, &g->running);
            touched.push_back(g);
        }
        // libcurl's timers, also while sockets are busy (new transfers start on them).
        now = Clock::now();
        while (!load.timers.empty() && std::get<0>(load.timers.top()) <= now) {
            auto [at, setting, g] = load.timers.top();
            load.timers.pop();
            if (setting != g->timer) continue;  // set again since
            curl_multi_socket_action(g->multi, CURL_SOCKET_TIMEOUT, 0, &g->running);
            touched.push_back(g);
        }
        for (Group *g : touched) {
            int left;
            while (CURLMsg *m = curl_multi_info_read(g->multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                Client *c = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &c);
                finished(&load, c, m->data.result);
            }
        }
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("clients %u (%u per address), %.1f s, interval %.0f ms: %zu reports answered rightly (%.0f reports/s),"
                " %u wrong, %u without answer; most connections open %u\n",
                clients, per_address, elapsed, interval_ms, load.answered, double(load.answered) / elapsed, load.wrong,
                load.unanswered, load.most_open);
    if (load.wrong) std::fprintf(stderr, "scored-load: first wrong: %s\n", load.first_wrong.c_str());
    print_latencies(load, "latency ms: ", 0);
    // Once every client is connected and signed in: the reports sent from
    // then on, without the arrival.
    if (load.all_in >= 0) {
        char label[96];
        std::snprintf(label, sizeof label, "connected latency ms (sent after the last sign-in, at %.1f s): ",
                      load.all_in);
        print_latencies(load, label, load.all_in);
    }
    for (unsigned i = 0; per_second && i < unsigned(seconds) + 1; i++) {
        char label[32];
        std::snprintf(label, sizeof label, "second %u: ", i);
        print_latencies(load, label, i, i + 1);
    }
    int rc = load.wrong ? 1 : 0;
    if (verify) {
        unsigned missing = missing_reports(verify, load.clients);
        std::printf("database: %u clients' last answered reports checked, %u missing\n", clients, missing);
        if (missing) rc = 1;
    }
    for (Client &c : load.clients) curl_easy_cleanup(c.curl);
    for (Group &g : load.groups) curl_multi_cleanup(g.multi);
    curl_slist_free_all(headers);
    for (int fd : idle) close(fd);
    for (int fd : quiet) close(fd);
    curl_global_cleanup();
    return rc;
}
