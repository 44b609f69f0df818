#ifndef KESTREVANE_BENCH_FIRMWARE_GOALS_H
#define KESTREVANE_BENCH_FIRMWARE_GOALS_H

// What the firmware and the engines are judged against, and the wire's own figures.

#include <cstddef>

#include "tools/client/Console.h"

namespace bench {

constexpr double kCoreHz = 96e6;
constexpr double kBitsPerByte = 10;  // start, 8 data, stop
// A command's instructions, busy waits apart: at most this share of its bytes' wire time.
constexpr double kInstructionShare = 0.05;
// From reading a line's line feed to writing the answer's first byte, in byte times.
constexpr double kLatencyGoal = 0.25;
// A listing: its latency at most one byte time, with any number of objects.
constexpr double kListingLatencyGoal = 1.0;
// "/Base/clear": at most one byte time per 100 objects it destroys.
constexpr double kClearObjectsPerByteTime = 100;
// The console's input: a byte costs the same with 15 Serial objects as with none, within this.
constexpr double kConsoleByteTolerance = 1.0;  // instructions
constexpr int kObjectTarget = 1000;            // DigitalOut objects with 8-character names
constexpr unsigned kFlashBudget = 64 * 1024;
constexpr unsigned kStaticRamBudget = 4 * 1024;
constexpr double kSimSpeedup = 300;        // times the board's own rate
constexpr double kEmuShareOfBareRun = 0.9;  // of the image's rate in the emulator core alone

inline double wire_cycles(std::size_t bytes) {
    return static_cast<double>(bytes) * kBitsPerByte / kestrevane::kConsoleBaud * kCoreHz;
}

inline const char* verdict(bool met) { return met ? "MET" : "MISSED"; }

}  // namespace bench

#endif
