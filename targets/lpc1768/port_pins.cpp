/*
 * Resolves a pin name once into a port address and a bit mask, so each later read or write costs
 * one register access. Port 0 marks a non-port pin, which reads 0 and ignores writes.
 */
#include "hal/gpio_api.h"
#include "hal/register_seam.h"
#include "targets/lpc1768/port_pins.h"

using namespace lpc1768;

extern "C" {

gpio_pin_t gpio_pin(PinName pin) {
    if (!pin_is_port_pin(pin)) {
        return gpio_pin_t{NC, 0, 0};
    }
    return gpio_pin_t{pin, port_register(pin, 0), pin_mask(pin)};
}

int gpio_read(gpio_pin_t pin) {
    if (pin.port == 0) {
        return 0;
    }
    return (reg_read32(pin.port + GPIO_FIOPIN) & pin.mask) != 0 ? 1 : 0;
}

void gpio_write(gpio_pin_t pin, int value) {
    if (pin.port == 0) {
        return;
    }
    reg_write32(pin.port + (value != 0 ? GPIO_FIOSET : GPIO_FIOCLR), pin.mask);
}

}  // extern "C"
