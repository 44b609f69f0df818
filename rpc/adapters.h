#ifndef KESTREVANE_RPC_ADAPTERS_H
#define KESTREVANE_RPC_ADAPTERS_H

#include <tuple>
#include <type_traits>

#include "rpc/Base.h"
#include "rpc/codecs.h"

namespace kestrevane {

// The super function that continues a method chain with T's own table.
template<class T>
const rpc_method* rpc_super(Base* object) {
    return static_cast<T*>(object)->T::get_rpc_methods();
}

namespace adapter_detail {

template<class A>
A take_arg(const char*& cursor) {
    cursor = next_arg(cursor);
    return parse_arg<A>(cursor, &cursor);
}

// All arguments are decoded, left to right, before anything is called.
template<class... A>
std::tuple<A...> decode_args([[maybe_unused]] const char* arguments) {
    [[maybe_unused]] const char* cursor = arguments;
    return std::tuple<A...>{take_arg<A>(cursor)...};
}

// A string argument lives for one call only.
inline void release_arg(const char* text) { delete[] text; }
template<class A>
void release_arg(const A&) {}

inline void write_empty(char* result) {
    if (result != nullptr) {
        *result = '\0';
    }
}

// Nothing touches the object once the member has returned: "delete" destroys it in the call.
template<class R, class T, class... A, class Member>
void call_method(Member member, Base* object, const char* arguments, char* result) {
    std::tuple<A...> args = decode_args<A...>(arguments);
    T* target = static_cast<T*>(object);
    auto call = [target, member](A... values) { return (target->*member)(values...); };
    auto release = [](const A&... values) { (release_arg(values), ...); };
    if constexpr (std::is_void<R>::value) {
        std::apply(call, args);
        std::apply(release, args);
        write_empty(result);
    } else {
        R value = std::apply(call, args);
        std::apply(release, args);
        write_result<R>(value, result);
    }
}

// String arguments are not released here: the constructor path hands the name to the object.
template<class R, class... A, class Function>
void call_function(Function function, const char* arguments, char* result) {
    R value = std::apply(function, decode_args<A...>(arguments));
    write_result<R>(value, result);
}

}  // namespace adapter_detail

// Method adapters: result type (when there is one), class, argument types, member.

template<class T, void (T::*member)()>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<void, T>(member, object, arguments, result);
}

template<class R, class T, R (T::*member)()>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<R, T>(member, object, arguments, result);
}

template<class T, class A1, void (T::*member)(A1)>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<void, T, A1>(member, object, arguments, result);
}

template<class R, class T, class A1, R (T::*member)(A1)>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<R, T, A1>(member, object, arguments, result);
}

template<class T, class A1, class A2, void (T::*member)(A1, A2)>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<void, T, A1, A2>(member, object, arguments, result);
}

template<class R, class T, class A1, class A2, R (T::*member)(A1, A2)>
void rpc_method_caller(Base* object, const char* arguments, char* result) {
    adapter_detail::call_method<R, T, A1, A2>(member, object, arguments, result);
}

// Function adapters: result type, argument types, function.

template<class R, class A1, R (*function)(A1)>
void rpc_function_caller(const char* arguments, char* result) {
    adapter_detail::call_function<R, A1>(function, arguments, result);
}

template<class R, class A1, class A2, R (*function)(A1, A2)>
void rpc_function_caller(const char* arguments, char* result) {
    adapter_detail::call_function<R, A1, A2>(function, arguments, result);
}

template<class R, class A1, class A2, class A3, R (*function)(A1, A2, A3)>
void rpc_function_caller(const char* arguments, char* result) {
    adapter_detail::call_function<R, A1, A2, A3>(function, arguments, result);
}

template<class R, class A1, class A2, class A3, class A4, R (*function)(A1, A2, A3, A4)>
void rpc_function_caller(const char* arguments, char* result) {
    adapter_detail::call_function<R, A1, A2, A3, A4>(function, arguments, result);
}

// The function adapter of "new" for the constructor T(A...), the name last: Base::construct
// builds the object and the answer is its name.
template<class T, class... A>
void rpc_constructor(const char* arguments, char* result) {
    adapter_detail::call_function<const char*, A...>(&Base::construct<T, A...>, arguments, result);
}

}  // namespace kestrevane

#endif
