#ifndef KESTREVANE_INTERFACES_ANALOGOUT_H
#define KESTREVANE_INTERFACES_ANALOGOUT_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// The board's one DAC, shared by every AnalogOut: creating one resets the output to 0, and
// read answers the converter's value, whoever wrote it.
class AnalogOut : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    AnalogOut(PinName pin, const char* name = nullptr);

    float read();
    void write(float value);
    void write_u16(unsigned short value);

protected:
    uint8_t _channel;
};

}  // namespace kestrevane

#endif
