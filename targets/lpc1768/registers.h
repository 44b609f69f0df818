#ifndef KESTREVANE_TARGETS_LPC1768_REGISTERS_H
#define KESTREVANE_TARGETS_LPC1768_REGISTERS_H

// Read-modify-write helpers over the register seam, shared by the drivers.

#include <cstdint>

#include "hal/register_seam.h"

namespace lpc1768 {

inline void reg_set_bits32(uint32_t address, uint32_t bits) {
    reg_write32(address, reg_read32(address) | bits);
}

inline void reg_clear_bits32(uint32_t address, uint32_t bits) {
    reg_write32(address, reg_read32(address) & ~bits);
}

// Replaces the bits under `mask` with `value` (already shifted into place).
inline void reg_update32(uint32_t address, uint32_t mask, uint32_t value) {
    reg_write32(address, (reg_read32(address) & ~mask) | (value & mask));
}

inline void wait_until_set32(uint32_t address, uint32_t bits) {
    while ((reg_read32(address) & bits) != bits) {
    }
}

}  // namespace lpc1768

#endif
