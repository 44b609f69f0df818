#ifndef KESTREVANE_INTERFACES_DIGITALINOUT_H
#define KESTREVANE_INTERFACES_DIGITALINOUT_H

#include "hal/PinNames.h"
#include "hal/gpio_api.h"
#include "rpc/Base.h"

namespace kestrevane {

// One GPIO pin that switches between input (pull-down) and output; starts as an input.
// Writes while it is an input only set the latch, which shows once it becomes an output.
class DigitalInOut : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    DigitalInOut(PinName pin, const char* name = nullptr);

    void write(int value);
    int read();
    // Both redo the pin's whole set-up (function, pull resistor, direction); NC does nothing.
    void input();
    void output();

protected:
    gpio_pin_t _gpio;
};

}  // namespace kestrevane

#endif
