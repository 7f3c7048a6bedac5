// The HTTP side on libmicrohttpd's epoll threads.
#include "scored_http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock, which never jumps with the wall clock; only differences of
// these values mean anything, as in Conn::since and the sweeper's deadline.
int64_t now_ms(void)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// One open connection, known from its start to its close.
struct Conn {
    int fd;
    // Set when the connection starts and again when each request completes, so a request's time
    // counts from the connection's start or the previous answer; the event thread writes it and
    // the sweeper reads it without the lock, hence atomic.
    std::atomic<int64_t> since;  // when the request being received began (ms)
    // True from the end of a request's upload until its completion; neither the sweeper nor
    // http_stop cuts a busy connection.
    std::atomic<bool> busy{false};  // a whole request is being answered
    bool cut = false;            // shut down by the server (under the lock)
};

// One request, from its headers to the end of its answer.
struct Req {
    Conn *conn = nullptr;
    Clock::time_point started;
    const char *method = "(other)";
    const char *field_name = "";
    bool ours = false;
    // Set by send_answer; only answered requests get a log line.
    bool answered = false;
    bool body = false;  // the request has a body
    bool page = false;  // a GET for the web side
    MHD_PostProcessor *form = nullptr;
    std::string url;    // a page's path
    HttpRequest in;
    HttpAnswer out;
};

} // namespace

struct HttpServer {
    HttpSettings settings;
    HttpHandlers handlers;
    MHD_Daemon *daemon = nullptr;
    std::mutex lock;
    // Every open connection, guarded by lock: on_connection adds and removes, cut_idle walks it.
    std::set<Conn *> conns;
    bool stopping = false;
    std::condition_variable wake;
    std::thread sweeper;
};

namespace {

void log_write(const char *text, size_t length)
{
    // Loops over partial writes and retries on EINTR; any other failure or a zero-byte write drops
    // the rest of the line.
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

void log_request(HttpServer *s, const Req *r)
{
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - r->started).count();
    char when[32];
    std::time_t t = std::time(nullptr);
    std::tm tm;
    // gmtime_r keeps no shared buffer, so the event threads don't race on it; the time printed is
    // UTC.
    gmtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The path is printed only when it is ours: anything else is the peer's text.
    const char *path = r->ours ? s->settings.path : r->out.route ? r->out.route : "(other)";
    std::string note = r->out.note.empty() ? "" : " (" + r->out.note + ")";
    char line[512];
    // snprintf returns the length it wanted, not what fit: a 600-character line gives n 600, and
    // the write is clamped to the 511 bytes the buffer holds.
    int n = std::snprintf(line, sizeof line, "%s %s %s %s %d %s %.1fms%s\n", when, r->in.address.c_str(), r->method,
                          path, r->out.status, r->out.command.empty() ? "-" : r->out.command.c_str(), ms,
                          note.c_str());
    // One write per line: lines of different threads never mix.
    if (n > 0) log_write(line, std::min(size_t(n), sizeof line - 1));
}

std::string address_text(const sockaddr *a)
{
    // Empty text for a null address or a family other than IPv4 and IPv6.
    char text[INET6_ADDRSTRLEN] = "";
    if (a && a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(a)->sin_addr, text, sizeof text);
    else if (a && a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr, text, sizeof text);
    return text;
}

// The address as inet_ntop writes it, or empty when it is not one.
std::string normal_address(std::string text)
{
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Sized for the larger family; the canonical text, e.g. "2001:DB8:0::1" becoming
    // "2001:db8::1", compares equal to the peer text address_text gives.
    unsigned char bytes[sizeof(in6_addr)];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return inet_ntop(AF_INET6, bytes, out, sizeof out);
    return std::string();
}

std::string client_address(HttpServer *s, MHD_Connection *c)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    std::string peer = address_text(info ? info->client_addr : nullptr);
    // Only a connection from the trusted proxy may name another client; with no proxy set, or any
    // other peer, the socket's address is the answer.
    if (s->settings.trusted_proxy.empty() || peer != s->settings.trusted_proxy) return peer;
    // The proxy appends the address it took the request from: the rightmost entry.
    const char *forwarded = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "X-Forwarded-For");
    if (!forwarded) return peer;
    std::string list = forwarded;
    size_t comma = list.rfind(',');
    std::string client = normal_address(comma == std::string::npos ? list : list.substr(comma + 1));
    return client.empty() ? peer : client;
}

// Adds each header's key and value plus 4 for ": " and the CRLF, an estimate checked against
// HTTP_HEADERS_MAX: "Host: a" counts 9.
MHD_Result count_header(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    *static_cast<size_t *>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
    return MHD_YES;
}

MHD_Result on_field(void *cls, MHD_ValueKind, const char *key, const char *, const char *, const char *,
                    const char *data, uint64_t, size_t size)
{
    auto *r = static_cast<Req *>(cls);
    // Other fields are skipped; the post processor may hand one field over in several pieces,
    // which are appended.
    if (std::strcmp(key, r->field_name) != 0) return MHD_YES;
    r->in.has_field = true;
    // MHD_NO makes MHD_post_process fail, which on_request turns into a 400.
    if (r->in.field.size() + size > HTTP_BODY_MAX) return MHD_NO;
    r->in.field.append(data, size);
    return MHD_YES;
}

MHD_Result send_answer(HttpServer *s, MHD_Connection *c, Req *r)
{
    // Marked before anything can fail, so on_request never answers twice and on_completed logs the
    // request even when queuing fails.
    r->answered = true;
    // MUST_COPY gives the library its own copy, so the Req and its body can be freed before the
    // answer is sent.
    MHD_Response *res = MHD_create_response_from_buffer(r->out.body.size(), r->out.body.data(),
                                                        MHD_RESPMEM_MUST_COPY);
    if (!res) return MHD_NO;
    MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE,
                            r->out.content_type ? r->out.content_type : s->settings.content_type);
    if (r->out.headers)
        for (const auto &h : *r->out.headers) MHD_add_response_header(res, h.first, h.second);
    MHD_Result ok = MHD_queue_response(c, unsigned(r->out.status), res);
    MHD_destroy_response(res);
    return ok;
}

MHD_Result refuse(HttpServer *s, MHD_Connection *c, Req *r, int status, const char *reason)
{
    r->out.status = status;
    r->out.note = reason;
    r->out.body = s->handlers.refusal(s->handlers.context, reason);
    return send_answer(s, c, r);
}

// The library calls this once with the headers (*req_cls null), once per piece of upload with
// *upload_size nonzero, then once more with it zero when the request is in; each piece is marked
// consumed by zeroing *upload_size.
MHD_Result on_request(void *cls, MHD_Connection *c, const char *url, const char *method, const char *,
                      const char *upload, size_t *upload_size, void **req_cls)
{
    auto *s = static_cast<HttpServer *>(cls);
    auto *r = static_cast<Req *>(*req_cls);
    if (!r) {
        r = new Req;
        *req_cls = r;
        r->started = Clock::now();
        r->field_name = s->settings.field;
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        r->conn = info ? static_cast<Conn *>(info->socket_context) : nullptr;
        r->method = std::strcmp(method, "POST") == 0 ? "POST" : std::strcmp(method, "GET") == 0 ? "GET" : "(other)";
        r->ours = std::strcmp(url, s->settings.path) == 0;
        r->in.address = client_address(s, c);
        size_t header_bytes = 0;
        MHD_get_connection_values(c, MHD_HEADER_KIND, count_header, &header_bytes);
        const char *length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        const char *chunked = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
        // A refusal of a request without a body waits for the request's end,
        // so that the connection and the requests behind it go on.
        r->body = chunked || (length && std::strcmp(length, "0") != 0);
        // With a body the refusal is queued at once; without one, status and note are kept and the
        // refusal is sent on the final call by the note branch below.
        auto refused = [&](int status, const char *reason) {
            if (r->body) return refuse(s, c, r, status, reason);
            r->out.status = status;
            r->out.note = reason;
            return MHD_YES;
        };
        // The checks run in this order, so a request failing several gets the first: a GET of the
        // service path gets 405, not 411.
        if (std::strlen(url) > HTTP_LINE_MAX) return refused(414, "request line too long");
        if (header_bytes > HTTP_HEADERS_MAX) return refused(431, "headers too large");
        if (!r->ours && s->handlers.page && !r->body && std::strcmp(r->method, "GET") == 0) {
            // Answered once the request is in (below), by the web side.
            r->page = true;
            r->url = url;
            return MHD_YES;
        }
        if (!r->ours) return refused(404, "not found");
        if (std::strcmp(r->method, "POST") != 0) return refused(405, "use POST");
        if (!length || chunked) return refused(411, "length required");
        // Digits only, at most 12, so strtoull cannot overflow: "65537" passes here and gets 413
        // below, while "" or "+5" get 400.
        if (!*length || std::strlen(length) > 12 || std::strspn(length, "0123456789") != std::strlen(length))
            return refused(400, "malformed request");
        if (std::strtoull(length, nullptr, 10) > HTTP_BODY_MAX) return refused(413, "request too large");
        const char *type = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
        // 19 is the length of "multipart/form-data"; case is ignored, as is anything after it such
        // as the boundary parameter.
        if (!type || strncasecmp(type, "multipart/form-data", 19) != 0) return refused(400, "malformed request");
        r->form = MHD_create_post_processor(c, 1024, on_field, r);
        if (!r->form) return refused(400, "malformed request");
        return MHD_YES;
    }
    // Sends a deferred refusal once the request is in; the reason is copied first because refuse
    // assigns it back to r->out.note, the string it points into.
    if (r->answered || !r->out.note.empty()) {
        *upload_size = 0;
        if (r->answered) return MHD_YES;
        std::string reason = r->out.note;
        return refuse(s, c, r, r->out.status, reason.c_str());
    }
    if (*upload_size) {
        MHD_Result ok = MHD_post_process(r->form, upload, *upload_size);
        *upload_size = 0;
        if (ok != MHD_YES) return refuse(s, c, r, 400, "malformed request");
        return MHD_YES;
    }
    // From here until on_completed the sweeper leaves the connection alone, however long the
    // handler takes.
    if (r->conn) r->conn->busy = true;
    if (r->page) {
        if (!s->handlers.page(s->handlers.context, r->url.c_str(), &r->out)) {
            // Clears what the page handler wrote, so its route, headers or content type don't end
            // up in the 404.
            r->out = HttpAnswer();
            return refuse(s, c, r, 404, "not found");
        }
        return send_answer(s, c, r);
    }
    s->handlers.request(s->handlers.context, r->in, &r->out);
    return send_answer(s, c, r);
}

// The library calls this once a request ends, answered or not: the one place a Req is freed and
// its connection's time restarts.
void on_completed(void *cls, MHD_Connection *, void **req_cls, MHD_RequestTerminationCode)
{
    auto *s = static_cast<HttpServer *>(cls);
    auto *r = static_cast<Req *>(*req_cls);
    if (!r) return;
    if (r->answered) log_request(s, r);
    if (r->form) MHD_destroy_post_processor(r->form);
    if (r->conn) {
        r->conn->since = now_ms();
        r->conn->busy = false;
    }
    delete r;
    *req_cls = nullptr;
}

void on_connection(void *cls, MHD_Connection *c, void **socket_context, MHD_ConnectionNotificationCode code)
{
    auto *s = static_cast<HttpServer *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        // since starts at the connection's start, so a connection that never sends a whole request
        // is cut after request_seconds.
        auto *conn = new Conn{info ? info->connect_fd : -1, now_ms()};
        *socket_context = conn;
        std::lock_guard<std::mutex> hold(s->lock);
        s->conns.insert(conn);
        return;
    }
    // Any other code is the connection's close.
    auto *conn = static_cast<Conn *>(*socket_context);
    if (!conn) return;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        // Removed under the lock before the delete, so cut_idle, which runs under the same lock,
        // never reaches a freed Conn.
        s->conns.erase(conn);
    }
    // Lets http_stop see the set shrink without waiting out its 10 ms.
    s->wake.notify_all();
    delete conn;
    *socket_context = nullptr;
}

// Shuts down (under the lock) every connection not answering a request whose
// request began before the deadline (all of them with a deadline of now).
void cut_idle(HttpServer *s, int64_t deadline_ms)
{
    for (Conn *c : s->conns) {
        // cut keeps a connection from being shut down twice before the library closes it; since
        // after the deadline means its request still has time.
        if (c->cut || c->busy || c->since > deadline_ms || c->fd < 0) continue;
        // shutdown, not close: the descriptor stays the library's to close.
        shutdown(c->fd, SHUT_RDWR);
        c->cut = true;
    }
}

void sweep(HttpServer *s)
{
    std::unique_lock<std::mutex> hold(s->lock);
    // Every 250 ms until stopping is set: with 10 seconds and now 100000, the deadline is 90000
    // and a connection idle since 89000 is cut, at most 250 ms late.
    while (!s->wake.wait_for(hold, std::chrono::milliseconds(250), [s] { return s->stopping; }))
        cut_idle(s, now_ms() - int64_t(s->settings.request_seconds) * 1000);
}

} // namespace

unsigned long http_raise_file_limit(void)
{
    rlimit limit;
    // 1024 is assumed when the limit cannot be read.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back, since setrlimit may fail and leave the old value.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // An unlimited limit counts as 1048576 files.
    return limit.rlim_cur == RLIM_INFINITY ? 1u << 20 : limit.rlim_cur;
}

HttpServer *http_start(const HttpSettings &settings, const HttpHandlers &handlers, int *bound_port,
                       std::string *error)
{
    sockaddr_storage where = {};
    // A colon marks IPv6; the host comes without brackets.
    bool v6 = settings.host.find(':') != std::string::npos;
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&where);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(uint16_t(settings.port));
        if (inet_pton(AF_INET6, settings.host.c_str(), &a->sin6_addr) != 1) return *error = "bad address", nullptr;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&where);
        a->sin_family = AF_INET;
        a->sin_port = htons(uint16_t(settings.port));
        if (inet_pton(AF_INET, settings.host.c_str(), &a->sin_addr) != 1) return *error = "bad address", nullptr;
    }
    unsigned long files = http_raise_file_limit();
    auto *s = new HttpServer;
    s->settings = settings;
    // Canonical so it matches the peer text from address_text.
    s->settings.trusted_proxy = normal_address(settings.trusted_proxy);
    s->handlers = handlers;
    // MHD_quiesce_daemon in http_stop needs MHD_USE_ITC with internal threads.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | (v6 ? MHD_USE_IPv6 : 0);
    // Room for the database's connections, the log and the event threads' own.
    unsigned connections = unsigned(files > 256 ? files - 128 : files / 2);
    s->daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, on_request, s,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&where),
        MHD_OPTION_THREAD_POOL_SIZE, std::max(1u, settings.threads),
        MHD_OPTION_CONNECTION_LIMIT, connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, settings.max_connections_per_address,
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(settings.request_seconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(18 * 1024),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096u,
        MHD_OPTION_NOTIFY_COMPLETED, on_completed, s,
        MHD_OPTION_NOTIFY_CONNECTION, on_connection, s,
        MHD_OPTION_END);
    if (!s->daemon) {
        *error = std::string("cannot listen on ") + settings.host + ":" + std::to_string(settings.port);
        delete s;
        return nullptr;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(s->daemon, MHD_DAEMON_INFO_BIND_PORT);
    *bound_port = info ? info->port : settings.port;
    s->sweeper = std::thread(sweep, s);
    return s;
}

void http_stop(HttpServer *s, int grace_ms)
{
    if (!s) return;
    // No new connections are accepted but open ones are still served; the listening socket
    // returned is closed only after the daemon stops.
    MHD_socket listener = MHD_quiesce_daemon(s->daemon);
    {
        std::unique_lock<std::mutex> hold(s->lock);
        s->stopping = true;
        auto until = Clock::now() + std::chrono::milliseconds(grace_ms);
        // Idle connections go now; one answering a request goes once its
        // answer is out.
        while (!s->conns.empty() && Clock::now() < until) {
            // A deadline of now cuts every connection that is not busy; a busy one goes on a later
            // pass once its answer completes, until grace_ms runs out.
            cut_idle(s, now_ms());
            s->wake.wait_for(hold, std::chrono::milliseconds(10));
        }
    }
    // stopping is already set, so the sweeper's wait ends and join returns.
    s->wake.notify_all();
    s->sweeper.join();
    // Closes whatever connections outlived the grace time.
    MHD_stop_daemon(s->daemon);
    if (listener != MHD_INVALID_SOCKET) close(listener);
    delete s;
}
