#include "interfaces/DigitalOut.h"

#include "hal/gpio_api.h"
#include "interfaces/port_pin.h"
#include "rpc/rpc.h"

namespace kestrevane {

DigitalOut::DigitalOut(PinName pin, const char* name) : Base(name) {
    pin = port_pin_or_nc(pin);
    if (pin == NC) return;
    _pin = pin;
    _port = port_block_of(_pin);
    gpio_output(_pin);
    _mask = port_mask_of(_pin);
}

void DigitalOut::write(int value) { port_pin_write(_port, _mask, value); }

int DigitalOut::read() { return port_pin_read(_port, _mask); }

const rpc_method DigitalOut::rpc_methods[] = {
    {"write", &rpc_method_caller<DigitalOut, int, &DigitalOut::write>},
    {"read", &rpc_method_caller<int, DigitalOut, &DigitalOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* DigitalOut::get_rpc_methods() { return rpc_methods; }

rpc_class* DigitalOut::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, const char*,
                                     &Base::construct<DigitalOut, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"DigitalOut", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
