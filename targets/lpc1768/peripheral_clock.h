#ifndef KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H
#define KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H

// Power and clock of the peripheral blocks (their bits and fields: chip/blocks.h). The clocks are chosen once, by SystemInit before
// PLL0 runs: a PCLKSEL value written while PLL0 is connected may not take effect (errata
// PCLKSELx.1), so no driver changes them. UART0-3 and SSP0/1 run from the core clock (9600 baud
// is then exact), every other block from a quarter of it. The drivers only power their block on.

#include <cstdint>

#include "chip/lpc1768.h"
#include "targets/lpc1768/system_clock.h"

namespace lpc1768 {

// True for the blocks that run from the core clock.
constexpr bool runs_at_core_clock(const Block& block) {
    return block.base == UART0_BASE || block.base == UART1_BASE || block.base == UART2_BASE ||
           block.base == UART3_BASE || block.base == SSP0_BASE || block.base == SSP1_BASE;
}

// The value of PCLKSEL0 or PCLKSEL1 that start-up writes.
constexpr uint32_t pclksel_at_start(uint32_t pclksel_offset) {
    uint32_t value = 0;
    for (const Block& block : BLOCKS) {
        if (block.pclksel_offset == pclksel_offset && runs_at_core_clock(block)) value |= PCLKSEL_CCLK << block.pclksel_shift;
    }
    return value;
}
constexpr uint32_t kPclkSel0AtStart = pclksel_at_start(SC_PCLKSEL0);
constexpr uint32_t kPclkSel1AtStart = pclksel_at_start(SC_PCLKSEL1);

// The clock of UART0-3 and SSP0/1.
inline uint32_t pclk_full_hz() { return SystemCoreClock; }
// The clock of every other block (PWM1, I2C, ADC, DAC, the timers).
inline uint32_t pclk_quarter_hz() { return SystemCoreClock / 4; }

// Powers the block on; its registers may be used from then on.
void peripheral_power_on(const Block& block);
// The same for the block at `base`, as the pin maps name it; a base of no block does nothing.
void peripheral_power_on_at(uint32_t base);

}  // namespace lpc1768

#endif
