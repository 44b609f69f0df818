#ifndef KESTREVANE_INTERFACES_BUSIN_H
#define KESTREVANE_INTERFACES_BUSIN_H

#include "hal/PinNames.h"
#include "interfaces/DigitalIn.h"
#include "interfaces/pin_bus.h"
#include "rpc/Base.h"

namespace kestrevane {

// A bus that reads up to 16 input pins (pull-down) as one value.
// Position i is bit i; the pin objects are unnamed and owned by the bus.
class BusIn : public Base {
public:
    BusIn(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5, PinName p6,
          PinName p7, PinName p8, PinName p9, PinName p10, PinName p11, PinName p12, PinName p13,
          PinName p14, PinName p15, const char* name = nullptr);
    ~BusIn() override;
    BusIn(const BusIn&) = delete;
    BusIn& operator=(const BusIn&) = delete;

    int read();

    static void construct(const char* arguments, char* result);

    const rpc_method* get_rpc_methods() override;
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

protected:
    DigitalIn* _pins[kBusWidth];
};

}  // namespace kestrevane

#endif
