/*
 * Binds the members of the test classes to names the rpc entry point can call, and puts five
 * classes on the global class list before the first test runs. A method table pairs each name with
 * an adapter instantiated for one member and closes with rpc_method_end, which either names the
 * parent's rpc_super, to carry the chain on, or takes nothing and stops it. Each get_rpc_class
 * returns a function-local static, so every call yields the same object, valid for the whole
 * program.
 */
#include "tests/unit/rpc/test_classes.h"

#include <cstring>

#include <gtest/gtest.h>

namespace kestrevane::testing {

// The destructor raises this count. RpcTest::SetUp zeroes it after Base::clear, so objects
// destroyed by that clear do not count towards the test.
int Probe::destroyed = 0;
int Leaf::destroyed = 0;

// The template arguments follow the member's shape: a value-returning member puts its return type
// before the class, a void one starts with the class.
const rpc_method Probe::rpc_methods[] = {
    {"write", &rpc_method_caller<Probe, int, &Probe::write>},
    {"read", &rpc_method_caller<int, Probe, &Probe::read>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class* Probe::get_rpc_class() {
    // The first template argument is what construct returns and the rest are the constructor's
    // parameters; the pair of nulls ends the list.
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, const char*,
                                     &Base::construct<Probe, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"Probe", funcs, nullptr};
    return &c;
}

// Void and value-returning members with zero, one or two parameters each get an entry. "scaled"
// binds a virtual member, so on a TripleRecorder an argument of 7 gives 21, not 14.
const rpc_method Recorder::rpc_methods[] = {
    {"touch", &rpc_method_caller<Recorder, &Recorder::touch>},
    {"count", &rpc_method_caller<int, Recorder, &Recorder::count>},
    {"ratio", &rpc_method_caller<float, Recorder, &Recorder::ratio>},
    {"level", &rpc_method_caller<unsigned short, Recorder, &Recorder::level>},
    {"set_int", &rpc_method_caller<Recorder, int, &Recorder::set_int>},
    {"set_float", &rpc_method_caller<Recorder, float, &Recorder::set_float>},
    {"set_level", &rpc_method_caller<Recorder, unsigned short, &Recorder::set_level>},
    {"pair", &rpc_method_caller<Recorder, int, int, &Recorder::pair>},
    {"scaled", &rpc_method_caller<int, Recorder, int, &Recorder::scaled>},
    {"text", &rpc_method_caller<int, Recorder, const char*, &Recorder::text>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class* Recorder::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, const char*,
                                     &Base::construct<Recorder, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"Recorder", funcs, nullptr};
    return &c;
}

// Ending without a parent keeps Base's methods out of reach for this class.
const rpc_method Leaf::rpc_methods[] = {
    {"read", &rpc_method_caller<int, Leaf, &Leaf::read>},
    rpc_method_end(),
};

rpc_class* Leaf::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, PinName, const char*,
                                     &Base::construct<Leaf, PinName, PinName, const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"Leaf", funcs, nullptr};
    return &c;
}

const rpc_method Middle::rpc_methods[] = {
    {"shared", &rpc_method_caller<int, Middle, &Middle::shared>},
    {"middle", &rpc_method_caller<int, Middle, &Middle::middle>},
    rpc_method_end(&rpc_super<Base>),
};

// "shared" is also in Middle's table; this one comes first in the chain, so the answer is 1, not
// 2. "middle" is found only by following the chain.
const rpc_method Layered::rpc_methods[] = {
    {"own", &rpc_method_caller<int, Layered, &Layered::own>},
    {"shared", &rpc_method_caller<int, Layered, &Layered::shared>},
    rpc_method_end(&rpc_super<Middle>),
};

rpc_class* Layered::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"new", &rpc_function_caller<const char*, PinName, PinName, PinName, const char*,
                                     &Base::construct<Layered, PinName, PinName, PinName,
                                                      const char*>>},
        {nullptr, nullptr},
    };
    static rpc_class c = {"Layered", funcs, nullptr};
    return &c;
}

namespace {

void echo_arguments(const char* arguments, char* result) {
    if (result != nullptr) {
        // strncpy writes no terminator when the text fills its limit, hence the explicit one in
        // the last byte.
        std::strncpy(result, arguments, kResultBufferSize - 1);
        result[kResultBufferSize - 1] = '\0';
    }
}

void do_nothing(const char*, char*) {}

}  // namespace

rpc_class* Raw::get_rpc_class() {
    static const rpc_function funcs[] = {
        {"args", &echo_arguments},
        {"nothing", &do_nothing},
        {nullptr, nullptr},
    };
    static rpc_class c = {"Raw", funcs, nullptr};
    return &c;
}

void register_test_classes() {
    Base::add_rpc_class<Probe>();
    Base::add_rpc_class<Recorder>();
    Base::add_rpc_class<Leaf>();
    Base::add_rpc_class<Layered>();
    Base::add_rpc_class<Raw>();
}

namespace {

// The class list is global and never shrinks: register once for the whole program.
class RegisterTestClasses : public ::testing::Environment {
public:
    void SetUp() override { register_test_classes(); }
};

// The initializer makes the call during static initialization, before RUN_ALL_TESTS, and
// googletest takes ownership of the object.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new RegisterTestClasses);

}  // namespace

}  // namespace kestrevane::testing
