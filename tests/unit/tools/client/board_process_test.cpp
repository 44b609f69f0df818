// A board run as a child process; small shell programs stand in for the engines (the probe
// option the process adds lands in the shell's $0 and $1).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>

#include "tools/client/BoardProcess.h"
#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using ::testing::HasSubstr;

// A loaded machine may take its time to answer, so the answer timeout only guards against a hang;
// the shutdown wait stays short, as what it bounds is a board that does not end by itself.
const ClientOptions kPatient{std::chrono::duration<double>(30)};
constexpr auto kShutdownWait = std::chrono::milliseconds(500);
const auto kHangGuard = std::chrono::duration_cast<HostClock::duration>(kPatient.timeout);

std::unique_ptr<BoardProcess> shell_process(const std::string& program) {
    return std::make_unique<BoardProcess>("/bin/sh", std::vector<std::string>{"-c", program}, kShutdownWait);
}

Client shell_board(const std::string& program) { return Client(shell_process(program), kPatient); }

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
         "board stopped: pinmap not found for peripheral (sh stopped (status 1))"},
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
    // Answers the connect and tells its process id, then ignores the end of its input and
    // holds its output open.
    pid_t pid = 0;
    {
        Client client = shell_board("read l; echo; read l; echo $$; exec sleep 1000");
        pid = std::stoi(client.call("pid"));
    }
    // Ended and reaped: the id names no process any more.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(BoardProcess, WhatTheConsoleSentBeforeTheEndIsKept) {
    std::unique_ptr<BoardProcess> board = shell_process("printf 'pinmap mis-match'; exit 3");
    ASSERT_TRUE(board->wait_for_end(HostClock::now() + kHangGuard));
    EXPECT_EQ(board->exit_status(), 3);
    EXPECT_EQ(board->receive(HostClock::now()), "pinmap mis-match");
    EXPECT_EQ(board->receive(HostClock::now()), std::nullopt);
}

TEST(BoardProcess, ABoardThatNeverServesIsNamed) {
    // A board that ends is seen to end however long it takes; one that never opens its probe
    // runs into the deadline however fast it is.
    struct Case {
        const char* what;
        std::string program;
        HostClock::duration wait;
        std::string message;
    } cases[] = {
        {"ends first", "echo 'cannot load image' >&2; exit 4", kHangGuard, "sh stopped (status 4): cannot load image"},
        {"never opens its probe", "exec sleep 1000", kShutdownWait, "sh did not get ready to take commands in time"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<BoardProcess> board = shell_process(c.program);
        try {
            board->wait_until_serving(HostClock::now() + c.wait);
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const ClientError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.what;
        }
    }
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

TEST(BoardProcess, ADeviceThatNeverStopsTalkingCannotHoldACall) {
    // Each floods its console or its standard error: the call must still end, with a clear
    // error where there is no answer to give. Only the one that never answers waits out a
    // (short) timeout; the others end on their own bytes, so a slow machine changes nothing.
    struct Case {
        const char* what;
        std::string program;
        double timeout;
        std::string outcome;
    } cases[] = {
        {"one endless line", "read l; echo Base; read l; yes | tr -d '\\n'", 30,
         "error: the answer from sh is longer than the board's 255 characters: not a Kestrevane board?"},
        {"endless lines", "read l; echo Base; yes", 30, "y"},
        {"endless complaints, no answer", "yes >&2", 0.5, "error: no answer from sh within 0.5 s (the board may still be busy with the line)"},
    };
    for (const Case& c : cases) {
        std::string outcome;
        try {
            Client client(std::make_unique<BoardProcess>("/bin/sh", std::vector<std::string>{"-c", c.program}, kShutdownWait),
                          ClientOptions{std::chrono::duration<double>(c.timeout)});
            outcome = client.call("/led/read");
        } catch (const ClientError& error) {
            outcome = std::string("error: ") + error.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.what;
    }
}

}  // namespace
}  // namespace kestrevane::testing
