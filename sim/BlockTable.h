#ifndef KESTREVANE_SIM_BLOCKTABLE_H
#define KESTREVANE_SIM_BLOCKTABLE_H

// Where the model's register blocks sit in the address space. Most fill one of the APB's
// 16 KiB slots and are found by index; the few elsewhere (GPIO on the AHB, the core's
// system control space) by a short search.

#include <array>
#include <cstdint>
#include <vector>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"

namespace sim {

class BlockTable {
public:
    static constexpr uint32_t kApbSlotSize = 0x4000;

    struct Block {
        Peripheral* registers = nullptr;
        uint32_t base = 0;
        uint32_t size = 0;
        uint32_t power_bit = 0;  // its bit in PCONP; 0 for a block that is always powered
    };

    void add(uint32_t base, uint32_t size, Peripheral& registers, uint32_t power_bit);
    // The block that holds `address`, or null.
    const Block* at(uint32_t address) const {
        const uint32_t apb_offset = address - lpc1768::APB0_BASE;
        if (apb_offset < kApbSize) {
            const Block& slot = apb_[apb_offset / kApbSlotSize];
            return slot.registers != nullptr ? &slot : nullptr;
        }
        for (const Block& block : others_) {
            if (address - block.base < block.size) return &block;
        }
        return nullptr;
    }

private:
    static constexpr uint32_t kApbSize = 2 * (lpc1768::APB1_BASE - lpc1768::APB0_BASE);  // APB0 and APB1

    std::array<Block, kApbSize / kApbSlotSize> apb_{};
    std::vector<Block> others_;
};

}  // namespace sim

#endif
