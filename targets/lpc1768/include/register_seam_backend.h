#ifndef KESTREVANE_TARGETS_LPC1768_REGISTER_SEAM_BACKEND_H
#define KESTREVANE_TARGETS_LPC1768_REGISTER_SEAM_BACKEND_H

/* The chip's side of the register seam: each access is one volatile load or store. */

#include <stdint.h>

static inline uint8_t reg_read8(uint32_t address) { return *(volatile uint8_t*)(uintptr_t)address; }
static inline uint16_t reg_read16(uint32_t address) { return *(volatile uint16_t*)(uintptr_t)address; }
static inline uint32_t reg_read32(uint32_t address) { return *(volatile uint32_t*)(uintptr_t)address; }

static inline void reg_write8(uint32_t address, uint8_t value) { *(volatile uint8_t*)(uintptr_t)address = value; }
static inline void reg_write16(uint32_t address, uint16_t value) { *(volatile uint16_t*)(uintptr_t)address = value; }
static inline void reg_write32(uint32_t address, uint32_t value) { *(volatile uint32_t*)(uintptr_t)address = value; }

/* Semihosting trap of the M profile: operation in R0, argument in R1, result back in R0.
 * Without a debugger attached the breakpoint faults, so callers check DHCSR first. */
static inline uint32_t semihost_call(uint32_t operation, uint32_t argument) {
    register uint32_t r0 __asm__("r0") = operation;
    register uint32_t r1 __asm__("r1") = argument;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

#endif
