#include "hal/us_ticker_api.h"

#include "chip/lpc1768.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"
#include "targets/lpc1768/us_ticker_count.h"

using namespace lpc1768;

namespace {

// TIMER3 from CCLK/4 (24 MHz), prescaled to 1 MHz.
constexpr const Block& kTicker = block(BlockId::TIMER3);

constexpr uint32_t timer(uint32_t offset) { return TIMER3_BASE + offset; }

// The timer's power and enable bits say whether it has been started: no state outside the chip.
// Its registers may be read only once it is powered.
void start_once() {
    if ((reg_read32(SC_BASE + SC_PCONP) & kTicker.pconp_bit) && (reg_read32(timer(TIMER_TCR)) & TIMER_TCR_CEN)) {
        return;
    }
    peripheral_power_on(kTicker);
    reg_write32(timer(TIMER_TCR), TIMER_TCR_CRST);
    reg_write32(timer(TIMER_PR), pclk_quarter_hz() / 1000000 - 1);
    reg_write32(timer(TIMER_TCR), TIMER_TCR_CEN);
}

}  // namespace

uint32_t us_ticker_count() { return reg_read32(timer(TIMER_TC)); }

extern "C" uint32_t us_ticker_read(void) {
    start_once();
    return us_ticker_count();
}
