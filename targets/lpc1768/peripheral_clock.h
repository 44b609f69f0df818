#ifndef KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H
#define KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H

// Power and clock of the peripheral blocks. The clocks are chosen once, by SystemInit before
// PLL0 runs: a PCLKSEL value written while PLL0 is connected may not take effect (errata
// PCLKSELx.1), so no driver changes them. UART0-3 and SSP0/1 run from the core clock (9600 baud
// is then exact), every other block from a quarter of it. The drivers only power their block on.

#include <cstdint>

#include "chip/lpc1768.h"
#include "targets/lpc1768/system_clock.h"

namespace lpc1768 {

constexpr uint32_t kPclkSel0AtStart =
    (PCLKSEL_CCLK << PCLKSEL0_UART0) | (PCLKSEL_CCLK << PCLKSEL0_UART1) | (PCLKSEL_CCLK << PCLKSEL0_SSP1);
constexpr uint32_t kPclkSel1AtStart =
    (PCLKSEL_CCLK << PCLKSEL1_SSP0) | (PCLKSEL_CCLK << PCLKSEL1_UART2) | (PCLKSEL_CCLK << PCLKSEL1_UART3);

// The clock of UART0-3 and SSP0/1.
inline uint32_t pclk_full_hz() { return SystemCoreClock; }
// The clock of every other block (PWM1, I2C, ADC, DAC, the timers).
inline uint32_t pclk_quarter_hz() { return SystemCoreClock / 4; }

struct PeripheralPower {
    uint32_t base;       // register block
    uint32_t pconp_bit;  // its PCONP bit
};

// Powers the block on; its registers may be used from then on.
void peripheral_power_on(const PeripheralPower& block);

// The row of `table` for the block at `base`; the caller's pin maps only yield listed blocks.
template <unsigned N>
const PeripheralPower& peripheral_power_of(const PeripheralPower (&table)[N], uint32_t base) {
    for (const PeripheralPower& row : table) {
        if (row.base == base) {
            return row;
        }
    }
    return table[0];
}

}  // namespace lpc1768

#endif
