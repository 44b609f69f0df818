/*
 * Sets one pin to output at construction, then passes each write and read straight to the GPIO
 * layer, for C++ callers and text commands alike.
 */
#include "interfaces/DigitalOut.h"

#include "rpc/rpc.h"

namespace kestrevane {

DigitalOut::DigitalOut(PinName pin, const char* name) : Base(name), _gpio(gpio_pin(pin)) {
    gpio_output(_gpio.pin);
}

void DigitalOut::write(int value) { gpio_write(_gpio, value); }

int DigitalOut::read() { return gpio_read(_gpio); }

// The end entry continues the search in Base's table, which supplies "delete".
const rpc_method DigitalOut::rpc_methods[] = {
    {"write", &rpc_method_caller<DigitalOut, int, &DigitalOut::write>},
    {"read", &rpc_method_caller<int, DigitalOut, &DigitalOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class DigitalOut::rpc_record =
    rpc_class_with_new<&rpc_constructor<DigitalOut, PinName, const char*>>("DigitalOut");

}  // namespace kestrevane
