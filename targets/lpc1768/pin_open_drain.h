#ifndef KESTREVANE_TARGETS_LPC1768_PIN_OPEN_DRAIN_H
#define KESTREVANE_TARGETS_LPC1768_PIN_OPEN_DRAIN_H

// A port pin's output mode in PINMODE_ODp: push-pull (reset) or open-drain, one bit per pin.

#include <cstdint>

#include "chip/lpc1768.h"
#include "hal/PinNames.h"
#include "targets/lpc1768/registers.h"

namespace lpc1768 {

// NC and other non-port pins do nothing.
inline void pin_open_drain(PinName pin, bool open_drain) {
    if (!pin_is_port_pin(pin)) {
        return;
    }
    const uint32_t index = static_cast<uint32_t>(pin) - PORT_PIN_BASE;
    const uint32_t address = PINCON_BASE + PINCON_PINMODE_OD0 + PINCON_REGISTER_STRIDE * (index / 32);
    if (open_drain) {
        reg_set_bits32(address, 1u << (index % 32));
    } else {
        reg_clear_bits32(address, 1u << (index % 32));
    }
}

}  // namespace lpc1768

#endif
