#include "sim/PinConnect.h"

#include <cstring>

namespace sim {

using namespace lpc1768;

PinConnect::PinConnect() {
    // All zero at reset: GPIO, pull-up, push-pull.
    registers_.add_range(PINCON_PINSEL0, PINCON_PINSEL10, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_PINMODE0, PINCON_PINMODE9, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_PINMODE_OD0, PINCON_PINMODE_OD4, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_I2CPADCFG, PINCON_I2CPADCFG, PINCON_REGISTER_STRIDE, 0);
}

static uint32_t field(const Storage& registers, uint32_t first, PinIndex pin) {
    uint32_t offset = first + PINCON_REGISTER_STRIDE * pincon_register_index(pin_port(pin), pin_bit(pin));
    return (registers.get(offset) >> pincon_field_shift(pin_bit(pin))) & PINCON_FIELD_MASK;
}

uint32_t PinConnect::function(PinIndex pin) const { return field(registers_, PINCON_PINSEL0, pin); }

Pull PinConnect::pull(PinIndex pin) const {
    if (pin_port(pin) == 0 && (PORT0_PINS_WITHOUT_PULL >> pin_bit(pin)) & 1) return Pull::None;
    switch (field(registers_, PINCON_PINMODE0, pin)) {
    case PINMODE_PULLUP: return Pull::Up;
    case PINMODE_REPEATER: return Pull::Repeater;
    case PINMODE_NONE: return Pull::None;
    default: return Pull::Down;
    }
}

bool PinConnect::open_drain(PinIndex pin) const {
    uint32_t od = registers_.get(PINCON_PINMODE_OD0 + PINCON_REGISTER_STRIDE * pin_port(pin));
    return (od >> pin_bit(pin)) & 1;
}

const PinFunction* PinConnect::routed(PinIndex pin) const {
    uint32_t selected = function(pin);
    if (selected == FUNC_GPIO) return nullptr;
    for (const PinFunction& entry : PIN_FUNCTIONS) {
        if (entry.port == pin_port(pin) && entry.pin == pin_bit(pin) && entry.function == selected) return &entry;
    }
    return nullptr;
}

bool PinConnect::signal_routed(uint32_t peripheral, const char* signal) const {
    for (const PinFunction& entry : PIN_FUNCTIONS) {
        if (entry.peripheral == peripheral && std::strcmp(entry.signal, signal) == 0 &&
            function(entry.port * 32 + entry.pin) == entry.function) {
            return true;
        }
    }
    return false;
}

}  // namespace sim
