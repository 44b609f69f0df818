#ifndef KESTREVANE_TARGETS_LPC1768_BAUD_DIVISOR_H
#define KESTREVANE_TARGETS_LPC1768_BAUD_DIVISOR_H

// The UART's divisor search: baud = PCLK / (16 * divisor * (1 + DIVADDVAL / MULVAL)).

#include <cstdint>

namespace lpc1768 {

struct BaudDivisor {
    uint32_t divisor;    // DLM:DLL, 1..65535
    uint32_t mulval;     // 1..15
    uint32_t divaddval;  // 0..mulval-1; 0 leaves the fractional divider out, else divisor >= 3
};

// Tries the fractional settings from "none" upward, each with its nearest divisor: exact when
// pclk is a multiple of 16 * baud, else the first within 0.1 %, else the closest. baud > 0.
// A fractional setting whose divisor the chip does not allow is never tried.
BaudDivisor baud_divisor_for(uint32_t pclk, uint32_t baud);

// The rate a setting gives, in baud.
double baud_rate_of(uint32_t pclk, const BaudDivisor& setting);

}  // namespace lpc1768

#endif
