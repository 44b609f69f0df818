#include "interfaces/BusIn.h"

namespace kestrevane {

template <>
const rpc_method BusIn::rpc_methods[] = {
    {"read", &rpc_method_caller<int, BusIn, &BusIn::read>},
    // No link to Base: a BusIn answers only "read", never "delete"; "clear" removes it.
    rpc_method_end(),
};

template <>
rpc_class BusIn::rpc_record = rpc_class_with_new<&BusIn::construct>("BusIn");

}  // namespace kestrevane
