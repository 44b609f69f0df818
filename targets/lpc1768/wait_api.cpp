#include "hal/wait_api.h"

#include <cstdint>

#include "hal/us_ticker_api.h"
#include "targets/lpc1768/us_ticker_count.h"

extern "C" {

// The unsigned difference stays right across a wrap of the ticker. Non-positive times return at once.
// The first read starts the ticker if it has not run yet; the loop then polls its count alone,
// one register read a turn.
void wait_us(int us) {
    if (us <= 0) {
        return;
    }
    const uint32_t start = us_ticker_read();
    while (us_ticker_count() - start < static_cast<uint32_t>(us)) {
    }
}

// Millisecond by millisecond, so no product overflows.
void wait_ms(int ms) {
    for (; ms > 0; --ms) {
        wait_us(1000);
    }
}

}  // extern "C"
