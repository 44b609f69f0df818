#ifndef KESTREVANE_INTERFACES_DIGITALOUT_H
#define KESTREVANE_INTERFACES_DIGITALOUT_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// One GPIO pin driven as an output; construction leaves the output latch as it is.
class DigitalOut : public Base {
public:
    DigitalOut(PinName pin, const char* name = nullptr);

    void write(int value);
    int read();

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
