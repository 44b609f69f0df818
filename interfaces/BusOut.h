#ifndef KESTREVANE_INTERFACES_BUSOUT_H
#define KESTREVANE_INTERFACES_BUSOUT_H

#include "hal/PinNames.h"
#include "interfaces/DigitalOut.h"
#include "interfaces/pin_bus.h"
#include "rpc/Base.h"

namespace kestrevane {

// A bus that drives up to 16 pins as one value.
// Position i is bit i; the pin objects are unnamed and owned by the bus.
class BusOut : public Base {
public:
    BusOut(PinName p0, PinName p1, PinName p2, PinName p3, PinName p4, PinName p5, PinName p6,
           PinName p7, PinName p8, PinName p9, PinName p10, PinName p11, PinName p12, PinName p13,
           PinName p14, PinName p15, const char* name = nullptr);
    ~BusOut() override;
    BusOut(const BusOut&) = delete;
    BusOut& operator=(const BusOut&) = delete;

    void write(int value);
    int read();

    static void construct(const char* arguments, char* result);

    const rpc_method* get_rpc_methods() override;
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

protected:
    DigitalOut* _pins[kBusWidth];
};

}  // namespace kestrevane

#endif
