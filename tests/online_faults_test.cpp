// The game against a score service that fails: nobody listening, a service
// that takes the connection and never answers, one that answers garbage.
// Whatever it does, no pass of the game takes 20 ms or more, the sign-in ends
// with the failure dialog, and quitting with a request still out waits no
// longer than the bounded wait at shutdown (five rounds of at most 16 pumps
// of 20 ms and a one-second pause: about 6.6 s).
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scored_harness.h"

namespace fs = std::filesystem;

namespace {

enum Fault { NOBODY, SILENT, GARBAGE };

// A listener on a loopback port the system picks; NOBODY closes it again so
// that the port refuses connections.
class FakeService {
public:
    explicit FakeService(Fault fault) : fault_(fault)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        if (fault == NOBODY) {
            close(fd_);
            fd_ = -1;
            return;
        }
        listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeService()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) close(c);
        if (fd_ >= 0) close(fd_);
    }
    int port = 0;

private:
    void serve()
    {
        while (!stop_) {
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            if (fault_ == SILENT) {
                held_.push_back(c);  // read nothing, answer nothing, keep it open
                continue;
            }
            char buf[4096];
            pollfd q = {c, POLLIN, 0};
            while (poll(&q, 1, 100) > 0 && read(c, buf, sizeof buf) > 0) {
            }
            static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/x-tnet-encoded-00\r\n"
                                         "Content-Length: 14\r\nConnection: close\r\n\r\n@@not*base64@@";
            ssize_t ignored = write(c, answer, sizeof answer - 1);
            (void)ignored;
            close(c);
        }
    }
    Fault fault_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;
};

struct FaultCase {
    const char *what;
    Fault fault;
};

class OnlineFaults : public testing::TestWithParam<FaultCase> {
protected:
    fs::path dir;
    void SetUp() override
    {
        if (access(ZEB_TEST_BIN_DIR "/vell-play", X_OK) != 0) GTEST_SKIP() << "no vell-play in this build";
        dir = fs::temp_directory_path() / ("online-faults-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // vell-play against the case's fake service: the sign-in up to the
    // connecting dialog, three seconds of play, then the rest of the script.
    // A status of -1 when the service could not listen.
    PlayRun sign_in_then(const char *rest)
    {
        FakeService service(GetParam().fault);
        if (service.port <= 0) return {};
        std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/tnet/vell.cgi";
        return vell_play_run(
            std::string("new\nsettle\nclick 530 470\nkey return\nkey return\ntiming\nwait 3000\ntiming\n") + rest, url,
            dir.string());
    }
};

double longest_pass(const PlayRun &run, unsigned which)
{
    unsigned seen = 0;
    for (const PlayLine &l : run.lines)
        if (l.text.rfind("longest_pass_ms ", 0) == 0 && seen++ == which) return std::stod(l.text.substr(16));
    return -1;
}

TEST_P(OnlineFaults, PlayGoesOnAndTheSignInFails)
{
    PlayRun run = sign_in_then("netwait\nonline\ntiming\nclose\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.line("full signed-out"), "full signed-out dialog TNet_Fail_Dlg");
    for (unsigned i = 1; i <= 2; i++) {
        EXPECT_GE(longest_pass(run, i), 0.0);
        EXPECT_LT(longest_pass(run, i), 20.0) << "timing " << i;
    }
}

TEST_P(OnlineFaults, QuittingWithARequestOutIsBounded)
{
    PlayRun run = sign_in_then("close\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_GE(longest_pass(run, 1), 0.0);
    EXPECT_LT(longest_pass(run, 1), 20.0);
    double asked = run.lines.back().at_ms;  // the last timing line, just before the close
    for (const PlayLine &l : run.lines)
        if (l.text.rfind("longest_pass_ms ", 0) == 0) asked = l.at_ms;
    EXPECT_LT(run.end_ms - asked, 8000.0);
}

INSTANTIATE_TEST_SUITE_P(Services, OnlineFaults,
                         testing::Values(FaultCase{"nobody", NOBODY}, FaultCase{"silent", SILENT},
                                         FaultCase{"garbage", GARBAGE}),
                         [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.what); });

}  // namespace
