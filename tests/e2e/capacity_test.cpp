// How many objects the board holds: a thousand with 8-character names, and on the image, whose
// heap is the chip's RAM, the first failed allocation ends the board like every fatal stop.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace kestrevane::testing {
namespace {

constexpr int kObjects = 1000;
constexpr int kMoreThanFit = 1500;

std::string object_name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "d%07d", number);
    return name;
}

// All the lines at once, as a script would pipe them.
std::string creations(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "/DigitalOut/new LED1 " + object_name(i) + "\n";
    return lines;
}

TEST_F(EngineTest, AThousandObjectsWithEightCharacterNamesFit) {
    board.send_raw(creations(kObjects));
    for (int i = 0; i < kObjects; ++i) {
        ASSERT_EQ(board.answer(), object_name(i));
    }
    board.send("/" + object_name(0) + "/write 1");  // the first made lies behind all the others
    EXPECT_EQ(board.answer(), "");
    EXPECT_EQ(board.probe("level LED1"), "1");
}

TEST_F(EngineTest, TheFirstFailedAllocationStopsTheBoardWithoutAMessage) {
    if (board.probe("heap").rfind("error:", 0) == 0) {
        GTEST_SKIP() << "the native engine's heap is the host's";
    }
    board.send_raw(creations(kMoreThanFit));
    EXPECT_EQ(board.exit_status(), 1) << "the semihosting exit of the fatal stop";
    const std::string output = board.unread_output();
    int answered = 0;
    std::size_t read = 0;
    for (std::string line = object_name(0) + "\n"; output.compare(read, line.size(), line) == 0;
         line = object_name(++answered) + "\n") {
        read += line.size();
    }
    EXPECT_GE(answered, kObjects);
    EXPECT_LT(answered, kMoreThanFit);
    EXPECT_EQ(output.substr(read), "") << "no answer and no message after the last object";
}

}  // namespace
}  // namespace kestrevane::testing
