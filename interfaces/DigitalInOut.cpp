#include "interfaces/DigitalInOut.h"

#include "hal/gpio_api.h"
#include "interfaces/port_pin.h"
#include "rpc/rpc.h"

namespace kestrevane {

DigitalInOut::DigitalInOut(PinName pin, const char* name) : Base(name) {
    pin = port_pin_or_nc(pin);
    if (pin == NC) return;
    _pin = pin;
    gpio_input(_pin);
    _port = port_block_of(_pin);
    _mask = port_mask_of(_pin);
}

void DigitalInOut::write(int value) { port_pin_write(_port, _mask, value); }

int DigitalInOut::read() { return port_pin_read(_port, _mask); }

// Both redo the pin's whole set-up (function, pull resistor, direction); NC does nothing.
void DigitalInOut::input() { gpio_input(_pin); }

void DigitalInOut::output() { gpio_output(_pin); }

const rpc_method DigitalInOut::rpc_methods[] = {
    {"write", &rpc_method_caller<DigitalInOut, int, &DigitalInOut::write>},
    {"read", &rpc_method_caller<int, DigitalInOut, &DigitalInOut::read>},
    {"input", &rpc_method_caller<DigitalInOut, &DigitalInOut::input>},
    {"output", &rpc_method_caller<DigitalInOut, &DigitalInOut::output>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* DigitalInOut::get_rpc_methods() { return rpc_methods; }

rpc_class* DigitalInOut::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, const char*,
                                     &Base::construct<DigitalInOut, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"DigitalInOut", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
