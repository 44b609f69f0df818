// The trial class on its own: what any new class's test shows, here for Counter.

#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

using CounterTest = InterfacesTest;

TEST_F(CounterTest, CountsItsAddsAndListsItsMethods) {
    ASSERT_EQ(call("/Counter/new c"), "c");
    EXPECT_EQ(call("/c"), "add read delete");
    call("/c/add");
    call("/c/add");
    EXPECT_EQ(call("/c/read"), "2");
    call("/c/delete");
    EXPECT_EQ(call("/Base/objects"), "");
}

}  // namespace
}  // namespace kestrevane::testing
