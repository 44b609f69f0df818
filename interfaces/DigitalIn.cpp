/*
 * Resolves the pin once at construction; reads, direct or by RPC, use that stored value.
 */
#include "interfaces/DigitalIn.h"

#include "rpc/rpc.h"

namespace kestrevane {

DigitalIn::DigitalIn(PinName pin, const char* name) : Base(name), _gpio(gpio_pin(pin)) {
    // gpio_pin only computes, so the pin becomes an input here.
    gpio_input(_gpio.pin);
}

int DigitalIn::read() { return gpio_read(_gpio); }

const rpc_method DigitalIn::rpc_methods[] = {
    {"read", &rpc_method_caller<int, DigitalIn, &DigitalIn::read>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class DigitalIn::rpc_record =
    rpc_class_with_new<&rpc_constructor<DigitalIn, PinName, const char*>>("DigitalIn");

}  // namespace kestrevane
