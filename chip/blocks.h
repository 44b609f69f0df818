#ifndef KESTREVANE_CHIP_BLOCKS_H
#define KESTREVANE_CHIP_BLOCKS_H

// The register blocks of the board description (chip/board.h) as a table: base, size, power
// bit and clock-select field, each by the register map's own names.

#include <cstddef>
#include <cstdint>

#include "chip/adc.h"
#include "chip/board.h"
#include "chip/core.h"
#include "chip/dac.h"
#include "chip/gpio.h"
#include "chip/i2c.h"
#include "chip/pincon.h"
#include "chip/pwm.h"
#include "chip/sc.h"
#include "chip/ssp.h"
#include "chip/timer.h"
#include "chip/uart.h"

namespace lpc1768 {

enum class BlockId : uint8_t {
#define KV_BLOCK_ID(block, size, pconp, pclksel, field) block,
    KV_BLOCKS(KV_BLOCK_ID)
#undef KV_BLOCK_ID
};

struct Block {
    const char* name;
    uint32_t base;
    uint32_t size;
    uint32_t pconp_bit;       // its bit in PCONP; 0 for a block that is always powered
    uint32_t pclksel_offset;  // SC_PCLKSEL0 or SC_PCLKSEL1; 0 for a block without a clock of its own
    uint32_t pclksel_shift;   // where its 2-bit field sits in that register
};

constexpr Block BLOCKS[] = {
#define KV_BLOCK_ROW(block, size, pconp, pclksel, field) {#block, block##_BASE, size, pconp, pclksel, field},
    KV_BLOCKS(KV_BLOCK_ROW)
#undef KV_BLOCK_ROW
};

constexpr std::size_t BLOCK_COUNT = sizeof BLOCKS / sizeof BLOCKS[0];

constexpr const Block& block(BlockId id) { return BLOCKS[static_cast<std::size_t>(id)]; }

// The block whose registers start at `base`, or null.
constexpr const Block* block_at(uint32_t base) {
    for (const Block& candidate : BLOCKS) {
        if (candidate.base == base) return &candidate;
    }
    return nullptr;
}

// The n-th block of a kind that the chip numbers (UART0 + 2 is UART2).
constexpr BlockId nth(BlockId first, unsigned n) { return static_cast<BlockId>(static_cast<unsigned>(first) + n); }
// Which of its kind a numbered block is (UART2 is 2 from UART0).
constexpr unsigned unit(BlockId first, BlockId id) { return static_cast<unsigned>(id) - static_cast<unsigned>(first); }

namespace checks {
constexpr bool on_the_apb(const Block& b) { return b.base >= APB0_BASE && b.base < AHB_BASE; }
constexpr bool blocks_fit_the_chip() {
    for (const Block& b : BLOCKS) {
        if ((b.pconp_bit & PCONP_RESERVED_MASK) != 0 || (b.pconp_bit & (b.pconp_bit - 1)) != 0) return false;
        const bool clocked = b.pclksel_offset != 0;
        if (clocked && b.pclksel_offset != SC_PCLKSEL0 && b.pclksel_offset != SC_PCLKSEL1) return false;
        if (b.pclksel_shift % 2 != 0 || b.pclksel_shift > 30 || (!clocked && b.pclksel_shift != 0)) return false;
        if (on_the_apb(b) && (b.base % APB_SLOT_SIZE != 0 || b.size != APB_SLOT_SIZE)) return false;
        if (b.size == 0 || b.base % b.size != 0) return false;
        for (const Block& other : BLOCKS) {
            if (&other == &b) continue;
            // Only PCGPIO powers two blocks (pin connect and GPIO).
            const bool shared_power = b.pconp_bit != 0 && b.pconp_bit != PCONP_PCGPIO && other.pconp_bit == b.pconp_bit;
            if (other.base - b.base < b.size || shared_power) return false;
            if (clocked && other.pclksel_offset == b.pclksel_offset && other.pclksel_shift == b.pclksel_shift) return false;
        }
    }
    return true;
}
static_assert(blocks_fit_the_chip(),
              "each block: an APB slot or a space of its own, at most one PCONP bit (not a reserved one) and one "
              "PCLKSEL field, none shared");
// The units the model and the drivers count from their first block.
static_assert(block(nth(BlockId::UART0, 3)).base == UART3_BASE && block(nth(BlockId::SSP0, 1)).base == SSP1_BASE &&
                  block(nth(BlockId::I2C0, 2)).base == I2C2_BASE && block(nth(BlockId::TIMER0, 3)).base == TIMER3_BASE,
              "the numbered blocks are listed in their order");
}  // namespace checks

}  // namespace lpc1768

#endif
