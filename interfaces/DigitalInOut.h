#ifndef KESTREVANE_INTERFACES_DIGITALINOUT_H
#define KESTREVANE_INTERFACES_DIGITALINOUT_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// One GPIO pin that switches between input (pull-down) and output; starts as an input.
// Writes while it is an input only set the latch, which shows once it becomes an output.
class DigitalInOut : public Base {
public:
    DigitalInOut(PinName pin, const char* name = nullptr);

    void write(int value);
    int read();
    void input();
    void output();

    const rpc_method* get_rpc_methods() override;
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

protected:
    PinName _pin = NC;
    uint32_t _port = 0;
    uint32_t _mask = 0;
};

}  // namespace kestrevane

#endif
