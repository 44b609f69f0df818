#ifndef KESTREVANE_INTERFACES_PIN_BUS_H
#define KESTREVANE_INTERFACES_PIN_BUS_H

// What BusOut, BusIn and BusInOut share: the pin objects of up to 16 positions (position i
// is bit i of the value), their reads and writes, and the hand-written "new" that reads the
// pin list and then the name.

#include <stddef.h>

#include <utility>

#include "hal/PinNames.h"
#include "rpc/Base.h"
#include "rpc/rpc.h"

namespace kestrevane {

constexpr int kBusWidth = 16;

// One unnamed pin object per connected position; NC positions stay null.
template <class Pin>
void bus_create_pins(Pin* (&pins)[kBusWidth], const PinName (&names)[kBusWidth]) {
    for (int i = 0; i < kBusWidth; ++i) {
        pins[i] = names[i] == NC ? nullptr : new Pin(names[i], nullptr);
    }
}

template <class Pin>
void bus_delete_pins(Pin* (&pins)[kBusWidth]) {
    for (Pin* pin : pins) delete pin;
}

// Positions are written one after the other, so a pin listed twice ends at its last bit.
template <class Pin>
void bus_write(Pin* const (&pins)[kBusWidth], int value) {
    for (int i = 0; i < kBusWidth; ++i) {
        if (pins[i] != nullptr) pins[i]->write((value >> i) & 1);
    }
}

template <class Pin>
int bus_read(Pin* const (&pins)[kBusWidth]) {
    int value = 0;
    for (int i = 0; i < kBusWidth; ++i) {
        if (pins[i] != nullptr && pins[i]->read() != 0) value |= 1 << i;
    }
    return value;
}

template <class Bus, size_t... I>
const char* bus_new(const PinName (&pins)[kBusWidth], const char* name,
                    std::index_sequence<I...>) {
    return Base::construct<Bus>(pins[I]..., name);
}

// Up to 16 pin words, then the name. A pin word is a run of word characters, so a quoted
// name ends the list early (every later position is NC) while a bare name is only read as
// the 17th word.
template <class Bus>
void bus_construct(const char* arguments, char* result) {
    PinName pins[kBusWidth];
    const char* cursor = arguments;
    for (PinName& pin : pins) {
        cursor = next_arg(cursor);
        pin = parse_arg<PinName>(cursor, &cursor);
    }
    cursor = next_arg(cursor);
    const char* name = parse_arg<const char*>(cursor, nullptr);

    write_result<const char*>(bus_new<Bus>(pins, name, std::make_index_sequence<kBusWidth>()),
                              result);
}

}  // namespace kestrevane

#endif
