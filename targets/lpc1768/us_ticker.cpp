#include "hal/us_ticker_api.h"

#include "chip/lpc1768.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"
#include "targets/lpc1768/system_clock.h"

using namespace lpc1768;

namespace {

// TIMER3 from CCLK/4 (24 MHz), prescaled to 1 MHz.
constexpr PeripheralClock kTicker = {TIMER3_BASE, PCONP_PCTIM3, SC_PCLKSEL1, PCLKSEL1_TIMER3};

constexpr uint32_t timer(uint32_t offset) { return TIMER3_BASE + offset; }

// The timer's own enable bit says whether it has been started: no state outside the chip.
void start_once() {
    if (reg_read32(timer(TIMER_TCR)) & TIMER_TCR_CEN) {
        return;
    }
    peripheral_enable(kTicker, PCLKSEL_CCLK_DIV4);
    reg_write32(timer(TIMER_TCR), TIMER_TCR_CRST);
    reg_write32(timer(TIMER_PR), SystemCoreClock / 4 / 1000000 - 1);
    reg_write32(timer(TIMER_TCR), TIMER_TCR_CEN);
}

}  // namespace

extern "C" uint32_t us_ticker_read(void) {
    start_once();
    return reg_read32(timer(TIMER_TC));
}
