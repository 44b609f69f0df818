#ifndef KESTREVANE_TESTS_E2E_BOARD_PROCESS_H
#define KESTREVANE_TESTS_E2E_BOARD_PROCESS_H

// One virtual board in a process of its own, driven as a person or a host tool would: command
// lines typed on its console (standard input), answers read from standard output, and the
// board looked at through the probe port.
//
// The engine is the command line in KESTREVANE_ENGINE ("/path/kestrevane-sim", or
// "/path/kestrevane-emu /path/image.elf"); without it, the kestrevane-sim of this build tree.
// It always runs with "--clock virtual --probe <temporary dir>/probe.sock".
//
//     TEST_F(BoardTest, Example) {
//         board.send("/DigitalOut/new LED1 led");
//         EXPECT_EQ(board.answer(), "led");
//         EXPECT_EQ(board.probe("function LED1"), "gpio-out");
//     }
//
// Every wait has a generous limit, so a board that hangs fails the test instead of blocking it.

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// What answer() gives when no line came; the test has already been marked failed.
extern const char kNoAnswer[];

class BoardProcess {
public:
    BoardProcess() = default;
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Starts the board with `extra_options` (e.g. {"--no-debugger"}) and waits until it serves
    // commands: the probe answers, the display shows the banner and the console runs at
    // 115200 baud. False, with a recorded test failure, when it does not get there.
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
    // What the process has written on standard error so far.
    std::string errors() const;

    // One probe request, its one-line answer.
    std::string probe(const std::string& request);
    // The probe's "lcd" with each line's trailing blanks dropped (the display shows all 16
    // positions): "Kestrevane mode|wait for command".
    std::string display();

    // Waits for the process to end: its exit status, or 128 + signal. A process that does not
    // end in time is killed and the test fails.
    int exit_status();

private:
    bool connect_probe();
    bool wait_until_probe_answers(const std::string& request, bool (*good)(const std::string&));
    // Reads what the console has sent within `wait_ms` (0: only what is there); false at its end.
    bool read_output(int wait_ms);
    bool running();
    void write_all(int fd, const std::string& bytes);

    pid_t pid_ = -1;
    int exit_status_ = -1;
    int input_fd_ = -1;
    int output_fd_ = -1;
    int probe_fd_ = -1;
    bool output_ended_ = false;
    std::string output_;
    std::string probe_buffer_;
    std::string directory_;
};

// A fresh board for every test.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(board.start()); }
    BoardProcess board;
};

}  // namespace e2e

#endif
