/* newlib's heap growth, in two pieces: from the end of the zero-initialised data up towards the
 * stack in the local SRAM, then, once a request no longer fits there, through the AHB SRAM banks.
 * The heap's arena (heap_arena.h) asks for the break before it grows and takes memory elsewhere as
 * the start of a new piece, so the gap between the two does no harm. */

#include <stddef.h>

#include "hal/platform_exit.h"
#include "targets/lpc1768/boot/boot_symbols.h"

/* The program break. External, so a debugger or the emulator finds it by name in the symbol
 * table and reads the heap's high-water mark from RAM. */
char* kv_heap_break = __heap_start;
/* Where the local piece ended when the heap moved on to the AHB SRAM; null until then. With the
 * break it gives the bytes the heap holds. */
char* kv_heap_local_end = NULL;

static int fits_below(ptrdiff_t increment, const char* limit) {
    return increment <= limit - kv_heap_break;
}

void* _sbrk(ptrdiff_t increment) {
    /* The local piece ends at the stack's region, never in it (lpc1768.ld). */
    if (kv_heap_local_end == NULL && !fits_below(increment, (char*)__stack_limit)) {
        kv_heap_local_end = kv_heap_break;
        kv_heap_break = __ahb_sram_start;
    }
    if (kv_heap_local_end != NULL && !fits_below(increment, __ahb_sram_end)) {
        platform_exit(1);
    }
    char* previous_end = kv_heap_break;
    kv_heap_break += increment;
    return previous_end;
}
