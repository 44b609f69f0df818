#ifndef KESTREVANE_TARGETS_LPC1768_PORT_PINS_H
#define KESTREVANE_TARGETS_LPC1768_PORT_PINS_H

// A port pin's PinName is its GPIO port block's address plus its bit number.

#include <cstdint>

#include "chip/gpio.h"
#include "hal/PinNames.h"

namespace lpc1768 {

// The hardware layer's pin names count on the register map's layout of the ports.
static_assert(PORT_PIN_BASE == GPIO_BASE, "pin names start at port 0's GPIO block");
static_assert(PORT_PIN_STRIDE == GPIO_PORT_STRIDE, "one GPIO block a port");
static_assert(PORT_PIN_STRIDE == 32, "the low five bits of a pin name are its bit");
static_assert(PORT_PIN_COUNT == GPIO_PORT_COUNT * 32, "32 pins a port");

inline uint32_t port_register(PinName pin, uint32_t offset) { return (static_cast<uint32_t>(pin) & ~31u) + offset; }
inline uint32_t pin_mask(PinName pin) { return 1u << (static_cast<uint32_t>(pin) & 31u); }

}  // namespace lpc1768

#endif
