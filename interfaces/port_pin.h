#ifndef KESTREVANE_INTERFACES_PORT_PIN_H
#define KESTREVANE_INTERFACES_PORT_PIN_H

// Direct access to one GPIO pin through its port's registers, shared by the digital pin
// classes: one store per write, one load per read, never a read-modify-write.

#include <stdint.h>

#include "chip/gpio.h"
#include "hal/PinNames.h"
#include "hal/register_seam.h"

namespace kestrevane {

// Only port pins reach the hardware layer; any other value is treated as "no pin".
inline PinName port_pin_or_nc(PinName pin) { return pin_is_port_pin(pin) ? pin : NC; }

// A port pin's register block and bit; 0 for both marks an object without a pin.
inline uint32_t port_block_of(PinName pin) { return static_cast<uint32_t>(pin) & ~31u; }
inline uint32_t port_mask_of(PinName pin) { return 1u << (static_cast<uint32_t>(pin) & 31u); }

inline int port_pin_read(uint32_t port, uint32_t mask) {
    if (port == 0) return 0;
    return (reg_read32(port + lpc1768::GPIO_FIOPIN) & mask) != 0 ? 1 : 0;
}

inline void port_pin_write(uint32_t port, uint32_t mask, int value) {
    if (port == 0) return;
    reg_write32(port + (value != 0 ? lpc1768::GPIO_FIOSET : lpc1768::GPIO_FIOCLR), mask);
}

}  // namespace kestrevane

#endif
