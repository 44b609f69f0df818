#ifndef KESTREVANE_SIM_BLOCKTABLE_H
#define KESTREVANE_SIM_BLOCKTABLE_H

// Where the model's register blocks sit in the address space, made from the models: each is
// placed where the board description (chip/board.h) puts the block it declares it is. Most
// fill one of the APB's 16 KiB slots and are found by index; the few elsewhere (GPIO on the
// AHB, the core's system control space) by a short search.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"

namespace sim {

// What the board has wired to a block, beyond what its model declares (Reach).
enum Role : uint8_t {
    kNoRole = 0,
    kConsole = 1u << 0,     // the UART on the console's pins, wired to the USB interface chip
    kDisplayBus = 1u << 1,  // the I2C bus the display module sits on
};
constexpr Role operator|(Role a, Role b) { return static_cast<Role>(static_cast<unsigned>(a) | b); }

class BlockTable {
public:
    struct Block {
        Peripheral* registers = nullptr;
        uint32_t base = 0;
        uint32_t size = 0;
        uint32_t power_bit = 0;  // its bit in PCONP; 0 for a block that is always powered
        Reach reach = kReachesNothing;
        Role role = kNoRole;
    };

    // Places a model at its block. A second model for the same block is refused with why.
    std::string add(Peripheral& model, Role role = kNoRole);
    // The blocks of the description that no model holds, by name; empty once each has one.
    std::string unmodelled() const;

    // The block that holds `address`, or null.
    const Block* at(uint32_t address) const {
        const uint32_t apb_offset = address - lpc1768::APB0_BASE;
        if (apb_offset < kApbSize) {
            const Block& slot = apb_[apb_offset / lpc1768::APB_SLOT_SIZE];
            return slot.registers != nullptr ? &slot : nullptr;
        }
        for (const Block& block : others_) {
            if (address - block.base < block.size) return &block;
        }
        return nullptr;
    }

private:
    static constexpr uint32_t kApbSize = 2 * (lpc1768::APB1_BASE - lpc1768::APB0_BASE);  // APB0 and APB1

    std::array<Block, kApbSize / lpc1768::APB_SLOT_SIZE> apb_{};
    std::vector<Block> others_;
    std::array<bool, lpc1768::BLOCK_COUNT> modelled_{};
};

}  // namespace sim

#endif
