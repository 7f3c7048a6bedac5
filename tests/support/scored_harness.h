// scored_harness: vell-scored as a test meets it: a service process started
// on a port the system chooses, and requests sent as the game sends them (the
// scrambled form in the multipart field, through libcurl), answers decoded as
// the game decodes them; and the game itself, played by vell-play against a
// service address.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ScoredProcess {
    int pid = -1;
    int port = 0;
    std::string log;  // file holding the service's standard output and error
};

// Starts build/bin/vell-scored with --listen 127.0.0.1:0, the given database,
// the test archive and extra arguments; waits (at most 20 s) for the line
// naming the port. false when it did not come up.
bool scored_start(ScoredProcess *p, const std::string &db, const std::string &log_path,
                  const std::vector<std::string> &extra = {});
// Sends sig and waits for the process; returns its exit status (128 + signal
// when a signal ended it), -1 when it was not running.
int scored_stop(ScoredProcess *p, int sig);

struct TnetAnswer {
    long status = 0;  // 0: no HTTP answer
    std::string content_type;
    std::string form;  // the decoded form text
    std::map<std::string, std::string> fields;

    std::string get(const std::string &name) const;
    // Item i of a list field, or "<none>".
    std::string item(const std::string &name, unsigned i) const;
    int number(const std::string &name) const;
};

// Posts raw bytes as the field "x-tnet-encoded-00" (or another field name).
TnetAnswer tnet_post_bytes(int port, const std::string &bytes, const char *field = "x-tnet-encoded-00",
                           const std::string &path = "/tnet/vell.cgi");
// Scrambles form with key and posts it.
TnetAnswer tnet_post(int port, const std::string &form, const char *key);

// A GET of path: status (0: no answer), headers (names in lower case), body.
struct HttpPage {
    long status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
};
HttpPage http_get(int port, const std::string &path);

// The PostgreSQL server tests use: $VELL_TEST_PGURL, else a local role and
// database made by .ci/run.
std::string scored_test_pg_url(void);

// The game played by build/bin/vell-play (seed 3, this build's archive, the
// application-data folder dir/play-data) with VELL_TNET_URL set to url, or
// unset when url is empty; each line of its standard output comes with the
// time it arrived, in milliseconds from the start.
struct PlayLine {
    double at_ms;
    std::string text;
};
struct PlayRun {
    int status = -1;     // exit status; 128 + signal; -1 when it did not start
    double end_ms = 0;   // when it ended
    std::vector<PlayLine> lines;
    std::string errors;  // its standard error
    // The first line starting with prefix, or "<none>".
    std::string line(const std::string &prefix) const;
};
PlayRun vell_play_run(const std::string &script, const std::string &url, const std::string &dir);
