#include "bench/firmware/EmulatedBoard.h"

#include <chrono>

#include "chip/uart.h"
#include "tools/client/Console.h"

namespace bench {
namespace {

constexpr auto kStartPoll = std::chrono::milliseconds(10);
constexpr int kStartPolls = 3000;
// The console's receive and transmit register (one address: reads receive, writes send) and
// its line status, which the firmware polls before each byte it reads.
constexpr uint32_t kConsoleData = lpc1768::UART0_BASE + lpc1768::UART_RBR;
constexpr uint32_t kConsoleStatus = lpc1768::UART0_BASE + lpc1768::UART_LSR;

// A line is typed whole: the far end waits for room in the receive FIFO, so that no byte is lost
// and the counts do not depend on the wire's pace.
const sim::BoardOptions kFarEndWaits = [] {
    sim::BoardOptions options;
    options.flow_control = true;
    return options;
}();

// main sets the console's rate once the banner is up.
bool console_ready(sim::Board& board) { return kestrevane::at_console_rate(board.probe("uart 0 baud")); }

}  // namespace

EmulatedBoard::EmulatedBoard(const std::vector<uint8_t>& image, std::string& error, Profile profile)
    : board_(kFarEndWaits), emulator_(board_) {
    emulator_.count_instructions();
    if (profile) {
        emulator_.observe_blocks([this, profile](uint32_t address, uint32_t instructions) {
            if (counting_.load(std::memory_order_relaxed)) {
                profile(address, instructions, !answer_started_);
            }
        });
    }
    emulator_.observe_accesses(
        [this](uint32_t address, uint32_t value, bool write) { console_access(address, value, write); });
    board_.on_console_output([this](const uint8_t* bytes, std::size_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const uint8_t* byte = bytes; byte != bytes + count; ++byte) {
            if (*byte != '\n') {
                output_ += static_cast<char>(*byte);
                continue;
            }
            answers_.push_back(output_);
            output_.clear();
            changed_.notify_all();
        }
    });
    board_.on_halt([this](int, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex_);
        halted_ = true;
        changed_.notify_all();
    });
    error = emulator_.load(image);
    if (!error.empty()) {
        return;
    }
    cpu_ = std::thread([this] { emulator_.run(); });
    for (int poll = 0; poll < kStartPolls && !console_ready(board_); ++poll) {
        std::this_thread::sleep_for(kStartPoll);
    }
    if (!console_ready(board_)) {
        error = "the console did not come up";
    }
}

EmulatedBoard::~EmulatedBoard() {
    if (cpu_.joinable()) {
        if (!board_.halted()) {
            board_.halt(0, "");
        }
        cpu_.join();
    }
}

void EmulatedBoard::console_access(uint32_t address, uint32_t value, bool write) {
    if (!counting_.load(std::memory_order_relaxed)) {
        return;
    }
    if (address == kConsoleData && !write && (value & 0xFF) == '\n') {
        line_feed_read_ = now();
        answer_started_ = false;
    } else if (address == kConsoleData && write) {
        if (!answer_started_) {
            const Mark first = now();
            latency_ = (first.instructions - line_feed_read_.instructions) - (first.waiting - line_feed_read_.waiting);
            answer_started_ = true;
        }
        answer_ended_ = (value & 0xFF) == '\n';
    } else if (address == kConsoleStatus && !write && answer_ended_) {
        // The firmware has come round to reading the next line.
        answer_ended_ = false;
        counting_ = false;
        std::lock_guard<std::mutex> lock(mutex_);
        done_.push_back({now(), latency_});
        changed_.notify_all();
    }
}

Exchange EmulatedBoard::exchange(const std::string& line) {
    const Mark start = now();
    const std::string typed = line + "\n";
    counting_ = true;
    board_.console_input(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
    std::unique_lock<std::mutex> lock(mutex_);
    // The answer reaches the console once the firmware waits for the next line.
    changed_.wait(lock, [&] { return halted_ || (!done_.empty() && !answers_.empty()); });
    if (done_.empty() || answers_.empty()) {
        return {"", 0, 0, 0, true};
    }
    const Done done = done_.front();
    const Exchange exchange{answers_.front(), done.mark.instructions - start.instructions,
                            done.mark.waiting - start.waiting, done.latency, false};
    answers_.erase(answers_.begin());
    done_.erase(done_.begin());
    return exchange;
}

}  // namespace bench
