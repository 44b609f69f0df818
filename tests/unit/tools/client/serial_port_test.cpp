// A serial device through a pseudo-terminal whose far end this test plays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/unit/tools/PtyFarEnd.h"
#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Opens a real terminal device whose other end is played by far_end_, so lines and answers pass
// through the system's terminal layer. Replies are queued before the port is opened, because
// opening already sends the connect line and takes the first of them. error_of() covers both
// opening and calling, so a failure in either comes back as its message.
class Pty : public ::testing::Test {
protected:
    std::string error_of(ClientOptions options) {
        try {
            Client client = Client::open_port(far_end_.device(), options);
            client.call("/x/read");
        } catch (const ClientError& error) {
            return error.what();
        }
        return "no error";
    }

    testing::PtyFarEnd far_end_;
};

TEST_F(Pty, LinesGoOutRawAndAnswersComeBack) {
    far_end_.answer({"Serial Base\n", "led\n"});
    {
        // The client lives in its own block, so its port is closed before the received lines are
        // looked at.
        Client client = Client::open_port(far_end_.device());
        EXPECT_EQ(client.call("/DigitalOut/new LED1 led"), "led");
    }
    // No echo, and no carriage return added in front of the line feed.
    EXPECT_THAT(far_end_.received(), ElementsAre("\n", "/DigitalOut/new LED1 led\n"));
}

TEST_F(Pty, AFarEndThatNeverAnswersIsNamedWithTheTimeout) {
    EXPECT_EQ(error_of({std::chrono::duration<double>(0.2)}), "no answer from " + far_end_.device() + " within 0.2 s (the board may still be busy with the line)");
}

TEST_F(Pty, NoiseIsReportedAsABaudRateMismatch) {
    far_end_.answer({"\xfe\x86\x1e\xf8\n"});
    EXPECT_THAT(error_of({}), HasSubstr("the answer from " + far_end_.device() + " is not text: most likely a baud-rate mismatch"));
}

TEST(SerialPort, PortsThatCannotBeOpenedAreNamedWithTheReason) {
    char plain[] = "/tmp/kv-plainXXXXXX";
    // The file exists and can be opened, so the refusal must come from its not being a terminal.
    // Only its path is needed, hence the descriptor is closed at once.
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
    // The baud rate case expects its own message even where the test has no controlling terminal
    // and /dev/tty cannot be opened.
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
}  // namespace kestrevane::testing
