#ifndef KESTREVANE_INTERFACES_BUSINOUT_H
#define KESTREVANE_INTERFACES_BUSINOUT_H

#include "interfaces/DigitalInOut.h"
#include "interfaces/pin_bus.h"

namespace kestrevane {

// A bus that reads and latches up to 16 pins as one value. It never changes direction: its
// pins stay inputs unless another object makes them outputs.
using BusInOut = PinBus<DigitalInOut>;

template <> rpc_class BusInOut::rpc_record;
template <> const rpc_method BusInOut::rpc_methods[];

}  // namespace kestrevane

#endif
