/*
 * Wraps one pin whose direction can change at run time, starting as an input, and offers the same
 * four operations by RPC.
 */
#include "interfaces/DigitalInOut.h"

#include "rpc/rpc.h"

namespace kestrevane {

DigitalInOut::DigitalInOut(PinName pin, const char* name) : Base(name), _gpio(gpio_pin(pin)) {
    gpio_input(_gpio.pin);
}

// Sets only the latch; the direction stays as it is.
void DigitalInOut::write(int value) { gpio_write(_gpio, value); }

// Takes the level on the pin, not the latch, so an input may differ from the last write.
int DigitalInOut::read() { return gpio_read(_gpio); }

void DigitalInOut::input() { gpio_input(_gpio.pin); }

// The latch is kept, so write(1) before output() makes the pin start high.
void DigitalInOut::output() { gpio_output(_gpio.pin); }

const rpc_method DigitalInOut::rpc_methods[] = {
    {"write", &rpc_method_caller<DigitalInOut, int, &DigitalInOut::write>},
    {"read", &rpc_method_caller<int, DigitalInOut, &DigitalInOut::read>},
    {"input", &rpc_method_caller<DigitalInOut, &DigitalInOut::input>},
    {"output", &rpc_method_caller<DigitalInOut, &DigitalInOut::output>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class DigitalInOut::rpc_record =
    rpc_class_with_new<&rpc_constructor<DigitalInOut, PinName, const char*>>("DigitalInOut");

}  // namespace kestrevane
