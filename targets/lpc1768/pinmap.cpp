#include "hal/pinmap.h"

#include "chip/lpc1768.h"
#include "hal/platform_exit.h"
#include "targets/lpc1768/pin_open_drain.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

// The register of `pin` in a bank of 2-bit-per-pin registers starting at `first`.
uint32_t pincon_register(PinName pin, uint32_t first) {
    const uint32_t index = static_cast<uint32_t>(pin) - PORT_PIN_BASE;
    return PINCON_BASE + first + PINCON_REGISTER_STRIDE * pincon_register_index(index / 32, index % 32);
}

uint32_t pincon_shift(PinName pin) {
    return pincon_field_shift((static_cast<uint32_t>(pin) - PORT_PIN_BASE) % 32);
}

void pincon_set(PinName pin, uint32_t first, uint32_t value) {
    if (!pin_is_port_pin(pin)) {
        return;
    }
    const uint32_t shift = pincon_shift(pin);
    reg_update32(pincon_register(pin, first), PINCON_FIELD_MASK << shift, value << shift);
}

const PinMap* find_row(PinName pin, const PinMap* map) {
    for (; map->pin != NC; ++map) {
        if (map->pin == pin) {
            return map;
        }
    }
    platform_fatal("pinmap not found for peripheral");
}

}  // namespace

extern "C" {

// Whatever takes the pin starts with a push-pull output: open-drain is I2C's alone (i2c_init
// sets it afterwards), and a UART or GPIO output left open-drain could not drive high.
void pin_function(PinName pin, int function) {
    pincon_set(pin, PINCON_PINSEL0, static_cast<uint32_t>(function) & PINCON_FIELD_MASK);
    pin_open_drain(pin, false);
}

// P0.27-P0.30 have no pull resistors, and their PINMODE bits are reserved: nothing to set.
void pin_mode(PinName pin, PinMode mode) {
    const uint32_t index = static_cast<uint32_t>(pin) - PORT_PIN_BASE;
    if (pin_is_port_pin(pin) && index / 32 == 0 && (PORT0_PINS_WITHOUT_PULL >> (index % 32)) & 1) {
        return;
    }
    pincon_set(pin, PINCON_PINMODE0, static_cast<uint32_t>(mode) & PINCON_FIELD_MASK);
}

uint32_t pinmap_peripheral(PinName pin, const PinMap* map) {
    if (pin == NC) {
        return PERIPHERAL_NC;
    }
    return find_row(pin, map)->peripheral;
}

uint32_t pinmap_merge(uint32_t a, uint32_t b) {
    if (a == b || b == PERIPHERAL_NC) {
        return a;
    }
    if (a == PERIPHERAL_NC) {
        return b;
    }
    platform_fatal("pinmap mis-match");
}

void pinmap_pinout(PinName pin, const PinMap* map) {
    if (pin == NC) {
        return;
    }
    pin_function(pin, find_row(pin, map)->function);
    pin_mode(pin, PullNone);
}

}  // extern "C"
