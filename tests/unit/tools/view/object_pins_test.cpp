/*
 * Feeds command lines, each with the board's answer, to an ObjectPins and compares its map from
 * pin word to owning object. A "new" adds pins, a delete or clear takes them away, and a later
 * "new" on the same pin replaces its owner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/view/ObjectPins.h"

namespace kestrevane::view {
namespace {

using Owners = std::map<std::string, std::string>;

TEST(ObjectPins, NewNamesThePinsAndDeleteFreesThem) {
    ObjectPins pins;
    pins.note("/DigitalOut/new LED1 led", "led");
    pins.note("/SPI/new p5 p6 p7 spi", "spi");
    EXPECT_EQ(pins.owners(), (Owners{{"LED1", "led"}, {"p5", "spi"}, {"p6", "spi"}, {"p7", "spi"}}));
    // The object's name alone frees its three pins; LED1 stays with led.
    pins.note("/spi/delete", "");
    EXPECT_EQ(pins.owners(), (Owners{{"LED1", "led"}}));
    pins.note("/Base/clear", "");
    EXPECT_TRUE(pins.owners().empty());
}

TEST(ObjectPins, WhatCommandsLookLike) {
    struct Case {
        const char* line;
        // The owner's name comes from the answer, not the line: the Serial row names no object,
        // yet Serial0 owns its pins. An empty answer leaves the map empty.
        const char* answer;
        Owners owners;
    } cases[] = {
        {"/DigitalIn/new P2_5 x", "x", {{"p21", "x"}}},             // a port pin by its board name
        {"/BusOut/new p21,p22 \"leds\"", "leds", {{"p21", "leds"}, {"p22", "leds"}}},
        {"/Serial/new USBTX USBRX", "Serial0", {{"USBRX", "Serial0"}, {"USBTX", "Serial0"}}},
        {"/PwmOut/new P1_24 pw", "pw", {}},                         // a pin the page does not draw
        {"/DigitalOut/new?p5 x", "x", {{"p5", "x"}}},               // '?' ends the method too
        {"/DigitalOut/new,p6 y", "y", {{"p6", "y"}}},
        {"/Timer/new t", "t", {}},                                  // no pins at all
        {"/Nothing/new p5 n", "", {}},                              // no such class: no answer
        {"DigitalOut/new p5 d", "d", {}},                           // not a command
        {"", "", {}},
    };
    for (const Case& c : cases) {
        ObjectPins pins;
        pins.note(c.line, c.answer);
        EXPECT_EQ(pins.owners(), c.owners) << c.line;
    }
}

TEST(ObjectPins, TheNewestObjectHoldsAPin) {
    ObjectPins pins;
    pins.note("/DigitalOut/new p5 a", "a");
    pins.note("/DigitalIn/new p5 b", "b");
    // p5 passed from a to b, so deleting a must not free it.
    pins.note("/a/delete", "");
    EXPECT_EQ(pins.owners(), (Owners{{"p5", "b"}}));
}

}  // namespace
}  // namespace kestrevane::view
