/*
 * Accepts a reported rate strictly between 114624 and 115776; text without a leading number parses
 * as 0 and fails.
 */
#include "tools/client/Console.h"

#include <cstdlib>

namespace kestrevane {

bool at_console_rate(const std::string& baud) {
    double rate = std::strtod(baud.c_str(), nullptr);
    return rate > kConsoleBaud * 0.995 && rate < kConsoleBaud * 1.005;
}

}  // namespace kestrevane
