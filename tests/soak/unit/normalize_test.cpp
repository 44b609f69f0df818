#include "tests/soak/normalize.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrevane::testing
