#ifndef KESTREVANE_TESTS_UNIT_RPC_RPC_FIXTURE_H
#define KESTREVANE_TESTS_UNIT_RPC_RPC_FIXTURE_H

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "rpc/rpc.h"
#include "tests/unit/rpc/test_classes.h"

namespace kestrevane::testing {

// Every test starts and ends with no objects made by "new".
class RpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base::clear(nullptr, nullptr);
        Probe::destroyed = 0;
        Leaf::destroyed = 0;
    }
    void TearDown() override { Base::clear(nullptr, nullptr); }

    // Runs one line through the entry point, as the command loop does.
    std::string run(const std::string& line) {
        char result[kResultBufferSize];
        std::memset(result, 'Z', sizeof result);
        last_return = rpc(line.c_str(), result);
        return result;
    }

    template<class T>
    T* object(const char* name) {
        return static_cast<T*>(Base::lookup(name, static_cast<unsigned>(std::strlen(name))));
    }

    bool last_return = false;
};

}  // namespace kestrevane::testing

#endif
