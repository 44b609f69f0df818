#ifndef KESTREVANE_TARGETS_LPC1768_BOOT_FAULT_STOP_H
#define KESTREVANE_TARGETS_LPC1768_BOOT_FAULT_STOP_H

#ifdef __cplusplus
extern "C" {
#endif

/* The CPU's faults other than the stack guard's: each moves onto a stack of its own and ends
 * in the fatal stop with a message naming the fault and the PC it was taken at, e.g.
 * "HardFault at pc 0x000012A4". */
__attribute__((noreturn)) void NMI_Handler(void);
__attribute__((noreturn)) void HardFault_Handler(void);
__attribute__((noreturn)) void BusFault_Handler(void);
__attribute__((noreturn)) void UsageFault_Handler(void);

/* What the handlers call on their own stack: `fault` indexes the names above, `pc` is the one
 * the exception frame holds. */
__attribute__((noreturn)) void fault_stop(unsigned fault, unsigned pc);

#ifdef __cplusplus
}
#endif

#endif
