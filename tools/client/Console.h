#ifndef KESTREVANE_TOOLS_CLIENT_CONSOLE_H
#define KESTREVANE_TOOLS_CLIENT_CONSOLE_H

// What a host relies on of the board's console.

#include <cstddef>
#include <string>

namespace kestrevane {

// The console's rate once the firmware serves commands (it starts at 9600).
constexpr int kConsoleBaud = 115200;

// The most characters the command loop reads as one line (its buffer holds 256 with the NUL);
// a longer line is taken in pieces of this length.
constexpr std::size_t kLinePieceLength = 255;

// The longest command the board answers once: a line of kLinePieceLength characters leaves
// its line feed to be answered a second time.
constexpr std::size_t kMaxLineLength = kLinePieceLength - 1;

// The longest answer the board sends: its result buffer of 256 bytes less the NUL. A longer
// line is not from a Kestrevane board, and reading on would let a chattering device fill memory.
constexpr std::size_t kMaxAnswerLength = 255;

// Whether `baud`, a probe's "uart 0 baud" answer, is the console's rate: its divisors give a
// rate close to kConsoleBaud, not exactly it.
bool at_console_rate(const std::string& baud);

}  // namespace kestrevane

#endif
