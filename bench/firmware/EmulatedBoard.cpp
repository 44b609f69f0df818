#include "bench/firmware/EmulatedBoard.h"

#include <chrono>

#include "tools/client/Console.h"

namespace bench {
namespace {

constexpr auto kStartPoll = std::chrono::milliseconds(10);
constexpr int kStartPolls = 3000;

// main sets the console's rate once the banner is up.
bool console_ready(sim::Board& board) { return kestrevane::at_console_rate(board.probe("uart 0 baud")); }

}  // namespace

EmulatedBoard::EmulatedBoard(const std::vector<uint8_t>& image, std::string& error,
                             emu::Emulator::BlockObserver profile)
    : emulator_(board_) {
    if (profile) {
        emulator_.observe_blocks([this, profile](uint32_t address, uint32_t instructions) {
            if (counting_.load(std::memory_order_relaxed)) {
                profile(address, instructions);
            }
        });
    }
    board_.on_console_output([this](uint8_t byte) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (byte != '\n') {
            output_ += static_cast<char>(byte);
            return;
        }
        counting_ = false;
        marks_.push_back({emulator_.instructions(), emulator_.waiting_instructions()});
        answers_.push_back(output_);
        output_.clear();
        changed_.notify_all();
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

Exchange EmulatedBoard::exchange(const std::string& line) {
    const Mark start{emulator_.instructions(), emulator_.waiting_instructions()};
    const std::string typed = line + "\n";
    counting_ = true;
    board_.console_input(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return halted_ || !answers_.empty(); });
    if (answers_.empty()) {
        return {"", 0, 0, true};
    }
    const Exchange done{answers_.front(), marks_.front().instructions - start.instructions,
                        marks_.front().waiting - start.waiting, false};
    answers_.erase(answers_.begin());
    marks_.erase(marks_.begin());
    return done;
}

}  // namespace bench
