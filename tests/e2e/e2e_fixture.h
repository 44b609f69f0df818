#ifndef KESTREVANE_TESTS_E2E_E2E_FIXTURE_H
#define KESTREVANE_TESTS_E2E_E2E_FIXTURE_H

// One virtual board in a process of its own, driven as a person or a host tool would: command
// lines typed on its console (standard input), answers read from standard output, and the
// board looked at through the probe port. The process is the client library's BoardProcess;
// this adds the engine choice, the time limit and the test failures.
//
// The engine is the command line in KESTREVANE_ENGINE ("/path/kestrevane-sim", or
// "/path/kestrevane-emu /path/image.elf"); without it, the kestrevane-sim of this build tree.
// It always runs with "--clock virtual".
//
//     TEST_F(EngineTest, Example) {
//         board.send("/DigitalOut/new LED1 led");
//         EXPECT_EQ(board.answer(), "led");
//         EXPECT_EQ(board.probe("function LED1"), "gpio-out");
//     }
//
// Every wait has a generous limit, so a board that hangs fails the test instead of blocking it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/client/BoardProcess.h"

namespace kestrevane::testing {

// What answer() and probe() give when no line came; the test has already been marked failed.
extern const char kNoAnswer[];

class TestBoard {
public:
    // Starts the board with `extra_options` (e.g. {"--no-debugger"}) and waits until it serves
    // commands: the console runs at its rate and the display shows the banner (or, with
    // "--no-display", nothing). False, with a
    // recorded test failure, when it does not get there.
    bool start(const std::vector<std::string>& extra_options = {});

    // Types `line` and a line feed on the console.
    void send(const std::string& line);
    // Types `bytes` exactly as given.
    void send_raw(const std::string& bytes);
    // Ends the console input, as Ctrl-D on a terminal does.
    void close_input();

    // The next line on the console, without its line feed.
    std::string answer();
    // Waits until the console output not yet read holds `text`.
    bool wait_for_output(const std::string& text);
    // Everything on the console not yet read (for output without a line end, such as a fatal
    // message); reading it consumes it.
    std::string unread_output();

    // One probe request, its one-line answer.
    std::string probe(const std::string& request);
    // Asks the probe's `state` until it answers `state`; false, with a recorded test failure,
    // when it has not by the time limit.
    bool wait_for_state(const std::string& state);
    // The probe's "lcd" with each line's trailing blanks dropped (the display shows all 16
    // positions): "Kestrevane mode|wait for command".
    std::string display();

    // Waits for the process to end: its exit status, or 128 + signal. A process that does not
    // end in time is killed and the test fails.
    int exit_status();

    // What the process has written on standard error (its last few kilobytes).
    std::string errors() const;

private:
    // Takes what the console sends next, waiting until `deadline`: null, or why nothing came.
    const char* read_output(HostClock::time_point deadline);

    std::unique_ptr<BoardProcess> process_;
    std::string output_;
};

// A fresh board for every test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(board.start(options())); }
    virtual std::vector<std::string> options() const { return {}; }
    TestBoard board;
};

// A board on its own, with no debugger attached: a fatal stop keeps the process running and
// blinks the LEDs.
class NoDebuggerTest : public EngineTest {
protected:
    std::vector<std::string> options() const override { return {"--no-debugger"}; }
};

}  // namespace kestrevane::testing

#endif
