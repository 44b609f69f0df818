#ifndef KESTREVANE_TOOLS_FRONT_CONSOLE_END_H
#define KESTREVANE_TOOLS_FRONT_CONSOLE_END_H

// The host's end of the board's console (UART0): standard input and output, or a
// pseudo-terminal that serial tools open as they would a real board's port.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/Board.h"

namespace front {

class ConsoleEnd {
public:
    static std::unique_ptr<ConsoleEnd> open_stdio();
    // A fresh pseudo-terminal in raw mode; null with `error` set when none can be had.
    static std::unique_ptr<ConsoleEnd> open_pty(std::string& error);
    ~ConsoleEnd();
    ConsoleEnd(const ConsoleEnd&) = delete;
    ConsoleEnd& operator=(const ConsoleEnd&) = delete;

    // The device serial tools open; empty for standard input and output.
    const std::string& device() const { return device_; }

    // Bytes the board sent, passed on at once in one write: answers are read while the
    // board runs.
    void write(const uint8_t* bytes, std::size_t count);

    // Ends with a line feed what the board left without one (a fatal stop's message), so the
    // shell's prompt does not run into it; only on a terminal, never in the bytes a program
    // reads from a pipe or a pseudo-terminal.
    void end_line_on_terminal();

    // Waits, up to `limit`, until a serial tool has read what the board sent on the
    // pseudo-terminal: the device goes away with the process, and with it what is unread.
    void drain(std::chrono::milliseconds limit);

    // Feeds what arrives to the board's console on a thread of its own; at the end of the
    // input the board is told so. A pseudo-terminal's input never ends: its slave stays open
    // here, so a serial tool may come and go as on a real board.
    void start_feed(sim::Board& board);

private:
    ConsoleEnd(int input_fd, int output_fd, int kept_fd, std::string device);

    int input_fd_;
    int output_fd_;
    int kept_fd_;  // the pty's slave, held open; -1 for standard input and output
    std::string device_;
    std::atomic<bool> line_open_{false};  // the last byte sent was not a line feed
};

}  // namespace front

#endif
