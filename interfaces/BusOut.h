#ifndef KESTREVANE_INTERFACES_BUSOUT_H
#define KESTREVANE_INTERFACES_BUSOUT_H

#include "interfaces/DigitalOut.h"
#include "interfaces/pin_bus.h"

namespace kestrevane {

// A bus that drives up to 16 pins as one value.
using BusOut = PinBus<DigitalOut>;

template <> rpc_class BusOut::rpc_record;
template <> const rpc_method BusOut::rpc_methods[];

}  // namespace kestrevane

#endif
