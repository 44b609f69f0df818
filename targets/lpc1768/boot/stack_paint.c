/* The stack's free words carry a pattern from reset on, so the deepest use so far is the lowest
 * word of the stack's region that no longer holds it. A debugger or the emulator reads that
 * from RAM; the linker script's __stack_paint is the pattern. */

#include "targets/lpc1768/boot/stack_paint.h"

#include <stdint.h>

#include "targets/lpc1768/boot/boot_symbols.h"

void paint_stack(void) {
    uint32_t* sp;
    __asm__ volatile("mov %0, sp" : "=r"(sp));
    const uint32_t paint = (uint32_t)(uintptr_t)__stack_paint;
    /* Everything below this function's own frame is free. */
    for (uint32_t* word = __stack_limit; word < sp; ++word) {
        *word = paint;
    }
}
