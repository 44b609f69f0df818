/*
 * Creates bus objects with RPC command lines and checks them from two sides: the text the commands
 * answer, and the levels and functions the simulated board reports for the pins. Bit n of a bus
 * value belongs to the pin at position n of the creation line, counted from zero. Objects and pins
 * are separate state: deleting a bus leaves its pins as outputs, so tests that depend on untouched
 * pins need a fresh board.
 */
#include <regex>
#include <string>
#include <vector>

#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

class BusTest : public InterfacesTest {
protected:
    // Characters follow the order of the pins, so bit 0 comes first, the reverse of a written
    // binary number: 2 on three pins gives "010", and 4 would give "001".
    std::string levels(const std::vector<std::string>& pins) {
        std::string joined;
        for (const std::string& pin : pins) joined += level(pin);
        return joined;
    }
};

TEST_F(BusTest, WriteSetsEachPinFromItsBit) {
    struct Case {
        const char* value;
        const char* levels;  // p21 p22 p23
        const char* read;
    };
    // Bits beyond the last pin are dropped: 8 has only bit 3 and clears all three pins, and
    // 0x10006 keeps bits 1 and 2, which read back as 6. Text that is no number counts as 0.
    const Case cases[] = {
        {"5", "101", "5"},     {"2", "010", "2"},      {"8", "000", "0"},
        {"-1", "111", "7"},    {"0x10006", "011", "6"}, {"0", "000", "0"},
        {"'\\007'", "111", "7"}, {"abc", "000", "0"},
    };
    ASSERT_EQ(call("/BusOut/new p21 p22 p23 \"bus\""), "bus");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int opposite = 0;  // start from the opposite levels, so that every pin changes
        // For the levels "101" only position 1 is '0', so the preset value is 1 << 1 = 2.
        for (int bit = 0; bit < 3; ++bit) opposite |= (c.levels[bit] == '0') << bit;
        call("/bus/write " + std::to_string(opposite));
        EXPECT_EQ(call(std::string("/bus/write ") + c.value), "");
        EXPECT_EQ(levels({"p21", "p22", "p23"}), c.levels);
        EXPECT_EQ(call("/bus/read"), c.read);
    }
}

TEST_F(BusTest, EmptyPositionsAreSkippedAndRepeatedPinsEndAtTheirLastBit) {
    // Taken before the bus exists, because no position of the bus holds p22 and its level must
    // stay as it was.
    const std::string idle = level("p22");
    ASSERT_EQ(call("/BusOut/new p21 NC p23 \"gap\""), "gap");
    call("/gap/write 7");
    EXPECT_EQ(levels({"p21", "p22", "p23"}), "1" + idle + "1");
    // The NC position reads as 0, so of the written 7 only bits 0 and 2 come back: 1 + 4 = 5.
    EXPECT_EQ(call("/gap/read"), "5");

    ASSERT_EQ(call("/BusOut/new p24 p24 \"twice\""), "twice");
    call("/twice/write 1");
    EXPECT_EQ(level("p24"), "0");  // bit 1 (0) is written after bit 0
    EXPECT_EQ(call("/twice/read"), "0");
    call("/twice/write 2");
    EXPECT_EQ(level("p24"), "1");
    EXPECT_EQ(call("/twice/read"), "3");  // both positions read the same pin
}

// The pins a BusOut holds are the outputs on a board just out of reset.
TEST_F(BusTest, NewReadsUpToSixteenPinsThenTheName) {
    const std::string generated = "generated";
    struct Case {
        std::string arguments;
        std::string name;
        const char* held;  // p21 p22 p23 p24: 1 held, - not
    };
    // With the two pins before them these fill all sixteen positions, so the next word is the name
    // even without quotes. In a shorter list only a quoted word ends the pins.
    const std::string fourteen_nc = " NC NC NC NC NC NC NC NC NC NC NC NC NC NC";
    const Case cases[] = {
        {"p21 p22 p23", generated, "111-"},
        {"p21,p22,p23", generated, "111-"},
        {"p21 , p22 ,p23", generated, "111-"},
        {"p21 p22" + fourteen_nc + " leds", "leds", "11--"},
        {"p21 p22" + fourteen_nc + " leds extra words", "leds", "11--"},
        {"p21 p22 \"leds\" p23", "leds", "11--"},
        {"p21 p22 \"my bus\"", "my bus", "11--"},
        {"p21 p22 leds p24", generated, "11-1"},  // a bare word in the pin list is a pin word
        {"p21 x99 p24", generated, "1--1"},
        {"", generated, "----"},
    };
    const std::vector<std::string> pins = {"p21", "p22", "p23", "p24"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Pins made outputs by an earlier row would otherwise still report gpio-out and look held.
        restart_board();
        const std::string name = call("/BusOut/new " + c.arguments);
        if (c.name == generated) {
            EXPECT_TRUE(std::regex_match(name, std::regex("obj[0-9A-F]{8}"))) << name;
        } else {
            EXPECT_EQ(name, c.name);
        }
        EXPECT_NE(Base::lookup(name.c_str(), name.size()), nullptr);
        for (size_t i = 0; i < pins.size(); ++i) {
            EXPECT_EQ(probe("function " + pins[i]), c.held[i] == '1' ? "gpio-out" : "gpio-in")
                << pins[i];
        }
    }
}

TEST_F(BusTest, BusInReadsWithPullDownsAndOnlyClearRemovesIt) {
    ASSERT_EQ(call("/BusIn/new p5 p6 \"sw\""), "sw");
    EXPECT_EQ(probe("function p6"), "gpio-in");
    EXPECT_EQ(call("/sw/read"), "0");
    drive("p6", "1");
    // p6 is at position 1, so it alone contributes 2; p5 then adds bit 0.
    EXPECT_EQ(call("/sw/read"), "2");
    drive("p5", "1");
    EXPECT_EQ(call("/sw/read"), "3");

    EXPECT_EQ(call("/sw"), "read");
    // BusIn lists no delete, so this command answers nothing and the object stays registered and
    // readable until Base clears it.
    EXPECT_EQ(call("/sw/delete"), "");
    EXPECT_EQ(call("/Base/objects"), "sw");
    EXPECT_EQ(call("/sw/read"), "3");
    EXPECT_EQ(call("/Base/clear"), "");
    EXPECT_EQ(call("/Base/objects"), "");
    EXPECT_EQ(call("/sw/read"), "");
}

TEST_F(BusTest, BusInOutLatchesUntilAnotherObjectMakesThePinAnOutput) {
    ASSERT_EQ(call("/BusInOut/new p21 p22 \"io\""), "io");
    EXPECT_EQ(probe("function p21"), "gpio-in");
    call("/io/write 1");
    EXPECT_EQ(level("p21"), "0");  // an input, pulled down
    EXPECT_EQ(call("/io/read"), "0");
    drive("p22", "1");
    EXPECT_EQ(call("/io/read"), "2");

    ASSERT_EQ(call("/DigitalOut/new p21 out"), "out");
    EXPECT_EQ(level("p21"), "1");  // the latched 1 shows at once
    call("/io/write 0");
    EXPECT_EQ(level("p21"), "0");
    call("/io/write 1");
    // p21 gives bit 0 from the latch and p22 is still driven from outside, which gives bit 1.
    EXPECT_EQ(call("/io/read"), "3");
}

TEST_F(BusTest, DeletingABusLeavesItsPinsAsTheyAre) {
    ASSERT_EQ(call("/BusOut/new p21 p22 \"bus\""), "bus");
    call("/bus/write 2");
    EXPECT_EQ(call("/bus/delete"), "");
    EXPECT_EQ(call("/Base/objects"), "");
    EXPECT_EQ(levels({"p21", "p22"}), "01");
    EXPECT_EQ(probe("function p22"), "gpio-out");
}

}  // namespace
}  // namespace kestrevane::testing
