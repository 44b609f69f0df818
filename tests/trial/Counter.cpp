/*
 * Makes a simple count callable by RPC, with a method table for calls and a class record for
 * creation.
 */
#include "tests/trial/Counter.h"

#include "rpc/rpc.h"

namespace kestrevane {

Counter::Counter(const char* name) : Base(name), _count(0) {}

void Counter::add() { ++_count; }

int Counter::read() { return _count; }

// The end entry continues into Base's table.
const rpc_method Counter::rpc_methods[] = {
    {"add", &rpc_method_caller<Counter, &Counter::add>},
    {"read", &rpc_method_caller<int, Counter, &Counter::read>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class Counter::rpc_record = rpc_class_with_new<&rpc_constructor<Counter, const char*>>("Counter");

}  // namespace kestrevane
