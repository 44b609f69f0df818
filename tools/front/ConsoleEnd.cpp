#include "tools/front/ConsoleEnd.h"

#include "tools/front/write_all.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace front {

ConsoleEnd::ConsoleEnd(int input_fd, int output_fd, int kept_fd, std::string device)
    : input_fd_(input_fd), output_fd_(output_fd), kept_fd_(kept_fd), device_(std::move(device)) {}

ConsoleEnd::~ConsoleEnd() {
    if (kept_fd_ >= 0) {
        close(kept_fd_);
        close(input_fd_);  // the master: input and output share it
    }
}

std::unique_ptr<ConsoleEnd> ConsoleEnd::open_stdio() {
    return std::unique_ptr<ConsoleEnd>(new ConsoleEnd(STDIN_FILENO, STDOUT_FILENO, -1, ""));
}

std::unique_ptr<ConsoleEnd> ConsoleEnd::open_pty(std::string& error) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) {
            close(master);
        }
        return nullptr;
    }
    const char* name = ptsname(master);
    const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        error = std::string("cannot open the pseudo-terminal's device: ") + std::strerror(errno);
        close(master);
        return nullptr;
    }
    // Raw bytes both ways, as a real board's serial port carries them.
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);
    return std::unique_ptr<ConsoleEnd>(new ConsoleEnd(master, master, slave, name));
}

void ConsoleEnd::write(const uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    // A reader that has gone away loses the output; the board runs on as a real one would.
    write_all(output_fd_, bytes, count);
    line_open_ = bytes[count - 1] != '\n';
}

void ConsoleEnd::end_line_on_terminal() {
    if (line_open_ && kept_fd_ < 0 && isatty(output_fd_)) {
        write_all(output_fd_, "\n", 1);
        line_open_ = false;
    }
}

void ConsoleEnd::drain(std::chrono::milliseconds limit) {
    if (kept_fd_ < 0) {
        return;  // a pipe keeps its bytes for the reader after the writer has gone
    }
    // Bytes written a moment ago may still be on their way into the device's input buffer, where
    // a count of unread bytes does not see them yet; a poll of the device first lets them arrive,
    // so "nothing readable" means the reader has taken everything.
    constexpr int kLookMs = 5;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    pollfd unread{kept_fd_, POLLIN, 0};
    while (poll(&unread, 1, 0) == 1 && (unread.revents & POLLIN) != 0 && std::chrono::steady_clock::now() < give_up) {
        poll(nullptr, 0, kLookMs);
    }
}

void ConsoleEnd::start_feed(sim::Board& board) {
    const int fd = input_fd_;
    std::thread([fd, &board] {
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            board.console_input(buffer, static_cast<std::size_t>(count));
        }
        board.console_input_closed();
    }).detach();
}

}  // namespace front
