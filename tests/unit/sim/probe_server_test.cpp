#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

TEST_F(ProbeServerTest, OverlongRequestClosesOnlyThatConnection) {
    sim::ProbeServer server(board, path);
    ProbeClient flooding(path), polite(path);
    flooding.send(std::string(10000, 'x'));
    EXPECT_EQ(flooding.line(), "<closed>");
    polite.send("state\n");
    EXPECT_EQ(polite.line(), "running");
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
