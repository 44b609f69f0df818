#include "interfaces/AnalogIn.h"

#include "hal/analogin_api.h"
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

rpc_class AnalogIn::rpc_record =
    rpc_class_with_new<&rpc_constructor<AnalogIn, PinName, const char*>>("AnalogIn");

}  // namespace kestrevane
