/*
 * Ends a run for good: neither entry point returns. With a debugger attached, the status is first
 * handed over by a semihosting exit; with none, or if execution resumes after that call, the four
 * LEDs blink in alternating pairs without end. The fatal path writes its message to stderr and
 * then exits with status 1.
 */
#include "hal/platform_exit.h"

#include <cstdio>

#include "chip/lpc1768.h"
#include "hal/gpio_api.h"
#include "hal/register_seam.h"
#include "hal/wait_api.h"
#include "targets/lpc1768/port_pins.h"

using namespace lpc1768;

namespace {

constexpr int kBlinkHalfPeriodMs = 150;

void led_set(PinName led, bool on) { reg_write32(port_register(led, on ? GPIO_FIOSET : GPIO_FIOCLR), pin_mask(led)); }

// LED1 and LED4 against LED2 and LED3.
void leds_show(bool outer_on) {
    led_set(LED1, outer_on);
    led_set(LED4, outer_on);
    led_set(LED2, !outer_on);
    led_set(LED3, !outer_on);
}

// A breakpoint with no debugger attached faults, and the LEDs would never blink.
bool debugger_attached() { return reg_read32(DHCSR_ADDR) & DHCSR_C_DEBUGEN; }

}  // namespace

extern "C" {

void platform_exit(int status) {
    if (debugger_attached()) {
        semihost_call(SYS_EXIT, status == 0 ? ADP_Stopped_ApplicationExit : ADP_Stopped_RunTimeErrorUnknown);
    }
    const PinName leds[] = {LED1, LED2, LED3, LED4};
    for (PinName led : leds) {
        gpio_output(led);
    }
    for (bool outer_on = true;; outer_on = !outer_on) {
        leds_show(outer_on);
        wait_ms(kBlinkHalfPeriodMs);
    }
}

void platform_fatal(const char* message) {
    fputs(message, stderr);
    // platform_exit does no stdio clean-up, so a buffered message could be lost without this.
    fflush(stderr);
    platform_exit(1);
}

}  // extern "C"
