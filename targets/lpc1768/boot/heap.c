/* newlib's heap growth: from the end of the zero-initialised data up towards the stack. */

#include <stddef.h>

#include "hal/platform_exit.h"
#include "targets/lpc1768/boot/boot_symbols.h"

/* The heap stops this far below the stack pointer of the growing call: later calls reach
 * deeper than the allocation did, and their frames must not land on heap data. */
enum { kStackReserveBytes = 1024 };

/* The program break. External, so a debugger or the emulator finds it by name in the symbol
 * table and reads the heap's high-water mark from RAM. */
char* kv_heap_break = __heap_start;

static char* current_stack_pointer(void) {
    char* sp;
    __asm__ volatile("mov %0, sp" : "=r"(sp));
    return sp;
}

void* _sbrk(ptrdiff_t increment) {
    if (increment > current_stack_pointer() - kStackReserveBytes - kv_heap_break) {
        platform_exit(1);
    }
    char* previous_end = kv_heap_break;
    kv_heap_break += increment;
    return previous_end;
}
