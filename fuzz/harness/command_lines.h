#ifndef KESTREVANE_FUZZ_HARNESS_COMMAND_LINES_H
#define KESTREVANE_FUZZ_HARNESS_COMMAND_LINES_H

// Cuts console input into the lines the command loop reads: fgets into 256 bytes takes up to
// and including a line feed, at most 255 characters. A NUL byte stays inside its line (the
// command then ends there, as on the board).

#include <cstddef>
#include <cstdint>

#include "rpc/rpc.h"

namespace harness {

// main reads each line into a buffer of kResultBufferSize, the NUL included.
constexpr std::size_t kLinePieceLength = kestrevane::kResultBufferSize - 1;

struct LineSpan {
    const std::uint8_t* bytes;
    std::size_t length;
};

// The line at the start of `data`; length 0 only for empty input.
LineSpan next_line(const std::uint8_t* data, std::size_t size);

}  // namespace harness

#endif
