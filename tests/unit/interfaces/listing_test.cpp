/*
 * Checks what the interpreter answers when a line names only an object, only a class, or nothing
 * at all: the object's methods, the word new, or the list of classes. The method strings are
 * compared exactly, so adding, removing or reordering a method in one of these classes needs the
 * same change here.
 */
#include <string>
#include <string_view>

#include "tests/unit/interfaces/interfaces_fixture.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::testing {
namespace {

using ListingTest = InterfacesTest;

TEST_F(ListingTest, ObjectsListTheirMethodsInTableOrder) {
    struct Case {
        const char* creation;
        const char* methods;
    };
    const Case cases[] = {
        {"/DigitalIn/new p8 x", "read delete"},
        {"/DigitalOut/new p8 x", "write read delete"},
        {"/DigitalInOut/new p8 x", "write read input output delete"},
        {"/AnalogIn/new p15 x", "read read_u16 delete"},
        {"/AnalogOut/new p18 x", "read write write_u16 delete"},
        {"/PwmOut/new p21 x", "read write period period_ms pulsewidth pulsewidth_ms delete"},
        {"/Timer/new x", "start stop reset read read_ms read_us delete"},
        {"/SPI/new p5 p6 p7 x", "format frequency write delete"},
        {"/BusOut/new p21 \"x\"", "write read delete"},
        {"/BusIn/new p21 \"x\"", "read"},
        {"/BusInOut/new p21 \"x\"", "write read delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creation);
        ASSERT_EQ(call(c.creation), "x");
        EXPECT_EQ(call("/x"), c.methods);
        EXPECT_EQ(call("/x/"), c.methods);
        // Every row reuses the name x. Clearing through Base works for all of them, while delete
        // would leave a BusIn in place.
        call("/Base/clear");
    }
}

TEST_F(ListingTest, EveryClassOffersOnlyNew) {
    for (std::string_view name : kImageClasses) {
        // Base has commands of its own, such as objects and clear, so it does not fit the rule.
        if (name == "Base") continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(call("/" + std::string(name)), "new");
    }
}

TEST_F(ListingTest, ALoneLineFeedListsTheRegisteredClasses) { EXPECT_EQ(call(""), image_class_listing()); }

}  // namespace
}  // namespace kestrevane::testing
