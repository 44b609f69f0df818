#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/sim/sim_fixture.h"
#include "tools/client/ProbeLink.h"

namespace kestrevane::testing {
namespace {

// Far beyond what any answer needs; a server that never answers fails instead of hanging.
constexpr std::chrono::seconds kAnswerLimit{30};

class ProbeClient {
public:
    explicit ProbeClient(const std::string& path) { connected_ = link_.connect(path); }
    bool connected() const { return connected_; }
    void send(const std::string& text) { ASSERT_TRUE(link_.send(text, HostClock::now() + kAnswerLimit)); }
    // One answer line, "<closed>" when the server hung up, "<no answer>" when none came.
    std::string line() {
        std::optional<std::string> answer = link_.answer(HostClock::now() + kAnswerLimit);
        if (answer) return *answer;
        return link_.closed() ? "<closed>" : "<no answer>";
    }

private:
    ProbeLink link_;
    bool connected_ = false;
};

class ProbeServerTest : public BoardModelTest {
protected:
    std::string path = ::testing::TempDir() + "kv-probe-" + std::to_string(::getpid()) + ".sock";
};

TEST_F(ProbeServerTest, AnswersEachLineOfSeveralClients) {
    sim::ProbeServer server(board, path);
    ProbeClient first(path), second(path);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    first.send("state\ntime\r\n");
    second.send("level p21\n");
    EXPECT_EQ(second.line(), "1");
    EXPECT_EQ(first.line(), "running");
    EXPECT_EQ(first.line(), "0");
    first.send("drive p21 0\nlevel p21\n");
    EXPECT_EQ(first.line(), "ok");
    EXPECT_EQ(first.line(), "0");
}

// `changed COUNT` answers only once the board has changed since COUNT: a watcher asks nothing
// more of an idle board. The connection's later requests wait behind it; others do not.
TEST_F(ProbeServerTest, ChangedWaitsUntilTheBoardChanges) {
    sim::ProbeServer server(board, path);
    ProbeClient watcher(path), other(path);
    watcher.send("changed\n");
    const std::string start = watcher.line();
    ASSERT_TRUE(!start.empty() && start.find_first_not_of("0123456789") == std::string::npos) << start;
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a register written", [&] { w32(SC_BASE + SC_PCONP, r32(SC_BASE + SC_PCONP)); }},
        {"a pin driven through the probe", [&] {
             other.send("drive p5 1\n");
             EXPECT_EQ(other.line(), "ok");
         }},
        {"the board halted", [&] { board.halt(1, "stopped by the test"); }},
    };
    std::string seen = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        watcher.send("changed " + seen + "\nstate\n");
        other.send("level p5\ndac\n");  // the others are served while it waits
        EXPECT_NE(other.line(), "<no answer>");
        EXPECT_EQ(other.line(), "0");
        c.change();
        const std::string count = watcher.line();
        EXPECT_GT(std::stoull(count), std::stoull(seen));
        EXPECT_NE(watcher.line(), "<no answer>") << "the request behind the wait";
        seen = count;
    }
    // Reading changes nothing: a count that has moved on answers at once, and reads leave it.
    watcher.send("changed 0\nchanged\nlevel p5\nstate\nchanged\n");
    EXPECT_EQ(watcher.line(), seen);
    EXPECT_EQ(watcher.line(), seen);
    watcher.line();
    watcher.line();
    EXPECT_EQ(watcher.line(), seen);
}

// A PWM value latched for the next MR0 match takes effect with no access at all: the count must
// move then, or a watcher goes on showing the old pulse. PCLK is 1 MHz after reset, a tick a
// microsecond.
TEST_F(ProbeServerTest, ChangedAnswersWhenALatchedPwmValueTakesEffect) {
    struct Case {
        const char* what;
        bool virtual_clock;
        uint32_t period_ticks;
        std::function<void()> pass_the_period;
    } cases[] = {
        {"virtual clock, a busy wait on a timer", true, 1000, [&] {
             for (int i = 0; i < 1100; ++i) r32(TIMER0_BASE + TIMER_TC);
         }},
        {"real clock, nothing touching the board", false, 200000, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::BoardOptions options;
        options.virtual_clock = c.virtual_clock;
        board.configure(options);
        w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_RESET);  // a plain timer: values apply at once
        w32(PWM1_BASE + pwm_mr_offset(0), c.period_ticks);
        w32(PWM1_BASE + pwm_mr_offset(1), c.period_ticks / 4);
        w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
        w32(PWM1_BASE + pwm_mr_offset(1), c.period_ticks / 2);
        w32(PWM1_BASE + PWM_LER, ler_bit(1));
        const std::string before = probe("changed");
        sim::ProbeServer server(board, path);
        ProbeClient watcher(path);
        watcher.send("changed " + before + "\n");
        c.pass_the_period();
        // The server's own limit on a wait (seconds) is the generous guard: a count that never
        // moves comes back unchanged then.
        EXPECT_GT(std::stoull(watcher.line()), std::stoull(before));
        EXPECT_EQ(probe("pwm"), std::to_string(c.period_ticks) + " " + std::to_string(c.period_ticks / 2) + " 0 0 0 0 0");
    }
}

TEST_F(ProbeServerTest, OverlongRequestClosesOnlyThatConnection) {
    sim::ProbeServer server(board, path);
    ProbeClient flooding(path), polite(path);
    flooding.send(std::string(10000, 'x'));
    EXPECT_EQ(flooding.line(), "<closed>");
    polite.send("state\n");
    EXPECT_EQ(polite.line(), "running");
}

// A plain socket to the probe, for clients that misbehave; a read waits at most the answer
// limit, so a server that never lets go fails the test instead of hanging it.
int raw_connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const timeval limit{static_cast<time_t>(kAnswerLimit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string raw_line(int fd) {
    std::string line;
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
    return line;
}

// Sends requests and never reads the answers: the server must go on answering the others,
// and drops the greedy one once its unread answers pile up.
TEST_F(ProbeServerTest, AClientThatNeverReadsHoldsNoOneUpAndIsDropped) {
    sim::ProbeServer server(board, path);
    const int greedy = raw_connect(path);
    ASSERT_GE(greedy, 0);
    std::string requests;
    while (requests.size() < 64 * 1024) requests += "help\n";  // some 4 MB of answers
    std::size_t sent = 0;
    const auto give_up = HostClock::now() + kAnswerLimit;
    while (sent < requests.size() && HostClock::now() < give_up) {
        ssize_t n = ::send(greedy, requests.data() + sent, requests.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else break;  // dropped already
    }
    // The server has answered so much that the socket holds it all: a server that blocks on
    // a full socket would block now.
    for (int unread = 0; unread < 100 * 1024 && HostClock::now() < give_up;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(::ioctl(greedy, FIONREAD, &unread), 0);
    }
    ProbeClient polite(path);
    polite.send("state\n");
    EXPECT_EQ(polite.line(), "running");
    // The greedy client finds its connection ended after what the server had sent it.
    pollfd hang_up{greedy, POLLRDHUP, 0};
    EXPECT_EQ(::poll(&hang_up, 1, static_cast<int>(kAnswerLimit.count() * 1000)), 1) << "it is dropped";
    char buffer[4096];
    std::size_t received = 0;
    ssize_t n;
    while ((n = ::recv(greedy, buffer, sizeof buffer, 0)) > 0) received += static_cast<std::size_t>(n);
    // Closed with requests it never read: the end may come as a reset.
    EXPECT_TRUE(n == 0 || errno == ECONNRESET) << "the connection ends, not the read's time limit";
    EXPECT_LT(received, requests.size() / 5 * 300) << "it was dropped before all its answers";
    ::close(greedy);
}

// Out of descriptors, accept fails while the connection waits: the server rests instead of
// spinning on it, and takes the connection once descriptors are free again.
TEST_F(ProbeServerTest, AFailedAcceptRestsTheServerInsteadOfSpinning) {
    sim::ProbeServer server(board, path);
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int first_free = ::dup(0);
    ASSERT_GE(first_free, 0);
    ::close(first_free);
    const rlimit lowered{static_cast<rlim_t>(first_free) + 1, limits.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> hoard;  // every descriptor left, but the one the connection takes
    for (int fd; (fd = ::dup(0)) >= 0;) hoard.push_back(fd);
    ASSERT_FALSE(hoard.empty());
    ::close(hoard.back());
    hoard.pop_back();
    const int late = raw_connect(path);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::getrusage(RUSAGE_SELF, &after);
    const auto wall = std::chrono::steady_clock::now() - started;
    for (int fd : hoard) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
    ASSERT_GE(late, 0);
    const auto cpu = std::chrono::seconds(after.ru_utime.tv_sec + after.ru_stime.tv_sec -
                                          before.ru_utime.tv_sec - before.ru_stime.tv_sec) +
                     std::chrono::microseconds(after.ru_utime.tv_usec + after.ru_stime.tv_usec -
                                               before.ru_utime.tv_usec - before.ru_stime.tv_usec);
    // A spinning server burns the whole second; a resting one makes a few accept calls.
    EXPECT_LT(cpu, wall / 4) << "CPU " << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count() << " ms";
    ASSERT_EQ(::send(late, "state\n", 6, MSG_NOSIGNAL), 6);
    EXPECT_EQ(raw_line(late), "running");
    ::close(late);
}

TEST_F(ProbeServerTest, SocketGoesAwayWithTheServerAndAStaleOneIsReplaced) {
    { sim::ProbeServer stale(board, path); }
    struct stat info {};
    EXPECT_NE(::lstat(path.c_str(), &info), 0);
    { sim::ProbeServer first(board, path); }
    sim::ProbeServer again(board, path);
    ProbeClient client(path);
    client.send("state\n");
    EXPECT_EQ(client.line(), "running");
}

TEST_F(ProbeServerTest, OnlyTheUserMayConnectWhateverTheUmask) {
    mode_t previous = ::umask(0);
    sim::ProbeServer server(board, path);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(ProbeClient(path).connected());
}

}  // namespace
}  // namespace kestrevane::testing
