/*
 * Supplies the RPC method table and class record of PinBus<DigitalInOut>.
 */
#include "interfaces/BusInOut.h"

namespace kestrevane {

// Has no input or output entry, unlike DigitalInOut, so RPC cannot turn the pins through the bus.
template <>
const rpc_method BusInOut::rpc_methods[] = {
    {"write", &rpc_method_caller<BusInOut, int, &BusInOut::write>},
    {"read", &rpc_method_caller<int, BusInOut, &BusInOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

template <>
rpc_class BusInOut::rpc_record = rpc_class_with_new<&BusInOut::construct>("BusInOut");

}  // namespace kestrevane
