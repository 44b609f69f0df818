#include <string>

#include "interfaces/DigitalIn.h"
#include "interfaces/DigitalInOut.h"
#include "interfaces/DigitalOut.h"
#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

using DigitalTest = InterfacesTest;

TEST_F(DigitalTest, NewDigitalOutAnswersItsNameAndDrivesThePin) {
    ASSERT_EQ(call("/DigitalOut/new LED1 led"), "led");
    EXPECT_EQ(probe("function LED1"), "gpio-out");
    EXPECT_EQ(level("LED1"), "0");  // the latch is low after reset
    EXPECT_EQ(call("/led/write 1"), "");
    EXPECT_EQ(level("LED1"), "1");
    EXPECT_EQ(call("/led/read"), "1");
    EXPECT_EQ(call("/led/write 0"), "");
    EXPECT_EQ(level("LED1"), "0");
    EXPECT_EQ(call("/led/read extra text"), "0");
}

TEST_F(DigitalTest, WriteDrivesLowOnlyForZero) {
    struct Case {
        const char* argument;
        const char* level;
    };
    const Case cases[] = {
        {"0", "0"}, {"1", "1"}, {"2", "1"}, {"-1", "1"}, {"'A'", "1"},
        {"0x0", "0"}, {"abc", "0"}, {"", "0"}, {",1", "1"}, {"?0", "0"},
    };
    ASSERT_EQ(call("/DigitalOut/new p21 out"), "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Start from the opposite level so that every case shows a change.
        call(std::string("/out/write ") + (c.level[0] == '1' ? "0" : "1"));
        call(std::string("/out/write ") + c.argument);
        EXPECT_EQ(level("p21"), c.level);
        EXPECT_EQ(call("/out/read"), c.level);
    }
}

TEST_F(DigitalTest, DigitalOutLeavesTheLatchAloneOnConstructionAndDeletion) {
    ASSERT_EQ(call("/DigitalOut/new p22 first"), "first");
    call("/first/write 1");
    EXPECT_EQ(call("/first/delete"), "");
    EXPECT_EQ(level("p22"), "1");  // deleting does not touch the pin

    ASSERT_EQ(call("/DigitalOut/new p22 second"), "second");
    EXPECT_EQ(level("p22"), "1");  // a new object drives what the latch holds
    EXPECT_EQ(call("/second/read"), "1");
}

TEST_F(DigitalTest, DigitalInReadsThePinWithPullDown) {
    ASSERT_EQ(call("/DigitalIn/new p8 in"), "in");
    EXPECT_EQ(probe("function p8"), "gpio-in");
    EXPECT_EQ(call("/in/read"), "0");
    drive("p8", "1");
    EXPECT_EQ(call("/in/read"), "1");
    drive("p8", "0");
    EXPECT_EQ(call("/in/read"), "0");
    drive("p8", "off");
    EXPECT_EQ(call("/in/read"), "0");
}

TEST_F(DigitalTest, DigitalInOutLatchesWhileInputAndSwitchesDirection) {
    ASSERT_EQ(call("/DigitalInOut/new p23 io"), "io");
    EXPECT_EQ(probe("function p23"), "gpio-in");
    call("/io/write 1");
    EXPECT_EQ(level("p23"), "0");  // still an input: the pull-down holds it
    EXPECT_EQ(call("/io/read"), "0");

    EXPECT_EQ(call("/io/output"), "");
    EXPECT_EQ(probe("function p23"), "gpio-out");
    EXPECT_EQ(level("p23"), "1");  // the latched 1 shows at once
    EXPECT_EQ(call("/io/read"), "1");

    EXPECT_EQ(call("/io/input"), "");
    EXPECT_EQ(probe("function p23"), "gpio-in");
    EXPECT_EQ(call("/io/read"), "0");
    drive("p23", "1");
    EXPECT_EQ(call("/io/read"), "1");
}

TEST_F(DigitalTest, PinsOfOnePortDoNotDisturbEachOther) {
    // p21..p24 are P2_5..P2_2; an input on the same port is driven from outside.
    ASSERT_EQ(call("/DigitalOut/new p21 a"), "a");
    ASSERT_EQ(call("/DigitalOut/new p22 b"), "b");
    ASSERT_EQ(call("/DigitalIn/new p23 c"), "c");
    drive("p23", "1");
    call("/a/write 1");
    call("/b/write 1");
    call("/a/write 0");
    EXPECT_EQ(level("p21"), "0");
    EXPECT_EQ(level("p22"), "1");
    EXPECT_EQ(call("/c/read"), "1");
    call("/b/write 0");
    call("/a/write 1");
    EXPECT_EQ(level("p21"), "1");
    EXPECT_EQ(level("p22"), "0");
}

// NC, and values that are no port pin, give objects that touch no register at all: the board
// halts on any access it does not hold, and the fixture checks that it never did.
TEST_F(DigitalTest, ObjectsWithoutAPortPinTouchNothingAndReadZero) {
    const PinName pins[] = {NC, static_cast<PinName>(0), static_cast<PinName>(P4_31 + 1),
                            static_cast<PinName>(P0_0 - 1), static_cast<PinName>(0x20000000)};
    for (PinName pin : pins) {
        SCOPED_TRACE(static_cast<long>(pin));
        DigitalIn in(pin);
        DigitalOut out(pin);
        DigitalInOut io(pin);
        out.write(1);
        io.output();
        io.write(1);
        io.input();
        EXPECT_EQ(in.read(), 0);
        EXPECT_EQ(out.read(), 0);
        EXPECT_EQ(io.read(), 0);
    }
    EXPECT_EQ(call("/DigitalOut/new NC nothing"), "nothing");
    EXPECT_EQ(call("/nothing/write 1"), "");
    EXPECT_EQ(call("/nothing/read"), "0");
}

}  // namespace
}  // namespace kestrevane::testing
