#include "tools/front/DisplayEcho.h"

#include <chrono>
#include <thread>

#include "tools/front/write_all.h"

namespace front {
namespace {

// Long enough to cover the banner written character by character, short enough to feel instant.
constexpr std::chrono::milliseconds kSettleTime{60};

// The display shows all 16 cells of a line; the blank ones would only push the '|' away.
std::string without_trailing_blanks(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace

DisplayEcho::DisplayEcho(int fd) : fd_(fd) {
    std::thread([this] { run(); }).detach();
}

void DisplayEcho::show(const std::string& line1, const std::string& line2) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = "lcd: " + without_trailing_blanks(line1) + "|" + without_trailing_blanks(line2) + "\n";
        ++version_;
    }
    changed_.notify_one();
}

void DisplayEcho::flush() {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shown_ == version_) {
            return;
        }
        shown_ = version_;
        text = text_;
    }
    write_all(fd_, text);
}

void DisplayEcho::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return version_ != shown_; });
        // Wait until a whole settle time passes without a further change.
        uint64_t seen = version_;
        while (changed_.wait_for(lock, kSettleTime, [&] { return version_ != seen; })) {
            seen = version_;
        }
        if (shown_ == version_) {
            continue;  // flushed meanwhile
        }
        shown_ = version_;
        const std::string text = text_;
        lock.unlock();
        write_all(fd_, text);
        lock.lock();
    }
}

}  // namespace front
