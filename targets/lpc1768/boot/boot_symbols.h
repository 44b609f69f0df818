#ifndef KESTREVANE_TARGETS_LPC1768_BOOT_BOOT_SYMBOLS_H
#define KESTREVANE_TARGETS_LPC1768_BOOT_BOOT_SYMBOLS_H

/* Addresses the linker script lpc1768.ld defines; only their addresses mean anything. */

#include <stdint.h>

extern uint32_t __stack_top[];
extern uint32_t __stack_limit[];
extern char __stack_guard_size[]; /* its address is the size */
extern char __stack_paint[]; /* its address is the pattern itself */
extern uint32_t __data_start[];
extern uint32_t __data_end[];
extern const uint32_t __data_load[];
extern uint32_t __bss_start[];
extern uint32_t __bss_end[];
extern char __heap_start[];
extern char __ahb_sram_start[];
extern char __ahb_sram_end[];

#endif
