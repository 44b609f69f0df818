#include "interfaces/AnalogOut.h"

#include "hal/analogout_api.h"
#include "rpc/rpc.h"

namespace kestrevane {

AnalogOut::AnalogOut(PinName pin, const char* name)
    : Base(name), _channel(analogout_init(port_pin_or_nc(pin))) {}

// The platform ignores the channel: an object made on NC drives the one DAC like any other.
float AnalogOut::read() { return analogout_read(_channel); }

void AnalogOut::write(float value) { analogout_write(_channel, value); }

void AnalogOut::write_u16(unsigned short value) { analogout_write_u16(_channel, value); }

const rpc_method AnalogOut::rpc_methods[] = {
    {"read", &rpc_method_caller<float, AnalogOut, &AnalogOut::read>},
    {"write", &rpc_method_caller<AnalogOut, float, &AnalogOut::write>},
    {"write_u16", &rpc_method_caller<AnalogOut, unsigned short, &AnalogOut::write_u16>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class AnalogOut::rpc_record =
    rpc_class_with_new<&rpc_constructor<AnalogOut, PinName, const char*>>("AnalogOut");

}  // namespace kestrevane
