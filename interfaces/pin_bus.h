#ifndef KESTREVANE_INTERFACES_PIN_BUS_H
#define KESTREVANE_INTERFACES_PIN_BUS_H

// BusOut, BusIn and BusInOut are one implementation over their pin class: the pin objects of
// up to 16 positions (position i is bit i of the value), their reads and writes, and the
// hand-written "new" that reads the pin list and then the name. Each bus states only its
// method table and its record (in BusOut.cpp, BusIn.cpp, BusInOut.cpp).

#include <stddef.h>

#include <utility>

#include "hal/PinNames.h"
#include "rpc/Base.h"
#include "rpc/rpc.h"

namespace kestrevane {

constexpr int kBusWidth = 16;

template <class Pin>
class PinBus : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    // One unnamed pin object per connected position; NC positions stay null.
    PinBus(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5, PinName p6,
           PinName p7, PinName p8, PinName p9, PinName p10, PinName p11, PinName p12, PinName p13,
           PinName p14, PinName p15, const char* name = nullptr)
        : Base(name) {
        const PinName pins[kBusWidth] = {p0, p1, p2,  p3,  p4,  p5,  p6,  p7,
                                         p8, p9, p10, p11, p12, p13, p14, p15};
        for (int i = 0; i < kBusWidth; ++i) {
            _pins[i] = pins[i] == NC ? nullptr : new Pin(pins[i], nullptr);
        }
    }

    ~PinBus() override {
        for (Pin* pin : _pins) delete pin;
    }

    // Positions are written one after the other, so a pin listed twice ends at its last bit.
    // Only for buses whose pins write.
    void write(int value) {
        for (int i = 0; i < kBusWidth; ++i) {
            if (_pins[i] != nullptr) _pins[i]->write((value >> i) & 1);
        }
    }

    int read() {
        int value = 0;
        for (int i = 0; i < kBusWidth; ++i) {
            if (_pins[i] != nullptr && _pins[i]->read() != 0) value |= 1 << i;
        }
        return value;
    }

    // "new": up to 16 pin words, then the name. A pin word is a run of word characters, so a
    // quoted name ends the list early (every later position is NC) while a bare name is only
    // read as the 17th word.
    static void construct(const char* arguments, char* result) {
        PinName pins[kBusWidth];
        const char* cursor = arguments;
        for (PinName& pin : pins) {
            cursor = next_arg(cursor);
            pin = parse_arg<PinName>(cursor, &cursor);
        }
        cursor = next_arg(cursor);
        const char* name = parse_arg<const char*>(cursor, nullptr);
        write_result<const char*>(create(pins, name, std::make_index_sequence<kBusWidth>()), result);
    }

protected:
    Pin* _pins[kBusWidth];

private:
    template <size_t... I>
    static const char* create(const PinName (&pins)[kBusWidth], const char* name,
                              std::index_sequence<I...>) {
        return Base::construct<PinBus>(pins[I]..., name);
    }
};

}  // namespace kestrevane

#endif
