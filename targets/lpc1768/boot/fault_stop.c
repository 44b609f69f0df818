/* A fault ends as the hardware layer's fatal errors do: the message on the standard error
 * stream (the console at 9600 baud, no line end), then the platform's exit with status 1. The
 * stack the fault was taken on may be what failed, so each handler first moves the main stack
 * back to the top of the stack's region, where it started at reset: a stack that owes nothing
 * to the one that faulted. What it overwrites there are the spent commands' oldest frames (the
 * process stack started at the same place), which nothing returns to. The exception frame the
 * PC comes from lies on the stack that was active, which EXC_RETURN's bit 2 names (1: the
 * process stack); it is read first. */

#include "targets/lpc1768/boot/fault_stop.h"

#include "hal/platform_exit.h"

static const char* const kFaultNames[] = {"NMI", "HardFault", "BusFault", "UsageFault"};

/* r0 = the fault's index; r1 = the stacked PC (word 6 of the frame); then the stack's top. */
#define FAULT_HANDLER(handler, index)                                                              \
    __attribute__((naked)) void handler(void) {                                                    \
        __asm__ volatile("movs r0, #" #index "\n"                                                 \
                         "tst lr, #4\n"                                                           \
                         "ite eq\n"                                                               \
                         "mrseq r2, msp\n"                                                        \
                         "mrsne r2, psp\n"                                                        \
                         "ldr r1, [r2, #24]\n"                                                    \
                         "ldr r2, =__stack_top\n"                                                 \
                         "mov sp, r2\n"                                                           \
                         "b fault_stop\n");                                                       \
    }

FAULT_HANDLER(NMI_Handler, 0)
FAULT_HANDLER(HardFault_Handler, 1)
FAULT_HANDLER(BusFault_Handler, 2)
FAULT_HANDLER(UsageFault_Handler, 3)

/* Reached from the handlers' assembly only: kept through link-time optimisation. */
__attribute__((used)) void fault_stop(unsigned fault, unsigned pc) {
    static const char kDigits[] = "0123456789ABCDEF";
    char message[48];
    unsigned length = 0;
    for (const char* name = kFaultNames[fault]; *name != '\0'; ++name) message[length++] = *name;
    for (const char* text = " at pc 0x"; *text != '\0'; ++text) message[length++] = *text;
    for (int shift = 28; shift >= 0; shift -= 4) message[length++] = kDigits[(pc >> shift) & 0xF];
    message[length] = '\0';
    platform_fatal(message);
}
