#ifndef KESTREVANE_TARGETS_LPC1768_PORT_PINS_H
#define KESTREVANE_TARGETS_LPC1768_PORT_PINS_H

// A port pin's PinName is its GPIO port block's address plus its bit number.

#include <cstdint>

#include "hal/PinNames.h"

namespace lpc1768 {

inline uint32_t port_register(PinName pin, uint32_t offset) { return (static_cast<uint32_t>(pin) & ~31u) + offset; }
inline uint32_t pin_mask(PinName pin) { return 1u << (static_cast<uint32_t>(pin) & 31u); }

}  // namespace lpc1768

#endif
