// The stack's guard on the real image: a build whose stack is too small for /Serial/new (1.5 KiB
// above the guard; the command reaches 1760 bytes) must end that command in the fatal stop, as
// the chip's MPU would, instead of writing on below the stack.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "tools/client/ImageClasses.h"
#include "tools/emu/Emulator.h"
#include "tools/image/firmware_file.h"

namespace kestrevane::testing {
namespace {

// Only against a hang: a loaded machine is slow, never this slow.
constexpr auto kHangGuard = std::chrono::seconds(60);

class EmulatedImage {
public:
    explicit EmulatedImage(const std::vector<uint8_t>& image) : emulator_(board_) {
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
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (board_.probe("uart 0 baud").rfind("115", 0) != 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        board_.console_input(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        return true;
    }
    // Waits until the console has sent `text`, or the board has halted.
    std::string output_until(const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kHangGuard, [&] { return halted_ || output_.find(text) != std::string::npos; });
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

const std::string kListing = image_class_listing() + "\n";

TEST(StackGuardTest, ACallDeeperThanTheStackEndsInTheFatalStop) {
    const std::string path = KV_SMALL_STACK_IMAGE;
    if (path.empty()) GTEST_SKIP() << "this tree builds no firmware image";
    std::vector<uint8_t> image;
    ASSERT_EQ(image::read_image(path, image), "") << path;
    EmulatedImage board(image);
    ASSERT_EQ(board.loaded(), "");
    ASSERT_TRUE(board.type("\n"));
    EXPECT_EQ(board.output_until(kListing), kListing) << "start-up and a listing fit in the stack";
    ASSERT_TRUE(board.type("/Serial/new p13 p14 s\n"));
    ASSERT_TRUE(board.halted());
    EXPECT_EQ(board.board().probe("state"), "halted 1") << "the fatal stop's status";
    EXPECT_EQ(board.output_until("never"), kListing) << "no answer, no message: the stack is spent";
    const std::string stack = board.board().probe("stack");
    EXPECT_LE(std::stoul(stack), 2048u - 512u) << stack << ": the guard itself must hold its paint";
}

}  // namespace
}  // namespace kestrevane::testing
