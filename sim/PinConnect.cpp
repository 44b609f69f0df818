/*
 * Holds the pin selection, mode and open-drain registers and turns the selections into lookup
 * tables. Each accepted write runs route, which rebuilds functions_, routed_ and carriers_ from
 * the registers and the chip's function table, so asking for a pin's function or a signal's
 * carrier needs no search. Pull and open-drain queries read the registers directly. A SignalId
 * from signal can be kept, since the numbering depends only on the fixed table.
 */
#include "sim/PinConnect.h"

namespace sim {

using namespace lpc1768;

namespace {

PinIndex entry_pin(const PinFunction& entry) { return entry.port * 32 + entry.pin; }

bool same_signal(const PinFunction& a, const PinFunction& b) {
    return a.block == b.block && a.kind == b.kind && a.unit == b.unit;
}

uint32_t field(const Storage& registers, uint32_t first, PinIndex pin) {
    uint32_t offset = first + PINCON_REGISTER_STRIDE * pincon_register_index(pin_port(pin), pin_bit(pin));
    return (registers.get(offset) >> pincon_field_shift(pin_bit(pin))) & PINCON_FIELD_MASK;
}

}  // namespace

PinConnect::PinConnect() : Peripheral(BlockId::PINCON, kWriteMovesGpioPins | kWriteMovesPins | kWriteRoutesPins) {
    // All zero at reset: GPIO, pull-up, push-pull.
    registers_.add_range(PINCON_PINSEL0, PINCON_PINSEL10, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_PINMODE0, PINCON_PINMODE9, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_PINMODE_OD0, PINCON_PINMODE_OD4, PINCON_REGISTER_STRIDE, 0);
    registers_.add_range(PINCON_I2CPADCFG, PINCON_I2CPADCFG, PINCON_REGISTER_STRIDE, 0);
    // A signal's number is the first entry that names it.
    for (std::size_t i = 0; i < kEntries; ++i) {
        // The search needs no bound, since entry i matches itself at the latest. Entries that
        // offer one signal on different pins share the lowest number.
        SignalId first = 0;
        while (!same_signal(PIN_FUNCTIONS[first], PIN_FUNCTIONS[i])) ++first;
        entry_signals_[i] = first;
    }
    route();
}

bool PinConnect::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    // A reserved bit counts only if its lane is written. The violation is recorded, yet the write
    // still goes ahead.
    if (offset == PINCON_PINMODE1 && (value & lanes & PINMODE1_RESERVED_MASK) != 0) {
        violate("reserved PINMODE bits written");
    }
    if (!registers_.write(offset, value, lanes)) return false;
    route();
    return true;
}

void PinConnect::route() {
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        functions_[pin] = static_cast<uint8_t>(field(registers_, PINCON_PINSEL0, pin));
        routed_[pin] = nullptr;
    }
    // Must be cleared before the table pass, which fills only empty slots: a stale carrier would
    // otherwise survive a changed selection.
    carriers_.fill(kNoPin);
    for (std::size_t i = 0; i < kEntries; ++i) {
        const PinFunction& entry = PIN_FUNCTIONS[i];
        const PinIndex pin = entry_pin(entry);
        if (functions_[pin] != entry.function) continue;
        if (routed_[pin] == nullptr) routed_[pin] = &entry;
        PinIndex& carrier = carriers_[entry_signals_[i]];
        if (carrier == kNoPin) carrier = pin;
    }
}

Pull PinConnect::pull(PinIndex pin) const {
    if (pin_port(pin) == 0 && (PORT0_PINS_WITHOUT_PULL >> pin_bit(pin)) & 1) return Pull::None;
    switch (field(registers_, PINCON_PINMODE0, pin)) {
    case PINMODE_PULLUP: return Pull::Up;
    case PINMODE_REPEATER: return Pull::Repeater;
    case PINMODE_NONE: return Pull::None;
    default: return Pull::Down;
    }
}

bool PinConnect::open_drain_selected(PinIndex pin) const {
    uint32_t od = registers_.get(PINCON_PINMODE_OD0 + PINCON_REGISTER_STRIDE * pin_port(pin));
    return (od >> pin_bit(pin)) & 1;
}

bool PinConnect::open_drain(PinIndex pin) const {
    const bool pad = pin_port(pin) == 0 && (PORT0_OPEN_DRAIN_PADS >> pin_bit(pin)) & 1;
    return pad || open_drain_selected(pin);
}

bool PinConnect::at_reset(PinIndex pin) const {
    // Tests the raw mode field and open-drain bit rather than pull and open_drain, so a pin
    // without a resistor, or one with a fixed open-drain pad, can still count as at reset.
    return functions_[pin] == FUNC_GPIO && field(registers_, PINCON_PINMODE0, pin) == PINMODE_PULLUP &&
           !open_drain_selected(pin);
}

SignalId PinConnect::signal(BlockId block, SignalKind kind, unsigned unit) const {
    // The leading fields are fillers, as same_signal compares only block, kind and unit.
    const PinFunction wanted{0, 0, 0, 0, "", block, kind, static_cast<uint8_t>(unit)};
    SignalId first = 0;
    while (first < kEntries && !same_signal(PIN_FUNCTIONS[first], wanted)) ++first;
    return first;  // kEntries, never routed, for a signal the table lacks
}

}  // namespace sim
