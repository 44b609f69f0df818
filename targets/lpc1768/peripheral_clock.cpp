/*
 * Powers a block by setting its PCONP bit with a read-modify-write, so blocks already on stay on.
 */
#include "targets/lpc1768/peripheral_clock.h"

#include "targets/lpc1768/registers.h"

namespace lpc1768 {

void peripheral_power_on(const Block& block) { reg_set_bits32(SC_BASE + SC_PCONP, block.pconp_bit); }

void peripheral_power_on_at(uint32_t base) {
    if (const Block* block = block_at(base)) peripheral_power_on(*block);
}

}  // namespace lpc1768
