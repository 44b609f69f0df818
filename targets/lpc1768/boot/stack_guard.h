#ifndef KESTREVANE_TARGETS_LPC1768_BOOT_STACK_GUARD_H
#define KESTREVANE_TARGETS_LPC1768_BOOT_STACK_GUARD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the bottom of the stack's region a no-access MPU region and moves the caller onto the
 * process stack; once, at reset, before any deep call. */
void guard_stack(void);

/* A push into the guard: the fatal stop, without a message (the stack is spent). */
__attribute__((noreturn)) void MemManage_Handler(void);

#ifdef __cplusplus
}
#endif

#endif
