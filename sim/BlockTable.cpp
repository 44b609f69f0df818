#include "sim/BlockTable.h"

namespace sim {

using namespace lpc1768;

void BlockTable::add(uint32_t base, uint32_t size, Peripheral& registers, uint32_t power_bit) {
    const Block block{&registers, base, size, power_bit};
    const uint32_t apb_offset = base - APB0_BASE;
    if (apb_offset < kApbSize && apb_offset % kApbSlotSize == 0 && size == kApbSlotSize) {
        apb_[apb_offset / kApbSlotSize] = block;
    } else {
        others_.push_back(block);
    }
}

}  // namespace sim
