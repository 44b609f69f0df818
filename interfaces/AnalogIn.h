#ifndef KESTREVANE_INTERFACES_ANALOGIN_H
#define KESTREVANE_INTERFACES_ANALOGIN_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// One ADC channel; every read starts a conversion of its own.
class AnalogIn : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    AnalogIn(PinName pin, const char* name = nullptr);

    float read();
    unsigned short read_u16();

protected:
    uint8_t _channel;
};

}  // namespace kestrevane

#endif
