#include "interfaces/DigitalIn.h"

#include "hal/gpio_api.h"
#include "interfaces/port_pin.h"
#include "rpc/rpc.h"

namespace kestrevane {

DigitalIn::DigitalIn(PinName pin, const char* name) : Base(name) {
    pin = port_pin_or_nc(pin);
    if (pin == NC) return;
    _pin = pin;
    gpio_input(_pin);
    _port = port_block_of(_pin);
    _mask = port_mask_of(_pin);
}

int DigitalIn::read() { return port_pin_read(_port, _mask); }

const rpc_method DigitalIn::rpc_methods[] = {
    {"read", &rpc_method_caller<int, DigitalIn, &DigitalIn::read>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* DigitalIn::get_rpc_methods() { return rpc_methods; }

rpc_class* DigitalIn::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, const char*,
                                     &Base::construct<DigitalIn, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"DigitalIn", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
