/*
 * Supplies the RPC method table and class record of PinBus<DigitalOut>.
 */
#include "interfaces/BusOut.h"

namespace kestrevane {

template <>
const rpc_method BusOut::rpc_methods[] = {
    {"write", &rpc_method_caller<BusOut, int, &BusOut::write>},
    {"read", &rpc_method_caller<int, BusOut, &BusOut::read>},
    rpc_method_end(&rpc_super<Base>),
};

// Creation goes through the bus's own construct, not the rpc_constructor the single pins use.
template <>
rpc_class BusOut::rpc_record = rpc_class_with_new<&BusOut::construct>("BusOut");

}  // namespace kestrevane
