#ifndef KESTREVANE_HAL_REGISTER_SEAM_H
#define KESTREVANE_HAL_REGISTER_SEAM_H

/* The one way the hardware layer reaches a register (the digital pin classes reach theirs
 * through gpio_read and gpio_write).
 *
 * Every backend provides, with these exact names and types:
 *   uint8_t  reg_read8 (uint32_t address);   void reg_write8 (uint32_t address, uint8_t  value);
 *   uint16_t reg_read16(uint32_t address);   void reg_write16(uint32_t address, uint16_t value);
 *   uint32_t reg_read32(uint32_t address);   void reg_write32(uint32_t address, uint32_t value);
 *   uint32_t semihost_call(uint32_t operation, uint32_t argument);   (BKPT 0xAB: R0, R1 -> R0)
 *
 * The build chooses the backend by the include path: on the chip an inline volatile access,
 * on the host a call into the board model. The debug-status register (DHCSR) is read through
 * reg_read32 like any other register. */

#include <stdint.h>

#include "register_seam_backend.h"

#endif
