// A board run as a child process; small shell programs stand in for the engines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/client/BoardProcess.h"
#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using ::testing::HasSubstr;

// A loaded machine may take its time to answer, so the answer timeout only guards against a hang;
// the shutdown wait stays short, as what it bounds is a board that does not end by itself.
const ClientOptions kPatient{std::chrono::duration<double>(30)};
constexpr auto kShutdownWait = std::chrono::milliseconds(500);

Client shell_board(const std::string& program) {
    return Client(std::make_unique<BoardProcess>("/bin/sh", std::vector<std::string>{"-c", program}, kShutdownWait),
                  kPatient);
}

std::string error_of(const std::string& program) {
    try {
        Client client = shell_board(program);
        client.call("/AnalogIn/new p5");
    } catch (const ClientError& error) {
        return error.what();
    }
    return "no error";
}

TEST(BoardProcess, TheConsoleIsTheChildsStandardInputAndOutput) {
    Client client = shell_board("while IFS= read -r line; do echo \"got $line\"; echo noise >&2; done");
    EXPECT_EQ(client.call("/led/write 1"), "got /led/write 1");
    EXPECT_EQ(client.call("/led/read"), "got /led/read");
    EXPECT_EQ(client.port_name(), "sh");
}

TEST(BoardProcess, ABoardThatEndsSaysWhy) {
    struct Case {
        const char* what;
        std::string program;
        std::string message;
    } cases[] = {
        {"fatal stop: its message is the last thing on the console",
         "read l; echo Base; read l; printf 'pinmap not found for peripheral'; exit 1",
         "sh stopped (status 1): pinmap not found for peripheral"},
        {"engine that gives up: its last complaint",
         "echo 'display: Kestrevane mode' >&2; echo 'cannot load image nosuch.elf' >&2; exit 2",
         "sh stopped (status 2): cannot load image nosuch.elf"},
        {"killed", "kill -9 $$", "sh stopped (killed by Killed)"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.program), c.message) << c.what;
}

TEST(BoardProcess, AnEngineThatCannotStartIsNamed) {
    try {
        Client::start_board("/nonexistent/kestrevane-sim");
        ADD_FAILURE() << "no error";
    } catch (const ClientError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot start /nonexistent/kestrevane-sim: No such file or directory");
    }
}

TEST(BoardProcess, ABoardThatOutlivesItsConsoleIsEndedOnClose) {
    // Answers the connect, then ignores the end of its input and holds its output open.
    { Client client = shell_board("read l; echo; exec sleep 1000"); }
    SUCCEED();
}

TEST(BoardProcess, WritingToABoardThatHasGoneIsAStopNotASignal) {
    // The connect's answer comes after the board has closed its console input.
    Client client = shell_board("read l; exec 0<&-; echo; exec sleep 1000");
    try {
        client.call("/led/read");
        ADD_FAILURE() << "no error";
    } catch (const BoardStopped& stopped) {
        EXPECT_EQ(std::string(stopped.what()), "sh closed its console (killed by Killed)");
    }
}

}  // namespace
}  // namespace kestrevane::testing
