/* From reset to main, in this order: the stack paint and guard, the clock set-up, the data copy and zero
 * fill, the standard streams, the C library's and the program's static constructors (this builds
 * the console), then main. */

#include "targets/lpc1768/boot/reset.h"

#include <stdio.h>

#include "hal/platform_exit.h"
#include "targets/lpc1768/boot/boot_symbols.h"
#include "targets/lpc1768/boot/stack_guard.h"
#include "targets/lpc1768/boot/stack_paint.h"
#include "targets/lpc1768/system_clock.h"

int main(void);
void __libc_init_array(void);

static void copy_initialised_data(void) {
    const uint32_t* from = __data_load;
    for (uint32_t* to = __data_start; to < __data_end; ++to, ++from) {
        *to = *from;
    }
}

/* newlib line-buffers stdout by default, and then flushes it before every byte read from an
 * unbuffered stream such as the console. Nothing writes stdout, so unbuffered it shows no
 * difference, and the console's reads skip that flush. */
static void set_up_standard_streams(void) {
    setvbuf(stdout, NULL, _IONBF, 0);
}

static void zero_fill_bss(void) {
    for (uint32_t* word = __bss_start; word < __bss_end; ++word) {
        *word = 0;
    }
}

void Reset_Handler(void) {
    paint_stack();
    guard_stack();
    SystemInit();
    copy_initialised_data();
    zero_fill_bss();
    set_up_standard_streams();
    __libc_init_array();
    platform_exit(main());
}

void Default_Handler(void) {
    for (;;) {
    }
}
