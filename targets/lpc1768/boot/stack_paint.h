#ifndef KESTREVANE_TARGETS_LPC1768_BOOT_STACK_PAINT_H
#define KESTREVANE_TARGETS_LPC1768_BOOT_STACK_PAINT_H

/* Fills the stack's region below the caller with the pattern kv_stack_paint; first thing after
 * reset, before any deep call. */
void paint_stack(void);

#endif
