#ifndef KESTREVANE_FUZZ_HARNESS_INPROCESSFIRMWARE_H
#define KESTREVANE_FUZZ_HARNESS_INPROCESSFIRMWARE_H

// The firmware's command core in this process, every class registered, on a board model that
// is replaced when the board halts. A fuzzer or a soak driver hands it one command line at a
// time, as the command loop would, and keeps its objects from one line to the next.
//
// A line that stops the board (the fatal stop, or a read that waits for a byte nobody will
// send) returns here instead of blinking or waiting forever: the register seam hands control
// back as soon as the board has halted. The board is then replaced by a fresh one and every
// object is destroyed, as a reset would; what the stopped command held is lost with the board.
// A fault of the board model itself (an access to no register) or a line that never ends
// aborts the process: those are findings.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sim/Board.h"

namespace harness {

enum class LineEnd {
    answered,    // the command ran and left its answer
    fatal_stop,  // the board halted with the firmware's fatal status
    blocked,     // the command waited for a byte on a UART whose receive pin carries no UART
};

struct RunCounts {
    std::uint64_t lines = 0;
    std::uint64_t fatal_stops = 0;
    std::uint64_t blocked = 0;
};

class InProcessFirmware {
public:
    // One per process: the firmware's object list and descriptor table are global.
    InProcessFirmware();
    ~InProcessFirmware();
    InProcessFirmware(const InProcessFirmware&) = delete;
    InProcessFirmware& operator=(const InProcessFirmware&) = delete;

    // Runs one command line (NUL-terminated) with `result` as the answer buffer (may be null).
    LineEnd execute(const char* line, char* result);
    // The Base function "clear": destroys every object made by "new".
    void clear();

    sim::Board& board() { return *board_; }
    const RunCounts& counts() const { return counts_; }

private:
    void fresh_board();
    void recover();

    std::unique_ptr<sim::Board> board_;
    RunCounts counts_;
};

}  // namespace harness

#endif
