// scored_http: the service's HTTP side on libmicrohttpd: a few event threads
// (epoll) hold every connection, so an idle kept-alive connection costs no
// thread; requests are bounded (a POST needs a Content-Length of at most
// 64 KiB, request line and headers at most 8 KiB each, and each whole request
// must arrive within its time from the connection's start or the previous
// answer); the multipart field is read by the library's form reader. The
// handler runs on the event thread of its connection, once the whole body is
// in. One log line per request, written after its answer went out.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr size_t HTTP_BODY_MAX = 64 * 1024;
constexpr size_t HTTP_LINE_MAX = 8 * 1024;
constexpr size_t HTTP_HEADERS_MAX = 8 * 1024;

struct HttpSettings {
    std::string host;  // numeric IPv4 or IPv6 address
    int port;          // 0: the system chooses
    const char *path;  // the one path served; others get 404
    const char *field; // the multipart field handed to the handler
    const char *content_type;  // of every answer
    unsigned threads;  // event threads
    unsigned max_connections_per_address;
    std::string trusted_proxy;  // empty: none
    int request_seconds;        // a whole request's time
};

struct HttpRequest {
    std::string address;  // the client's (behind the trusted proxy: from X-Forwarded-For)
    bool has_field = false;
    std::string field;    // the contents of the field
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    // For the log line: the command's letters and a note (a refusal's reason).
    std::string command, note;
    // A page's answer: its content type (none: the service's), its headers,
    // and its route for the log line (never the peer's text).
    const char *content_type = nullptr;
    const std::vector<std::pair<const char *, const char *>> *headers = nullptr;
    const char *route = nullptr;
};

struct HttpHandlers {
    void *context;
    // A whole request to the path: fills the answer.
    void (*request)(void *context, const HttpRequest &req, HttpAnswer *answer);
    // A GET of another path: fills the answer and returns true when the path
    // is a page (none: only the service's path is served).
    bool (*page)(void *context, const char *path, HttpAnswer *answer);
    // The body of a refusal the HTTP side makes itself (in the service's form).
    std::string (*refusal)(void *context, const char *reason);
};

struct HttpServer;

// Listens and serves; none with the reason in error. bound_port names the
// port listened on.
HttpServer *http_start(const HttpSettings &settings, const HttpHandlers &handlers, int *bound_port,
                       std::string *error);
// Stops accepting, lets the requests being answered finish (at most
// grace_ms), closes every other connection and frees the server.
void http_stop(HttpServer *server, int grace_ms);
// Raises this process's open-file limit to the most the system allows;
// returns the limit now in force.
unsigned long http_raise_file_limit(void);
