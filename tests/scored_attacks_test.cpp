// vell-scored under the attacks a hostile client can make, each a row with
// the figure the service must hold (what it did before, in the comment):
// huge bodies and lines, trickled headers, many kept-alive clients, sign-ins
// at full speed, one player or one address filling the tables, pipelining, a
// stop with slow clients connected. Plus the per-address connection limit,
// the trusted proxy, the moderation commands and the upgrade of databases the
// first release wrote. Everything on loopback, with sources spread over
// 127.0.0.0/8 where the per-address limits would otherwise be what is tested.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scored_harness.h"
#include "scored_words.h"
#include "vell_tnet_codec.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A TCP connection to the service from a loopback source address.
int connect_from(const char *source, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, source, &a.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return close(fd), -1;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return close(fd), -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool send_all(int fd, const std::string &bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// What arrives within timeout_ms, until the peer closes or count answers are whole.
std::string read_answers(int fd, int timeout_ms, unsigned count = 1)
{
    std::string in;
    auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < until) {
        // Whole answers: headers and a body of the length they give.
        unsigned whole = 0;
        size_t at = 0;
        while (true) {
            size_t end = in.find("\r\n\r\n", at);
            if (end == std::string::npos) break;
            size_t cl = in.find("Content-Length: ", at);
            size_t length = cl != std::string::npos && cl < end ? std::strtoul(in.c_str() + cl + 16, nullptr, 10) : 0;
            if (in.size() < end + 4 + length) break;
            at = end + 4 + length;
            whole++;
        }
        if (whole >= count) break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[65536];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, size_t(n));
    }
    return in;
}

// The statuses of the answers in the bytes, in order.
std::vector<int> statuses(const std::string &in)
{
    std::vector<int> out;
    for (size_t at = in.find("HTTP/1.1 "); at != std::string::npos; at = in.find("HTTP/1.1 ", at + 1))
        out.push_back(std::atoi(in.c_str() + at + 9));
    return out;
}

// A request as the game sends it (the scrambled form in the multipart field).
std::string tnet_request(const std::string &form, const std::string &extra_headers = "")
{
    std::string bytes = form;
    tnet_scramble(bytes.data(), long(bytes.size()), TNET_DEFAULT_KEY);
    std::string body = "--vellXYZ\r\nContent-Disposition: form-data; name=\"x-tnet-encoded-00\"\r\n\r\n" + bytes +
                       "\r\n--vellXYZ--\r\n";
    return "POST /tnet/vell.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers +
           "Content-Type: multipart/form-data; boundary=vellXYZ\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The value of a field in the first answer of the bytes.
std::string answer_field(const std::string &in, const char *name)
{
    size_t start = in.find("\r\n\r\n");
    if (start == std::string::npos) return "<none>";
    size_t cl = in.find("Content-Length: ");
    size_t length = cl != std::string::npos ? std::strtoul(in.c_str() + cl + 16, nullptr, 10) : 0;
    std::string body = in.substr(start + 4, length);
    size_t n = tnet_decode_body(body.data(), TNET_DEFAULT_KEY);
    std::string form(body.c_str(), strnlen(body.c_str(), n));
    KeyedTable t;
    keyed_init(&t, KEYED_DEFAULT_BUCKETS);
    tnet_form_parse(form.data(), &t);
    const char *value = tnet_field(&t, name);
    std::string out = value ? value : "<none>";
    tnet_fields_free(&t);
    return out;
}

long resident_kb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Sends up to limit bytes of what make gives, until the service stops reading.
void flood(int fd, const std::string &head, const std::string &chunk, size_t limit)
{
    if (!send_all(fd, head)) return;
    for (size_t sent = 0; sent < limit; sent += chunk.size()) {
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, 2000) <= 0 || (p.revents & (POLLERR | POLLHUP))) return;
        ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) return;
    }
}

class ScoredAttacks : public testing::Test {
protected:
    fs::path dir;
    ScoredProcess service;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("scored-attacks-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        scored_stop(&service, SIGKILL);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void start(const std::vector<std::string> &extra = {}, const std::string &db = "")
    {
        ASSERT_TRUE(scored_start(&service, db.empty() ? (dir / "scores.db").string() : db,
                                 (dir / "log.txt").string(), extra));
    }
    std::string log() const
    {
        std::ifstream in(dir / "log.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // One request on a new connection from source; the answer's bytes.
    std::string ask(const std::string &request, const char *source = "127.0.0.1", int timeout_ms = 5000)
    {
        int fd = connect_from(source, service.port);
        if (fd < 0) return "";
        send_all(fd, request);
        std::string in = read_answers(fd, timeout_ms);
        close(fd);
        return in;
    }
    std::string sign_in(const char *name, const char *source = "127.0.0.1")
    {
        return answer_field(ask(tnet_request(std::string("C=H&pn=") + name + "&pl=Mars"), source), "T");
    }
};

// Rows 1 and 2: bodies and lines of 100 MB. Before: +462 MB and +596 MB
// resident, kept afterwards. Now: refused at once (411, 414), at most 16 MB
// more resident for four at a time (8 MB each sent here).
TEST_F(ScoredAttacks, HugeBodiesAndLinesKeepMemoryFlat)
{
    start();
    const std::string chunk(64 * 1024, 'a');
    struct Case {
        const char *what;
        std::string head;
        int status;
    } cases[] = {
        {"chunked body", "POST /tnet/vell.cgi HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n", 411},
        {"request line without end", "POST /tnet/vell.cgi?", 414},
        {"header line without end", "POST /tnet/vell.cgi HTTP/1.1\r\nX-Long: ", 431},
        {"declared 100 MB", "POST /tnet/vell.cgi HTTP/1.1\r\nHost: x\r\nContent-Length: 104857600\r\n"
                            "Content-Type: multipart/form-data; boundary=x\r\n\r\n", 413},
    };
    long before = resident_kb(service.pid);
    for (const Case &c : cases) {
        std::vector<std::thread> attackers;
        std::vector<std::string> answers(4);
        for (int i = 0; i < 4; i++)
            attackers.emplace_back([&, i] {
                int fd = connect_from("127.0.0.1", service.port);
                flood(fd, c.head, chunk, 8u << 20);
                answers[size_t(i)] = read_answers(fd, 2000);
                close(fd);
            });
        for (auto &t : attackers) t.join();
        for (const std::string &a : answers) {
            std::vector<int> got = statuses(a);
            ASSERT_FALSE(got.empty()) << c.what;
            EXPECT_EQ(got[0], c.status) << c.what;
        }
        EXPECT_LT(resident_kb(service.pid) - before, 16 * 1024) << c.what;
    }
    EXPECT_NE(sign_in("Ann"), "<none>");
}

// Row 3: 64 connections trickling a header line every 2 s. Before: nobody
// else answered while they trickle. Now: another address is answered at
// once (within 1 s here; the load tool measures it), and a request not whole
// within 10 s is cut off.
TEST_F(ScoredAttacks, TricklingHeadersStarveNobody)
{
    start();
    std::vector<int> slow;
    for (int i = 0; i < 64; i++) {
        int fd = connect_from("127.0.0.2", service.port);
        ASSERT_GE(fd, 0);
        send_all(fd, "POST /tnet/vell.cgi HTTP/1.1\r\n");
        slow.push_back(fd);
    }
    for (int round = 0; round < 2; round++) {
        for (int fd : slow) send_all(fd, "X-Slow: 1\r\n");
        auto t = Clock::now();
        EXPECT_NE(sign_in("Bee", "127.0.0.3"), "<none>");
        EXPECT_LT(ms_since(t), 1000.0);
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // Past the 10 s a request has, the trickling connections are closed.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    for (int fd : slow) send_all(fd, "X-Slow: 1\r\n");
    unsigned closed = 0;
    for (int fd : slow) {
        char byte;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) closed++;
        close(fd);
    }
    EXPECT_EQ(closed, 64u);
}

// Row 4: 96 game-like clients on kept-alive connections. Before: a third got
// no answer within 10 s (a connection held one of 64 threads). Now: every
// client's report is answered on its open connection, within 10 s in all.
// Sources: 8 addresses of 12 clients (under the 16 sessions an address may have).
TEST_F(ScoredAttacks, ManyKeptAliveClientsAreAllAnswered)
{
    start();
    std::vector<int> fds;
    std::vector<std::string> tokens;
    for (int i = 0; i < 96; i++) {
        std::string source = "127.0.1." + std::to_string(1 + i % 8);
        int fd = connect_from(source.c_str(), service.port);
        ASSERT_GE(fd, 0);
        send_all(fd, tnet_request("C=H&pn=K" + std::to_string(i) + "&pl=Mars"));
        tokens.push_back(answer_field(read_answers(fd, 5000), "T"));
        ASSERT_EQ(tokens.back().size(), 32u) << i;
        fds.push_back(fd);
    }
    auto t = Clock::now();
    for (size_t i = 0; i < fds.size(); i++)
        send_all(fds[i], tnet_request("C=XR&pcs=60&pcw=cat&Mode=T&T=" + tokens[i]));
    unsigned answered = 0;
    for (int fd : fds) {
        std::vector<int> got = statuses(read_answers(fd, 10000));
        answered += got.size() == 1 && got[0] == 200;
        close(fd);
    }
    EXPECT_EQ(answered, 96u);
    EXPECT_LT(ms_since(t), 10000.0);
}

// Requests that arrive together share the database's transactions (SQLite has
// one writer): each answer still places its own player, and a refused
// report among them (an unknown token) changes nothing for the others.
TEST_F(ScoredAttacks, ReportsAnsweredTogetherEachPlaceTheirOwnPlayer)
{
    start();
    const int players = 48;
    std::vector<int> fds;
    std::vector<std::string> tokens;
    for (int i = 0; i < players; i++) {
        std::string source = "127.0.2." + std::to_string(1 + i % 8);
        int fd = connect_from(source.c_str(), service.port);
        ASSERT_GE(fd, 0);
        send_all(fd, tnet_request("C=H&pn=J" + std::to_string(i) + "&pl=Mars"));
        tokens.push_back(answer_field(read_answers(fd, 5000), "T"));
        ASSERT_EQ(tokens.back().size(), 32u) << i;
        fds.push_back(fd);
    }
    int stranger = connect_from("127.0.2.9", service.port);
    ASSERT_GE(stranger, 0);
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < players; i++)
            send_all(fds[size_t(i)], tnet_request("C=XR&pcs=" + std::to_string(100 + 10 * i + round) +
                                                  "&pcw=cat&Mode=M&T=" + tokens[size_t(i)]));
        send_all(stranger, tnet_request("C=XR&pcs=60&pcw=cat&Mode=T&T=" + std::string(32, 'a')));
        for (int i = 0; i < players; i++) {
            std::string in = read_answers(fds[size_t(i)], 10000);
            ASSERT_EQ(statuses(in), std::vector<int>{200}) << i;
            auto items = [&](const char *name) {
                std::vector<std::string> out;
                std::stringstream list(answer_field(in, name));
                for (std::string item; std::getline(list, item, ',');) out.push_back(item);
                return out;
            };
            std::vector<std::string> names = items("pn"), scores = items("pcs");
            size_t own = std::stoul(answer_field(in, "cpr"));
            size_t rows = std::stoul(names.at(0));
            ASSERT_EQ(names.size(), rows + 1);
            ASSERT_LE(own, rows);
            // Listed: the player's own row with the score just sent; not
            // listed: past the last row. Once every player has reported,
            // the 33 best (the highest scores) are always listed.
            if (own < rows) {
                EXPECT_EQ(names[own + 1], "J" + std::to_string(i));
                EXPECT_EQ(scores[own + 1], std::to_string(100 + 10 * i + round));
            }
            if (round > 0) {
                EXPECT_EQ(rows, 33u);
                EXPECT_EQ(own < rows, i >= players - 33) << i;
            }
            if (round > 0) {
                EXPECT_EQ(answer_field(in, "pbn").substr(0, 3), "33,");
            }
        }
        EXPECT_EQ(statuses(read_answers(stranger, 10000)), std::vector<int>{401});
    }
    for (int fd : fds) close(fd);
    close(stranger);
}

// Row 5: sign-ins at full speed. Before: the write-ahead log reached 553 MB
// in 15 s. Now: it stays under 64 MB (here 4,000 sign-ins, pipelined 100 to a
// connection; the limits per address are raised because one address is the
// whole load here).
TEST_F(ScoredAttacks, SignInsAtFullSpeedKeepTheLogBounded)
{
    start({"--signins-per-minute", "100000", "--max-sessions-per-address", "100000"});
    std::string batch;
    for (int i = 0; i < 100; i++) batch += tnet_request("C=H&pn=W" + std::to_string(i) + "&pl=Mars");
    uintmax_t largest = 0;
    for (int round = 0; round < 40; round++) {
        int fd = connect_from("127.0.0.1", service.port);
        send_all(fd, batch);
        std::vector<int> got = statuses(read_answers(fd, 10000, 100));
        close(fd);
        ASSERT_EQ(got.size(), 100u) << round;
        std::error_code e;
        largest = std::max(largest, fs::file_size(dir / "scores.db-wal", e));
    }
    EXPECT_LT(largest, uintmax_t(64) << 20);
}

// Rows 6 and 7: one player at the score bound with 40 words, one address
// with 33 sign-ins. Before: the player owned all 33 rows of the best table
// (and "xxx" between repeats stored the word again); the address owned the
// whole current table, and 20,000 sessions in the window made every report
// sort them (0.3 to 6.9 ms). Now: one row per player in the best table; 16
// sessions per address (the 17th refused with 429); the current table read
// from an index.
TEST_F(ScoredAttacks, OnePlayerOrAddressCannotOwnTheTables)
{
    start();
    std::string t = sign_in("Max");
    const char *words[] = {"cat", "dog", "quiz", "zebra", "house", "water", "light", "stone"};
    for (int i = 0; i < 40; i++) {
        std::string word = words[i % 8];
        std::string bound = std::to_string(words_score_bound(word.c_str(), word.size()));
        ask(tnet_request("C=XR&pcs=0&pcw=xxx&Mode=T&T=" + t));
        ASSERT_EQ(statuses(ask(tnet_request("C=XR&pcs=" + bound + "&pcw=" + word + "&Mode=T&T=" + t)))[0], 200);
    }
    std::string best = ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=" + t));
    EXPECT_EQ(answer_field(best, "pbn"), "1,Max");

    unsigned refused = 0;
    for (int i = 0; i < 33; i++) {
        std::string in = ask(tnet_request("C=H&pn=S" + std::to_string(i) + "&pl=Mars"), "127.0.2.1");
        refused += statuses(in)[0] == 429;  // too many sessions, then too many sign-ins
    }
    EXPECT_EQ(refused, 33u - 16u);
    scored_stop(&service, SIGTERM);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "scores.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN SELECT id, name, location, word, score FROM sessions"
                                 " WHERE reported >= ? ORDER BY score DESC, reported ASC, id ASC LIMIT 33",
                                 -1, &st, nullptr),
              SQLITE_OK);
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char *>(sqlite3_column_text(st, 3)) + std::string("\n");
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_NE(plan.find("sessions_current"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// Rows 9 and 10 (row 8, a NUL in a value, is a case of the service test's
// bad requests): three pipelined requests, before only the first answered,
// now all three in order; SIGTERM with 8 slow clients connected, before
// still running after 15 s, now exit 0 within 2 s.
TEST_F(ScoredAttacks, PipeliningAndStoppingWithSlowClients)
{
    start();
    std::string t = sign_in("Pip");
    int fd = connect_from("127.0.0.1", service.port);
    send_all(fd, tnet_request("C=XR&pcs=60&pcw=cat&Mode=T&T=" + t) + "GET /tnet/vell.cgi HTTP/1.1\r\nHost: x\r\n\r\n" +
                     tnet_request("C=B&T=" + t));
    EXPECT_EQ(statuses(read_answers(fd, 5000, 3)), (std::vector<int>{200, 405, 200}));
    close(fd);

    std::vector<int> slow;
    for (int i = 0; i < 8; i++) {
        slow.push_back(connect_from("127.0.0.1", service.port));
        send_all(slow.back(), "POST /tnet/vell.cgi HTTP/1.1\r\nHost: x\r\n");
    }
    auto stop_started = Clock::now();
    EXPECT_EQ(scored_stop(&service, SIGTERM), 0);
    EXPECT_LT(ms_since(stop_started), 2000.0);
    for (int s : slow) close(s);
}

// More connections from one address than allowed are refused; others are
// still taken. Behind the trusted proxy, the client is the rightmost
// X-Forwarded-For entry (its sessions and log line), from anyone else the
// header counts for nothing.
TEST_F(ScoredAttacks, ConnectionsPerAddressAndTheTrustedProxy)
{
    start({"--max-connections-per-address", "8", "--trusted-proxy", "127.0.0.5"});
    std::vector<int> held;
    for (int i = 0; i < 12; i++) held.push_back(connect_from("127.0.3.1", service.port));
    unsigned open = 0;
    for (int fd : held) {
        send_all(fd, "GET /tnet/vell.cgi HTTP/1.1\r\nHost: x\r\n\r\n");
        std::vector<int> got = statuses(read_answers(fd, 2000));
        open += got.size() == 1 && got[0] == 405;
    }
    EXPECT_EQ(open, 8u);
    EXPECT_NE(sign_in("Other", "127.0.3.2"), "<none>");
    for (int fd : held) close(fd);

    std::string forwarded = "X-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n";
    EXPECT_EQ(statuses(ask(tnet_request("C=H&pn=Prox&pl=Mars", forwarded), "127.0.0.5"))[0], 200);
    EXPECT_EQ(statuses(ask(tnet_request("C=H&pn=Fake&pl=Mars", forwarded), "127.0.0.6"))[0], 200);
    std::string text = log();
    for (int i = 0; i < 50 && (text.find(" 127.0.0.6 POST") == std::string::npos ||
                               text.find(" 203.0.113.7 POST") == std::string::npos); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = log();
    }
    EXPECT_NE(text.find(" 203.0.113.7 POST /tnet/vell.cgi 200 H "), std::string::npos) << text;
    EXPECT_NE(text.find(" 127.0.0.6 POST /tnet/vell.cgi 200 H "), std::string::npos) << text;
    EXPECT_EQ(text.find("198.51.100.1"), std::string::npos) << text;
}

// The moderation commands against a running service's database.
TEST_F(ScoredAttacks, AdminBansDeletesAndPrunes)
{
    start();
    std::string bad = sign_in("Spam", "127.0.4.1");
    std::string good = sign_in("Ann", "127.0.4.2");
    ask(tnet_request("C=XR&pcs=300&pcw=quiz&Mode=T&T=" + bad));
    ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=T&T=" + good));
    std::string db = (dir / "scores.db").string();
    auto admin = [&](const std::string &args) {
        std::string cmd = std::string(ZEB_TEST_BIN_DIR) + "/vell-scored admin --db '" + db + "' " + args + " > '" +
                          (dir / "admin.txt").string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    auto output = [&] {
        std::ifstream in(dir / "admin.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    ASSERT_EQ(admin("plays --name spam"), 0);
    EXPECT_NE(output().find("\tSpam\tMars\t127.0.4.1\tquiz\t300"), std::string::npos) << output();
    ASSERT_EQ(admin("ban-name SPAM"), 0);
    std::string in = ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=" + good));
    EXPECT_EQ(answer_field(in, "pbn"), "1,Ann");
    EXPECT_EQ(answer_field(in, "pn"), "1,Ann");  // the banned player's session ended
    in = ask(tnet_request("C=H&pn=spam&pl=Mars"), "127.0.4.3");
    EXPECT_EQ(statuses(in)[0], 403);
    EXPECT_EQ(answer_field(in, "tnet_error"), "banned");
    ASSERT_EQ(admin("ban-address 127.0.4.9"), 0);
    EXPECT_EQ(statuses(ask(tnet_request("C=H&pn=Bo&pl=Mars"), "127.0.4.9"))[0], 403);
    ASSERT_EQ(admin("unban name spam"), 0);
    EXPECT_EQ(answer_field(ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=" + good)), "pbn"), "2,Spam,Ann");
    ASSERT_EQ(admin("plays --name Spam"), 0);
    std::string id = output().substr(output().find('\n') + 1);
    id = id.substr(0, id.find('\t'));
    ASSERT_EQ(admin("delete-play " + id), 0);
    EXPECT_EQ(answer_field(ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=" + good)), "pbn"), "1,Ann");
    EXPECT_EQ(admin("delete-play " + id), 1);
    ASSERT_EQ(admin("backup '" + (dir / "copy.db").string() + "'"), 0);
    EXPECT_TRUE(fs::exists(dir / "copy.db"));
    ASSERT_EQ(admin("prune --older-than 0"), 0);
    EXPECT_NE(output().find("pruned 1 plays and 1 sessions"), std::string::npos) << output();
    EXPECT_EQ(admin("sessions"), 0);
    EXPECT_EQ(output(), "id\tcreated\tlast_seen\tname\tlocation\taddress\tword\tscore\n");
}

// A database the first release wrote (tests/fixtures/scored-v0) is upgraded
// in place: its sessions go on, its best table holds one row per player.
TEST_F(ScoredAttacks, FirstReleaseSqliteDatabaseIsUpgraded)
{
    fs::copy_file(ZEB_TEST_SOURCE_DIR "/tests/fixtures/scored-v0/scores.db", dir / "old.db");
    start({"--token-ttl", "315360000"}, (dir / "old.db").string());
    std::string in = ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=ea2171a09d820d32f1d13d033fc84d37"));
    EXPECT_EQ(statuses(in)[0], 200);
    EXPECT_EQ(answer_field(in, "pbn"), "2,Bob,Ann");
    EXPECT_EQ(answer_field(in, "pbs"), "2,300,75");
    scored_stop(&service, SIGTERM);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "old.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT version FROM schema_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Opened again, it is left as it is.
    start({"--token-ttl", "315360000"}, (dir / "old.db").string());
    EXPECT_EQ(statuses(ask(tnet_request("C=XR&pcs=75&pcw=dog&Mode=T&T=762fc043665cd5cddd6d2c5a823df4b5")))[0], 200);
    // Once its sessions signed off, a new one takes none of their ids (the
    // daily table and the games name sessions by id).
    for (const char *t : {"ea2171a09d820d32f1d13d033fc84d37", "762fc043665cd5cddd6d2c5a823df4b5"})
        EXPECT_EQ(statuses(ask(tnet_request(std::string("C=B&T=") + t)))[0], 200);
    EXPECT_FALSE(answer_field(ask(tnet_request("C=H&pn=Cyd&pl=Mars")), "T").empty());
    scored_stop(&service, SIGTERM);
    ASSERT_EQ(sqlite3_open((dir / "old.db").c_str(), &db), SQLITE_OK);
    sqlite3_prepare_v2(db, "SELECT group_concat(id || ' ' || name) FROM sessions", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "3 Cyd");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

class ScoredPostgres : public ScoredAttacks {
protected:
    PGconn *pg = nullptr;
    std::string schema, url;
    void SetUp() override
    {
        ScoredAttacks::SetUp();
        url = scored_test_pg_url();
        pg = PQconnectdb(url.c_str());
        if (PQstatus(pg) != CONNECTION_OK) {
            PQfinish(pg);
            pg = nullptr;
            const char *ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "no PostgreSQL server at " << url;
            GTEST_SKIP() << "no PostgreSQL server at " << url;
        }
        schema = "scored_attack_" + std::to_string(getpid());
        sql("SET client_min_messages = warning");
        sql("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        sql("CREATE SCHEMA " + schema);
    }
    void TearDown() override
    {
        scored_stop(&service, SIGKILL);
        if (pg) {
            sql("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
            PQfinish(pg);
        }
        ScoredAttacks::TearDown();
    }
    std::string sql(const std::string &text)
    {
        PGresult *r = PQexec(pg, text.c_str());
        EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
            << text << ": " << PQresultErrorMessage(r);
        std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return out;
    }
    std::string db_url() const
    {
        return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema +
               "&application_name=" + schema;
    }
};

TEST_F(ScoredPostgres, FirstReleaseDatabaseIsUpgraded)
{
    std::ifstream in(ZEB_TEST_SOURCE_DIR "/tests/fixtures/scored-v0/scores-pg.sql");
    std::stringstream text;
    text << in.rdbuf();
    std::string dump = text.str();
    for (size_t at = dump.find("fixture."); at != std::string::npos; at = dump.find("fixture.", at))
        dump.replace(at, 7, schema), at += schema.size();
    sql(dump);
    start({"--token-ttl", "315360000"}, db_url());
    std::string answer = ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=M&T=db5d55f3e0156397811b818771f7863e"));
    EXPECT_EQ(statuses(answer)[0], 200);
    EXPECT_EQ(answer_field(answer, "pbn"), "2,Bob,Ann");
    EXPECT_EQ(answer_field(answer, "pbs"), "2,300,75");
    EXPECT_EQ(sql("SELECT version FROM " + schema + ".schema_version"), "3");
}

// Row of the PostgreSQL restart: the service's connections are ended by the
// server (as a restart ends them); the next report is answered all the same.
TEST_F(ScoredPostgres, FirstReportAfterLostConnectionsSucceeds)
{
    start({}, db_url());
    std::string t = sign_in("Ann");
    ASSERT_EQ(t.size(), 32u);
    sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + schema + "'");
    for (int i = 0; i < 3; i++) {
        std::string in = ask(tnet_request("C=XR&pcs=60&pcw=cat&Mode=T&T=" + t));
        EXPECT_EQ(statuses(in)[0], 200) << i << " " << answer_field(in, "tnet_error");
    }
}

} // namespace
