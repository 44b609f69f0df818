#ifndef KESTREVANE_BENCH_FIRMWARE_EMULATED_BOARD_H
#define KESTREVANE_BENCH_FIRMWARE_EMULATED_BOARD_H

// The image in the emulator, in this process, so that each command's instructions can be
// counted exactly: the counts are taken on the CPU's own thread at the console's register
// accesses.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/Emulator.h"

namespace bench {

struct Exchange {
    std::string answer;      // without its line feed
    uint64_t instructions;   // from the line's first byte through to the firmware's next line read
    uint64_t waiting;        // the part of them spent in busy waits on a peripheral
    uint64_t latency;        // from reading the line feed to writing the answer's first byte, busy waits apart
    bool halted;             // the board halted instead of answering
};

class EmulatedBoard {
public:
    // Sees each block run within an exchange's count, and whether it ran between reading the
    // line feed and writing the answer's first byte (the latency).
    using Profile = std::function<void(uint32_t address, uint32_t instructions, bool in_latency)>;

    // Runs `image` until the console is up (banner shown, 115200 baud); `error` if it cannot.
    EmulatedBoard(const std::vector<uint8_t>& image, std::string& error, Profile profile = nullptr);
    ~EmulatedBoard();

    // Types `line` (with its line feed) and waits until the firmware, having answered, reads
    // the console again, or the halt.
    Exchange exchange(const std::string& line);
    int halt_status() const { return board_.halt_status(); }
    std::string probe(const std::string& request) { return board_.probe(request); }

private:
    struct Mark {
        uint64_t instructions;
        uint64_t waiting;
    };
    struct Done {
        Mark mark;        // at the first console read after the answer
        uint64_t latency;
    };

    Mark now() const { return {emulator_.instructions(), emulator_.waiting_instructions()}; }
    // On the CPU thread: each of the firmware's peripheral accesses.
    void console_access(uint32_t address, uint32_t value, bool write);

    sim::Board board_;
    emu::Emulator emulator_;
    std::thread cpu_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;                 // bytes since the last complete answer
    std::vector<std::string> answers_;   // complete answers not yet taken
    std::vector<Done> done_;             // the counts of each answer
    bool halted_ = false;
    std::atomic<bool> counting_{false};  // from a line's first byte to the next line read

    // The CPU thread's view of the exchange under way.
    Mark line_feed_read_{};
    bool answer_started_ = true;
    bool answer_ended_ = false;
    uint64_t latency_ = 0;
};

}  // namespace bench

#endif
