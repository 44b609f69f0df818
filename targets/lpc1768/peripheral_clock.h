#ifndef KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H
#define KESTREVANE_TARGETS_LPC1768_PERIPHERAL_CLOCK_H

// Power and clock of one peripheral block: its PCONP bit and its PCLKSEL field.

#include <cstdint>

namespace lpc1768 {

struct PeripheralClock {
    uint32_t base;          // register block
    uint32_t pconp_bit;     // 0 for a block without a power bit
    uint32_t pclksel;       // SC_PCLKSEL0 or SC_PCLKSEL1
    uint32_t pclksel_shift;
};

// Powers the block on and sets its clock to `divider` (a PCLKSEL_* code).
void peripheral_enable(const PeripheralClock& block, uint32_t divider);

// The row of `table` for the block at `base`; the caller's pin maps only yield listed blocks.
template <unsigned N>
const PeripheralClock& peripheral_clock_of(const PeripheralClock (&table)[N], uint32_t base) {
    for (const PeripheralClock& row : table) {
        if (row.base == base) {
            return row;
        }
    }
    return table[0];
}

}  // namespace lpc1768

#endif
