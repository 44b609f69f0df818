#include "interfaces/BusOut.h"

#include "rpc/rpc.h"

namespace kestrevane {

BusOut::BusOut(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5, PinName p6,
               PinName p7, PinName p8, PinName p9, PinName p10, PinName p11, PinName p12,
               PinName p13, PinName p14, PinName p15, const char* name)
    : Base(name) {
    const PinName pins[kBusWidth] = {p0, p1, p2, p3, p4, p5, p6, p7,
                                     p8, p9, p10, p11, p12, p13, p14, p15};
    bus_create_pins(_pins, pins);
}

BusOut::~BusOut() { bus_delete_pins(_pins); }

void BusOut::write(int value) { bus_write(_pins, value); }

int BusOut::read() { return bus_read(_pins); }

void BusOut::construct(const char* arguments, char* result) {
    bus_construct<BusOut>(arguments, result);
}

const rpc_method BusOut::rpc_methods[] = {
    {"write", &rpc_method_caller<BusOut, int, &BusOut::write>},
    {"read", &rpc_method_caller<int, BusOut, &BusOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* BusOut::get_rpc_methods() { return rpc_methods; }

rpc_class* BusOut::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &BusOut::construct},
        {nullptr, nullptr},
    };
    static rpc_class c = {"BusOut", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
