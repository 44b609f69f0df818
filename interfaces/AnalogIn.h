#ifndef KESTREVANE_INTERFACES_ANALOGIN_H
#define KESTREVANE_INTERFACES_ANALOGIN_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// One ADC channel; every read starts a conversion of its own.
class AnalogIn : public Base {
public:
    AnalogIn(PinName pin, const char* name = nullptr);

    float read();
    unsigned short read_u16();

    const rpc_method* get_rpc_methods() override;
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

protected:
    uint8_t _channel;
};

}  // namespace kestrevane

#endif
