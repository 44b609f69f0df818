#ifndef KESTREVANE_BENCH_FIRMWARE_READINESS_H
#define KESTREVANE_BENCH_FIRMWARE_READINESS_H

// A board is ready for commands once main has shown the banner and set the console's rate.

#include <string>

namespace bench {

// `lcd` and `baud`: the probe's answers to "lcd" and "uart 0 baud".
inline bool ready_for_commands(const std::string& lcd, const std::string& baud) {
    const bool banner = lcd.rfind("Kestrevane mode", 0) == 0 && lcd.find("|wait for command") != std::string::npos;
    return banner && baud != "9600";
}

}  // namespace bench

#endif
