// The session fuzzer's end of a gdb connection, against a plain socket standing in for the
// server.

#include "fuzz/gdb_client/GdbClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace kestrevane::testing {
namespace {

using fuzzing::GdbClient;

constexpr std::chrono::milliseconds kGuard{30000};  // a hang guard, not a timing

// A listening socket on loopback and the one connection it takes.
class FakeServer {
public:
    FakeServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~FakeServer() {
        if (connection_ >= 0) close(connection_);
        close(listener_);
    }

    uint16_t port() const { return port_; }
    void take() { connection_ = accept(listener_, nullptr, nullptr); }
    void send_bytes(const std::string& bytes) { (void)!write(connection_, bytes.data(), bytes.size()); }
    void hang_up() {
        close(connection_);
        connection_ = -1;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
};

// SIGALRM handled without SA_RESTART, as libFuzzer's timer handles it, while the test runs.
class AlarmHandled {
public:
    AlarmHandled() {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigaction(SIGALRM, &action, &previous_);
    }
    ~AlarmHandled() { sigaction(SIGALRM, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// True while thread `tid` of this process sleeps in a system call.
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end_of_name = line.rfind(')');
    return end_of_name != std::string::npos && line.compare(end_of_name + 1, 3, " S ") == 0;
}

TEST(GdbClientTest, SignalsWhileItWaitsAreNoHang) {
    FakeServer server;
    GdbClient client(server.port(), kGuard);
    server.take();
    const AlarmHandled alarm;
    const pthread_t waiter = pthread_self();
    const auto waiter_tid = static_cast<pid_t>(syscall(SYS_gettid));
    std::atomic<bool> answered{false};
    std::thread ringer([&] {
        // Each alarm lands while the client waits for the answer, then the answer comes.
        for (int ring = 0; ring < 20 && !answered; ++ring) {
            while (!sleeping(waiter_tid) && !answered) std::this_thread::yield();
            pthread_kill(waiter, SIGALRM);
        }
        server.send_bytes("+$S05#b8");
    });
    std::string reply;
    try {
        reply = client.packet();
    } catch (const GdbClient::NoAnswer& error) {
        reply = error.what();
    }
    answered = true;
    ringer.join();
    EXPECT_EQ(reply, "S05");
}

TEST(GdbClientTest, SilenceAndAHangUpAreNoAnswer) {
    const struct {
        const char* name;
        bool hangs_up;
        const char* what;
    } cases[] = {
        {"silence", false, "no answer within the hang guard"},
        {"hang-up", true, "the server closed the connection mid-session"},
    };
    for (const auto& c : cases) {
        FakeServer server;
        GdbClient client(server.port(), std::chrono::milliseconds(200));
        server.take();
        server.send_bytes("+$O");  // an acknowledgement and half a packet
        if (c.hangs_up) server.hang_up();
        try {
            client.packet();
            ADD_FAILURE() << c.name << ": a packet";
        } catch (const GdbClient::NoAnswer& error) {
            EXPECT_STREQ(error.what(), c.what) << c.name;
        }
    }
}

TEST(GdbClientTest, AcknowledgementsAreSkippedAndPacketsComeInOrder) {
    FakeServer server;
    GdbClient client(server.port(), kGuard);
    server.take();
    server.send_bytes("+$OK#9a+$S05#b8");
    EXPECT_EQ(client.packet(), "OK");
    EXPECT_EQ(client.packet(), "S05");
}

}  // namespace
}  // namespace kestrevane::testing
