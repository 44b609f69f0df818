#ifndef KESTREVANE_BENCH_FIRMWARE_ENGINE_RATES_H
#define KESTREVANE_BENCH_FIRMWARE_ENGINE_RATES_H

// Lines per second of one pipelined stream of the same line: through an engine as its users
// run it, and through the image in the emulator's core alone, in this process.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr const char* kStreamLine = "/led/write 1";
// Each stream long enough to take about a second: kestrevane-sim answers some 500 000 lines a
// second, so a short stream would be judged by a scheduler's slice or two.
constexpr int kSimStreamLines = 400000;
constexpr int kEmuStreamLines = 20000;
constexpr int kStreamRuns = 9;

// The best of kStreamRuns streams through `engine` (the program and its arguments); 0 when
// an answer is not the expected empty line.
double engine_lines_per_second(const std::vector<std::string>& engine, int lines);

struct EmulatorRates {
    double engine;  // through kestrevane-emu
    // The same streams straight into the board of an emulator in this process: no pipes, no
    // engine front (echo, probe port), no instruction counting or observers. The ceiling that
    // kestrevane-emu is judged against.
    double bare;
};

// The best of kStreamRuns streams each, through `engine` (kestrevane-emu and its arguments) and
// through `image` in the bare emulator, taken in turn; zeros when either fails.
EmulatorRates emulator_lines_per_second(const std::vector<std::string>& engine, const std::vector<uint8_t>& image);

}  // namespace bench

#endif
