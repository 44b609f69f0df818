// A board's port on another machine as raw TCP (socket://HOST:PORT), through a loopback far end
// this test plays: the same answers, time-outs and errors as a local port.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int kHangGuardMs = 20000;  // only against a test that hangs

// A listener on 127.0.0.1 whose one connection answers each line with the next reply, then
// closes (or, with `hold`, keeps it open and silent).
class TcpFarEnd {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back for the URL. As the socket already listens, a client can connect before the
    // thread gets to accept.
    TcpFarEnd() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        url_ = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~TcpFarEnd() {
        // The thread uses the listener and this object, so it has to end before either goes. It is
        // not joinable if answer() was never called.
        if (far_end_.joinable()) far_end_.join();
        close(listener_);
    }

    const std::string& url() const { return url_; }

    // Call it at most once per object: assigning to a thread that is still joinable ends the
    // program.
    void answer(std::vector<std::string> replies, bool hold) {
        far_end_ = std::thread([this, replies, hold] {
            pollfd wait{listener_, POLLIN, 0};
            if (poll(&wait, 1, kHangGuardMs) != 1) return;
            const int connection = accept(listener_, nullptr, nullptr);
            for (const std::string& reply : replies) {
                char byte = 0;
                // Reads one byte at a time up to the line feed, so that nothing of the next line
                // is used up before its own reply.
                while (byte != '\n') {
                    pollfd readable{connection, POLLIN, 0};
                    if (poll(&readable, 1, kHangGuardMs) != 1 || read(connection, &byte, 1) != 1) break;
                }
                ssize_t put = write(connection, reply.data(), reply.size());
                (void)put;
            }
            if (hold) {
                char byte = 0;
                pollfd readable{connection, POLLIN, 0};
                // Reads on until the client closes its end, which keeps the connection open while
                // the client's timeout runs out.
                while (poll(&readable, 1, kHangGuardMs) == 1 && read(connection, &byte, 1) == 1) {
                }
            }
            close(connection);
        });
    }

private:
    int listener_ = -1;
    std::string url_;
    std::thread far_end_;
};

TEST(TcpPort, LinesGoOutAndAnswersComeBack) {
    TcpFarEnd far_end;
    far_end.answer({"Serial Base\n", "led\n"}, false);
    Client client = Client::open_port(far_end.url());
    EXPECT_EQ(client.port_name(), far_end.url());
    EXPECT_EQ(client.call("/DigitalOut/new LED1 led"), "led");
}

// A null far_end means that nobody serves the URL.
std::string error_of(const std::string& url, TcpFarEnd* far_end, std::vector<std::string> replies, bool hold) {
    if (far_end != nullptr) far_end->answer(std::move(replies), hold);
    try {
        Client client = Client::open_port(url, ClientOptions{std::chrono::duration<double>(0.2)});
        client.call("/AnalogIn/new p5");
    } catch (const ClientError& error) {
        return error.what();
    }
    return "no error";
}

TEST(TcpPort, FailuresAreOneLineAsOnALocalPort) {
    {
        TcpFarEnd silent;
        EXPECT_EQ(error_of(silent.url(), &silent, {"Serial Base\n"}, true),
                  "no answer from " + silent.url() + " within 0.2 s (the board may still be busy with the line)");
    }
    {
        TcpFarEnd stopping;
        // The second reply has no line feed and the close follows it, so the error carries both
        // the board's last words and the reason for the end.
        EXPECT_EQ(error_of(stopping.url(), &stopping, {"Serial Base\n", "pinmap not found"}, false),
                  "board stopped: pinmap not found (" + stopping.url() + " closed the connection)");
    }
    {
        TcpFarEnd gone;
        // Without replies the connection is closed as soon as it is accepted.
        EXPECT_THAT(error_of(gone.url(), &gone, {}, false), HasSubstr(gone.url() + " closed the connection"));
    }
    std::string refused_url;
    {
        // Lives just long enough to get a port number; once its listener is closed, connecting
        // there is refused.
        TcpFarEnd nobody;
        refused_url = nobody.url();
    }
    EXPECT_EQ(error_of(refused_url, nullptr, {}, false), "cannot open " + refused_url + ": Connection refused");
    // In turn: no port, no host, a port that is no number, and an empty port.
    for (const char* url : {"socket://127.0.0.1", "socket://:4000", "socket://host:port", "socket://127.0.0.1:"}) {
        EXPECT_EQ(error_of(url, nullptr, {}, false), std::string("cannot open ") + url + ": not socket://HOST:PORT");
    }
}

}  // namespace
}  // namespace kestrevane::testing
