/*
 * Finds one line's end and returns a view into the caller's buffer.
 */
#include "fuzz/harness/command_lines.h"

namespace harness {

LineSpan next_line(const std::uint8_t* data, std::size_t size) {
    std::size_t length = 0;
    while (length < size && length < kLinePieceLength) {
        // Counts the line feed before stopping, so "a\nb" gives 2.
        if (data[length++] == '\n') break;
    }
    return {data, length};
}

}  // namespace harness
