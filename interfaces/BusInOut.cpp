#include "interfaces/BusInOut.h"

#include "rpc/rpc.h"

namespace kestrevane {

BusInOut::BusInOut(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5,
                   PinName p6, PinName p7, PinName p8, PinName p9, PinName p10, PinName p11,
                   PinName p12, PinName p13, PinName p14, PinName p15, const char* name)
    : Base(name) {
    const PinName pins[kBusWidth] = {p0, p1, p2, p3, p4, p5, p6, p7,
                                     p8, p9, p10, p11, p12, p13, p14, p15};
    bus_create_pins(_pins, pins);
}

BusInOut::~BusInOut() { bus_delete_pins(_pins); }

void BusInOut::write(int value) { bus_write(_pins, value); }

int BusInOut::read() { return bus_read(_pins); }

void BusInOut::construct(const char* arguments, char* result) {
    bus_construct<BusInOut>(arguments, result);
}

const rpc_method BusInOut::rpc_methods[] = {
    {"write", &rpc_method_caller<BusInOut, int, &BusInOut::write>},
    {"read", &rpc_method_caller<int, BusInOut, &BusInOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* BusInOut::get_rpc_methods() { return rpc_methods; }

rpc_class* BusInOut::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &BusInOut::construct},
        {nullptr, nullptr},
    };
    static rpc_class c = {"BusInOut", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
