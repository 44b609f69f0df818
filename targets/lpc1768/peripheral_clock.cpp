#include "targets/lpc1768/peripheral_clock.h"

#include "chip/lpc1768.h"
#include "targets/lpc1768/registers.h"

namespace lpc1768 {

void peripheral_enable(const PeripheralClock& block, uint32_t divider) {
    if (block.pconp_bit != 0) {
        reg_set_bits32(SC_BASE + SC_PCONP, block.pconp_bit);
    }
    reg_update32(SC_BASE + block.pclksel, PCLKSEL_FIELD_MASK << block.pclksel_shift,
                 divider << block.pclksel_shift);
}

}  // namespace lpc1768
