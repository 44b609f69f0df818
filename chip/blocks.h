#ifndef KESTREVANE_CHIP_BLOCKS_H
#define KESTREVANE_CHIP_BLOCKS_H

// The peripheral blocks of the board description (chip/board.h) as a table: base, power bit
// and clock-select field, each by the register map's own names.

#include <cstddef>
#include <cstdint>

#include "chip/adc.h"
#include "chip/board.h"
#include "chip/core.h"
#include "chip/dac.h"
#include "chip/i2c.h"
#include "chip/pwm.h"
#include "chip/sc.h"
#include "chip/ssp.h"
#include "chip/timer.h"
#include "chip/uart.h"

namespace lpc1768 {

enum class BlockId : uint8_t {
#define KV_BLOCK_ID(block, pconp, pclksel, field) block,
    KV_BLOCKS(KV_BLOCK_ID)
#undef KV_BLOCK_ID
};

struct Block {
    const char* name;
    uint32_t base;
    uint32_t pconp_bit;       // its bit in PCONP; 0 for a block that is always powered
    uint32_t pclksel_offset;  // SC_PCLKSEL0 or SC_PCLKSEL1
    uint32_t pclksel_shift;   // where its 2-bit field sits in that register
};

constexpr Block BLOCKS[] = {
#define KV_BLOCK_ROW(block, pconp, pclksel, field) {#block, block##_BASE, pconp, pclksel, field},
    KV_BLOCKS(KV_BLOCK_ROW)
#undef KV_BLOCK_ROW
};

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

namespace checks {
constexpr bool blocks_fit_the_chip() {
    for (const Block& b : BLOCKS) {
        if ((b.pconp_bit & PCONP_RESERVED_MASK) != 0 || (b.pconp_bit & (b.pconp_bit - 1)) != 0) return false;
        if (b.pclksel_offset != SC_PCLKSEL0 && b.pclksel_offset != SC_PCLKSEL1) return false;
        if (b.pclksel_shift % 2 != 0 || b.pclksel_shift > 30) return false;
        if (b.base < APB0_BASE || b.base >= AHB_BASE || b.base % 0x4000 != 0) return false;
        for (const Block& other : BLOCKS) {
            if (&other == &b) continue;
            if (other.base == b.base || (b.pconp_bit != 0 && other.pconp_bit == b.pconp_bit)) return false;
            if (other.pclksel_offset == b.pclksel_offset && other.pclksel_shift == b.pclksel_shift) return false;
        }
    }
    return true;
}
static_assert(blocks_fit_the_chip(),
              "each block: one APB slot of its own, one PCONP bit outside the reserved ones, one PCLKSEL field");
// The units the model and the drivers count from their first block.
static_assert(block(nth(BlockId::UART0, 3)).base == UART3_BASE && block(nth(BlockId::SSP0, 1)).base == SSP1_BASE &&
                  block(nth(BlockId::I2C0, 2)).base == I2C2_BASE && block(nth(BlockId::TIMER0, 3)).base == TIMER3_BASE,
              "the numbered blocks are listed in their order");
}  // namespace checks

}  // namespace lpc1768

#endif
