#ifndef KESTREVANE_BENCH_FIRMWARE_EMULATED_BOARD_H
#define KESTREVANE_BENCH_FIRMWARE_EMULATED_BOARD_H

// The image in the emulator, in this process, so that each command's instructions can be
// counted exactly: the count at the answer's line feed is taken on the CPU's own thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/Emulator.h"

namespace bench {

struct Exchange {
    std::string answer;      // without its line feed
    uint64_t instructions;   // from the line's first byte to the answer's line feed
    uint64_t waiting;        // the part of them spent in busy waits on a peripheral
    bool halted;             // the board halted instead of answering
};

class EmulatedBoard {
public:
    // Runs `image` until the console is up (banner shown, 115200 baud); `error` if it cannot.
    // `profile`, when given, sees each block run within an exchange's count.
    EmulatedBoard(const std::vector<uint8_t>& image, std::string& error,
                  emu::Emulator::BlockObserver profile = nullptr);
    ~EmulatedBoard();

    // Types `line` (with its line feed) and waits for the answer line or the halt.
    Exchange exchange(const std::string& line);
    int halt_status() const { return board_.halt_status(); }

private:
    struct Mark {
        uint64_t instructions;
        uint64_t waiting;
    };

    sim::Board board_;
    emu::Emulator emulator_;
    std::thread cpu_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;                 // bytes since the last complete answer
    std::vector<std::string> answers_;   // complete answers not yet taken
    std::vector<Mark> marks_;            // the counts at each answer's line feed
    bool halted_ = false;
    std::atomic<bool> counting_{false};  // from a line's first byte to its answer's line feed
};

}  // namespace bench

#endif
