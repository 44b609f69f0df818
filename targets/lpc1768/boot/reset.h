/*
 * Declares two handlers the vector table points to; neither returns.
 */
#ifndef KESTREVANE_TARGETS_LPC1768_BOOT_RESET_H
#define KESTREVANE_TARGETS_LPC1768_BOOT_RESET_H

__attribute__((noreturn)) void Reset_Handler(void);
__attribute__((noreturn)) void Default_Handler(void);

#endif
