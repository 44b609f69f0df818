#ifndef KESTREVANE_HAL_US_TICKER_API_H
#define KESTREVANE_HAL_US_TICKER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Free-running microsecond count on a 1 MHz hardware timer, started (from 0) at the first call;
 * wraps modulo 2^32. */
uint32_t us_ticker_read(void);

#ifdef __cplusplus
}
#endif

#endif
