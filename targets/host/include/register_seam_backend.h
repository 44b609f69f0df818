#ifndef KESTREVANE_TARGETS_HOST_REGISTER_SEAM_BACKEND_H
#define KESTREVANE_TARGETS_HOST_REGISTER_SEAM_BACKEND_H

/* The host's register seam: every access is a call into the board model that host_board.cpp
 * holds. Plain C so that the hardware layer's C and C++ files both use it. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t host_seam_read(uint32_t address, unsigned size);
void host_seam_write(uint32_t address, uint32_t value, unsigned size);
uint32_t host_seam_semihost(uint32_t operation, uint32_t argument);

#ifdef __cplusplus
}
#endif

static inline uint8_t reg_read8(uint32_t address) { return (uint8_t)host_seam_read(address, 1); }
static inline uint16_t reg_read16(uint32_t address) { return (uint16_t)host_seam_read(address, 2); }
static inline uint32_t reg_read32(uint32_t address) { return host_seam_read(address, 4); }
static inline void reg_write8(uint32_t address, uint8_t value) { host_seam_write(address, value, 1); }
static inline void reg_write16(uint32_t address, uint16_t value) { host_seam_write(address, value, 2); }
static inline void reg_write32(uint32_t address, uint32_t value) { host_seam_write(address, value, 4); }
static inline uint32_t semihost_call(uint32_t operation, uint32_t argument) {
    return host_seam_semihost(operation, argument);
}

#endif
