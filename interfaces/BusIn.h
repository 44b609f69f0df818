#ifndef KESTREVANE_INTERFACES_BUSIN_H
#define KESTREVANE_INTERFACES_BUSIN_H

#include "interfaces/DigitalIn.h"
#include "interfaces/pin_bus.h"

namespace kestrevane {

// A bus that reads up to 16 input pins (pull-down) as one value.
using BusIn = PinBus<DigitalIn>;

template <> rpc_class BusIn::rpc_record;
template <> const rpc_method BusIn::rpc_methods[];

}  // namespace kestrevane

#endif
