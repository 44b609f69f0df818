#include "tests/soak/normalize.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrevane::testing {
namespace {

TEST(NormalizeNamesTest, OnlyGeneratedNamesAreRewritten) {
    const struct {
        const char* answer;
        const char* normalized;
    } cases[] = {
        {"obj10001A30", "obj%08X"},
        {"led obj10001A30 obj00000000 bus", "led obj%08X obj%08X bus"},
        {"obj10001A30F", "obj%08XF"},             // only eight digits belong to the name
        {"objobj10001A30", "objobj%08X"},
        {"obj10001a30", "obj10001a30"},           // lower case: not made by the board
        {"obj1000A30", "obj1000A30"},             // seven digits
        {"obj1000G030", "obj1000G030"},
        {"obj", "obj"},
        {"", ""},
        {"Obj10001A30", "Obj10001A30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soak::normalize_names(c.answer), c.normalized) << '"' << c.answer << '"';
    }
}

// A report line shows every byte of an answer, and nothing in it can pass for another byte.
TEST(ShownTest, ControlBytesHighBytesAndTheBackslashAreWrittenAsHex) {
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"/led/write 1", "/led/write 1"},
        {"a\nb\r", "a\\x0Ab\\x0D"},
        {"\\x41", "\\x5Cx41"},  // a backslash typed is not an escape
        {std::string("\0\x7F\xFF", 3), "\\x00\\x7F\\xFF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(soak::shown(c.text), c.shown);
}

}  // namespace
}  // namespace kestrevane::testing
