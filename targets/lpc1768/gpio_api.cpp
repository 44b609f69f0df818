/*
 * Makes a port pin a GPIO input with pull-down or an output without pull; other pins are left
 * alone.
 */
#include "hal/gpio_api.h"

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "targets/lpc1768/port_pins.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

extern "C" {

void gpio_input(PinName pin) {
    if (!pin_is_port_pin(pin)) {
        return;
    }
    pin_function(pin, static_cast<int>(FUNC_GPIO));
    pin_mode(pin, PullDown);
    reg_clear_bits32(port_register(pin, GPIO_FIODIR), pin_mask(pin));
}

void gpio_output(PinName pin) {
    if (!pin_is_port_pin(pin)) {
        return;
    }
    pin_function(pin, static_cast<int>(FUNC_GPIO));
    pin_mode(pin, PullNone);
    // Direction comes last, so a former input drives only once its function and mode are set.
    reg_set_bits32(port_register(pin, GPIO_FIODIR), pin_mask(pin));
}

}  // extern "C"
