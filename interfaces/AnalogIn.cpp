#include "interfaces/AnalogIn.h"

#include "hal/analogin_api.h"
#include "interfaces/port_pin.h"
#include "rpc/rpc.h"

namespace kestrevane {

AnalogIn::AnalogIn(PinName pin, const char* name)
    : Base(name), _channel(analogin_init(port_pin_or_nc(pin))) {}

// The hardware layer answers 0 for the channel of NC instead of waiting for a conversion.
float AnalogIn::read() { return analogin_read(_channel); }

unsigned short AnalogIn::read_u16() { return analogin_read_u16(_channel); }

const rpc_method AnalogIn::rpc_methods[] = {
    {"read", &rpc_method_caller<float, AnalogIn, &AnalogIn::read>},
    {"read_u16", &rpc_method_caller<unsigned short, AnalogIn, &AnalogIn::read_u16>},
    rpc_method_end(&rpc_super<Base>),
};

const rpc_method* AnalogIn::get_rpc_methods() { return rpc_methods; }

rpc_class* AnalogIn::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, const char*,
                                     &Base::construct<AnalogIn, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"AnalogIn", funcs, nullptr};
    return &c;
}

}  // namespace kestrevane
