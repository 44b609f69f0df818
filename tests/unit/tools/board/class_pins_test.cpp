/*
 * Checks which pins the host side offers for each constructor argument of a class.
 * pin_roles_of_new() gives one role per pin argument, and pin_words_for() turns a role into the
 * pin names that can fill it; the tests chain the two and compare the result with fixed lists.
 */
#include "tools/board/ClassPins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrevane::testing {
namespace {

using Words = std::vector<std::string>;

// What the hardware layer's pin maps accept, argument by argument: a pin offered here must not
// stop the board, and a pin left out would.
TEST(ClassPins, EachArgumentOffersThePinsWithItsFunction) {
    const struct {
        const char* class_name;
        std::size_t argument;
        Words words;
    } cases[] = {
        {"PwmOut", 0, {"p21", "p22", "p23", "p24", "p25", "p26", "LED1", "LED2", "LED3", "LED4"}},
        {"AnalogIn", 0, {"p15", "p16", "p17", "p18", "p19", "p20", "USBTX", "USBRX"}},
        {"AnalogOut", 0, {"p18"}},
        {"SPI", 0, {"p5", "p11"}},  // mosi
        {"SPI", 1, {"p6", "p12", "LED4"}},  // miso
        {"SPI", 2, {"p7", "p13", "p20", "LED2"}},  // sclk
        {"Serial", 0, {"p9", "p13", "p17", "p26", "p28", "USBTX"}},
        {"Serial", 1, {"p10", "p14", "p18", "p25", "p27", "USBRX"}},
    };
    for (const auto& c : cases) {
        const auto& roles = board::pin_roles_of_new(c.class_name);
        // Fatal, because the next line indexes the roles; an unknown class name gives an empty
        // list.
        ASSERT_LT(c.argument, roles.size()) << c.class_name;
        // Compares whole vectors, so the order of the words counts as well as their presence.
        EXPECT_EQ(board::pin_words_for(roles[c.argument]), c.words) << c.class_name << " argument " << c.argument;
    }
}

TEST(ClassPins, DigitalClassesAndBusesTakeAnyPin) {
    for (const char* name : {"DigitalIn", "DigitalOut", "DigitalInOut"}) {
        ASSERT_EQ(board::pin_roles_of_new(name).size(), 1u) << name;
        EXPECT_EQ(board::pin_words_for(board::pin_roles_of_new(name)[0]).size(), 32u) << name;
    }
    for (const char* name : {"BusIn", "BusOut", "BusInOut"}) {
        // A bus has one role for each pin it can hold, so the count follows kBusPins.
        EXPECT_EQ(board::pin_roles_of_new(name).size(), std::size_t{board::kBusPins}) << name;
    }
}

// Both cases give the same empty list, so a caller cannot tell an unknown class from a pinless one
// by its roles.
TEST(ClassPins, AClassWithoutPinsOrUnknownTakesNone) {
    EXPECT_TRUE(board::pin_roles_of_new("Timer").empty());
    EXPECT_TRUE(board::pin_roles_of_new("NoSuchClass").empty());
}

}  // namespace
}  // namespace kestrevane::testing
