#include "targets/lpc1768/peripheral_clock.h"

#include "targets/lpc1768/registers.h"

namespace lpc1768 {

void peripheral_power_on(const PeripheralPower& block) { reg_set_bits32(SC_BASE + SC_PCONP, block.pconp_bit); }

}  // namespace lpc1768
