#ifndef KESTREVANE_TARGETS_LPC1768_SYSTEM_CLOCK_H
#define KESTREVANE_TARGETS_LPC1768_SYSTEM_CLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The core clock in Hz once SystemInit has run. Initialised data, not set by SystemInit:
 * the reset handler calls SystemInit before it copies the data section. */
extern uint32_t SystemCoreClock;

/* Main oscillator, PLL0 and flash timing for a 96 MHz core clock. Called from reset,
 * before the C run-time is set up: touches registers only. */
void SystemInit(void);

#ifdef __cplusplus
}
#endif

#endif
