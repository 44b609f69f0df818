#ifndef KESTREVANE_RPC_RECORDS_H
#define KESTREVANE_RPC_RECORDS_H

namespace kestrevane {

class Base;

// The two fixed shapes every table entry calls, and the link from a method table to the next.
using function_adapter = void (*)(const char* arguments, char* result);
using method_adapter = void (*)(Base* object, const char* arguments, char* result);

struct rpc_method;
using super_function = const rpc_method* (*)(Base* object);

// One class function; a table of them ends with {nullptr, nullptr}.
struct rpc_function {
    const char* name;
    function_adapter caller;
};

// One registered class. Writable: `next` is set when the class is registered.
struct rpc_class {
    const char* name;
    const rpc_function* static_functions;
    rpc_class* next;
};

// One object method. A table ends with rpc_method_end(): a null name and, in `super`, the
// function that yields the next table of the chain, or null when the chain ends there.
// The link has a slot of its own, so no entry is ever read as something it is not.
struct rpc_method {
    const char* name;
    method_adapter caller;
    super_function super = nullptr;
};

constexpr rpc_method rpc_method_end(super_function super = nullptr) {
    return rpc_method{nullptr, nullptr, super};
}

// The function table of a class whose one function is "new".
template<function_adapter make>
inline constexpr rpc_function rpc_new_function[] = {{"new", make}, {nullptr, nullptr}};

// The record of a class that commands create with "new". A constant expression, so a record
// initialised with it is in place before any constructor runs.
template<function_adapter make>
constexpr rpc_class rpc_class_with_new(const char* name) {
    return rpc_class{name, rpc_new_function<make>, nullptr};
}

}  // namespace kestrevane

#endif
