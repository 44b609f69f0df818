#ifndef KESTREVANE_TESTS_UNIT_TOOLS_EMU_EMULATED_IMAGE_H
#define KESTREVANE_TESTS_UNIT_TOOLS_EMU_EMULATED_IMAGE_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/Emulator.h"

namespace kestrevane::testing {

// Only against a hang: a loaded machine is slow, never this slow.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Polls the probe until `request` answers with `expected` at its start, or the guard runs out.
inline bool probe_until(sim::Board& board, const std::string& request, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (board.probe(request).rfind(expected, 0) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A firmware image running in the emulator on its own thread, its console's output collected.
class EmulatedImage {
public:
    explicit EmulatedImage(const std::vector<uint8_t>& image, sim::BoardOptions options = {})
        : board_(options), emulator_(board_) {
        board_.on_console_output([this](const uint8_t* bytes, std::size_t count) {
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(reinterpret_cast<const char*>(bytes), count);
            changed_.notify_all();
        });
        board_.on_halt([this](int, const std::string&) {
            std::lock_guard<std::mutex> lock(mutex_);
            halted_ = true;
            changed_.notify_all();
        });
        loaded_ = emulator_.load(image);
        if (loaded_.empty()) cpu_ = std::thread([this] { emulator_.run(); });
    }
    ~EmulatedImage() {
        board_.halt(0, "");
        if (cpu_.joinable()) cpu_.join();
    }

    const std::string& loaded() const { return loaded_; }
    sim::Board& board() { return board_; }

    // Types `line` once the console runs at the rate the firmware sets in main.
    bool type(const std::string& line) {
        if (!probe_until(board_, "uart 0 baud", "115")) return false;
        board_.console_input(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        return true;
    }
    // Waits until the console has sent `text`, or the board has halted.
    std::string output_until(const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kHangGuard, [&] { return halted_ || output_.find(text) != std::string::npos; });
        return output_;
    }
    // What the console has sent so far.
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    bool halted() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kHangGuard, [&] { return halted_; });
    }

private:
    sim::Board board_;
    emu::Emulator emulator_;
    std::string loaded_;
    std::thread cpu_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool halted_ = false;
};

}  // namespace kestrevane::testing

#endif
