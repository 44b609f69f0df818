// A serial device through a pseudo-terminal whose far end this test plays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kHangGuardMs = 20000;

class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        device_ = ttyname(slave_);
    }
    void TearDown() override {
        if (far_end_.joinable()) far_end_.join();
        close(master_);
        close(slave_);
    }
    // The far end reads one line per reply and sends the reply; it keeps what it read.
    void answer(std::vector<std::string> replies) {
        far_end_ = std::thread([this, replies] {
            for (const std::string& reply : replies) {
                std::string line;
                char byte = 0;
                while (byte != '\n') {
                    pollfd wait{master_, POLLIN, 0};
                    if (poll(&wait, 1, kHangGuardMs) != 1 || read(master_, &byte, 1) != 1) return;
                    line += byte;
                }
                received_.push_back(line);
                ssize_t put = write(master_, reply.data(), reply.size());
                (void)put;
            }
        });
    }
    std::string error_of(const std::string& device, ClientOptions options) {
        try {
            Client client = Client::open_port(device, options);
            client.call("/x/read");
        } catch (const ClientError& error) {
            return error.what();
        }
        return "no error";
    }

    int master_ = -1, slave_ = -1;
    std::string device_;
    std::thread far_end_;
    std::vector<std::string> received_;
};

TEST_F(Pty, LinesGoOutRawAndAnswersComeBack) {
    answer({"Serial Base\n", "led\n"});
    {
        Client client = Client::open_port(device_);
        EXPECT_EQ(client.call("/DigitalOut/new LED1 led"), "led");
    }
    far_end_.join();
    // No echo, and no carriage return added in front of the line feed.
    EXPECT_THAT(received_, ElementsAre("\n", "/DigitalOut/new LED1 led\n"));
}

TEST_F(Pty, AFarEndThatNeverAnswersIsNamedWithTheTimeout) {
    EXPECT_EQ(error_of(device_, {std::chrono::duration<double>(0.2)}), "no answer from " + device_ + " within 0.2 s");
}

TEST_F(Pty, NoiseIsReportedAsABaudRateMismatch) {
    answer({"\xfe\x86\x1e\xf8\n"});
    EXPECT_THAT(error_of(device_, {}), HasSubstr("the answer from " + device_ + " is not text: most likely a baud-rate mismatch"));
}

TEST(SerialPort, PortsThatCannotBeOpenedAreNamedWithTheReason) {
    char plain[] = "/tmp/kv-plainXXXXXX";
    int fd = mkstemp(plain);
    ASSERT_GE(fd, 0);
    close(fd);
    struct Case {
        std::string device;
        int baud;
        std::string message;
    } cases[] = {
        {"/nonexistent/ttyACM0", 115200, "cannot open /nonexistent/ttyACM0: No such file or directory"},
        {plain, 115200, std::string("cannot open ") + plain + ": not a terminal"},
        {"/dev/tty", 12345, "unsupported baud rate 12345"},
    };
    for (const Case& c : cases) {
        try {
            Client::open_port(c.device, {std::chrono::duration<double>(0.2), c.baud});
            ADD_FAILURE() << c.device << ": no error";
        } catch (const ClientError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    unlink(plain);
}

}  // namespace
}  // namespace kestrevane
