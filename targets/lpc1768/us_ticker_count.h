#ifndef KESTREVANE_TARGETS_LPC1768_US_TICKER_COUNT_H
#define KESTREVANE_TARGETS_LPC1768_US_TICKER_COUNT_H

#include <cstdint>

// The ticker's count in one register read, for a loop that polls it once us_ticker_read() has
// started the ticker (a wait touches nothing that could stop it meanwhile).
uint32_t us_ticker_count();

#endif
