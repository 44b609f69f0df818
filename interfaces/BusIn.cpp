#include "interfaces/BusIn.h"

#include "rpc/rpc.h"

namespace kestrevane {

BusIn::BusIn(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5, PinName p6,
             PinName p7, PinName p8, PinName p9, PinName p10, PinName p11, PinName p12,
             PinName p13, PinName p14, PinName p15, const char* name)
    : Base(name) {
    const PinName pins[kBusWidth] = {p0, p1, p2, p3, p4, p5, p6, p7,
                                     p8, p9, p10, p11, p12, p13, p14, p15};
    bus_create_pins(_pins, pins);
}

BusIn::~BusIn() { bus_delete_pins(_pins); }

int BusIn::read() { return bus_read(_pins); }

void BusIn::construct(const char* arguments, char* result) {
    bus_construct<BusIn>(arguments, result);
}

const rpc_method BusIn::rpc_methods[] = {
    {"read", &rpc_method_caller<int, BusIn, &BusIn::read>},
    // No link to Base: a BusIn answers only "read", never "delete"; "clear" removes it.
    rpc_method_end(),
};

const rpc_method* BusIn::get_rpc_methods() { return rpc_methods; }

rpc_class* BusIn::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &BusIn::construct},
        {nullptr, nullptr},
    };
    static rpc_class c = {"BusIn", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
