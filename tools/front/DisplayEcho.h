#ifndef KESTREVANE_TOOLS_FRONT_DISPLAY_ECHO_H
#define KESTREVANE_TOOLS_FRONT_DISPLAY_ECHO_H

// Shows the board's display on a terminal. The firmware writes the display one character at
// a time; the lines are shown once they have stayed unchanged for a moment, so a person sees
// "Kestrevane mode|wait for command" and not every step on the way to it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace front {

class DisplayEcho {
public:
    // Writes "lcd: LINE1|LINE2" lines to `fd` from a thread of its own. That thread runs for
    // the process's life, so an echo is made once and never destroyed.
    explicit DisplayEcho(int fd);
    DisplayEcho(const DisplayEcho&) = delete;
    DisplayEcho& operator=(const DisplayEcho&) = delete;

    void show(const std::string& line1, const std::string& line2);
    // Shows at once what is still waiting to settle (the board is about to end).
    void flush();

private:
    void run();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    uint64_t version_ = 0;
    uint64_t shown_ = 0;
};

}  // namespace front

#endif
