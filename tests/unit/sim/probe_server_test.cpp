#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class ProbeClient {
public:
    explicit ProbeClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ProbeClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(const std::string& text) { ASSERT_EQ(::write(fd_, text.data(), text.size()), ssize_t(text.size())); }
    // One answer line, or "<closed>" when the server hung up.
    std::string line() {
        std::string out;
        char c;
        while (::read(fd_, &c, 1) == 1) {
            if (c == '\n') return out;
            out += c;
        }
        return "<closed>";
    }

private:
    int fd_;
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

}  // namespace
}  // namespace kestrevane::testing
