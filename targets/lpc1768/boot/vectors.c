/* The vector table at address 0: the initial stack pointer, the reset handler, the faults'
 * fatal stops, and one handler that stays put for every other exception and interrupt (the
 * firmware enables none of them). Word 7 is filled in after linking with the checksum the boot
 * ROM wants before it starts an image. */

#include "targets/lpc1768/boot/boot_symbols.h"
#include "targets/lpc1768/boot/fault_stop.h"
#include "targets/lpc1768/boot/reset.h"
#include "targets/lpc1768/boot/stack_guard.h"

typedef void (*vector_t)(void);

enum { kCoreVectors = 16, kInterruptVectors = 35 /* WDT to CAN activity */ };

#define DEFAULT_4 Default_Handler, Default_Handler, Default_Handler, Default_Handler
#define DEFAULT_16 DEFAULT_4, DEFAULT_4, DEFAULT_4, DEFAULT_4

__attribute__((section(".vectors"), used)) const vector_t kVectorTable[] = {
    (vector_t)__stack_top,
    Reset_Handler,
    NMI_Handler,
    HardFault_Handler,
    MemManage_Handler, /* a push into the stack's guard */
    BusFault_Handler,
    UsageFault_Handler,
    0,               /* the boot ROM's checksum */
    0, 0, 0,         /* reserved */
    Default_Handler, /* SVCall */
    Default_Handler, /* DebugMonitor */
    0,               /* reserved */
    Default_Handler, /* PendSV */
    Default_Handler, /* SysTick */
    DEFAULT_16, DEFAULT_16, Default_Handler, Default_Handler, Default_Handler,
};

_Static_assert(sizeof kVectorTable / sizeof kVectorTable[0] == kCoreVectors + kInterruptVectors,
               "one vector per core exception and per interrupt");
