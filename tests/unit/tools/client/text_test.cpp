/*
 * Checks the helpers that judge and show what a device sent: is_text tells an answer from noise,
 * terminal_safe makes bytes fit to print, and split_listing cuts a listing into words. The first
 * two differ on purpose: a tab counts as text but is still shown as an escape.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/client/Text.h"

namespace kestrevane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The refused sequences sit on the edges of UTF-8: c0 af spells "/" (2f) in two bytes where one is
// enough, ed a0 80 is U+D800, the first surrogate, and f4 90 80 80 is U+110000, one past the last
// code point.
TEST(Text, TextIsPrintableAsciiTabCarriageReturnOrWellFormedUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool text;
    } cases[] = {
        {"empty", "", true},
        {"listing", "t led Serial Base", true},
        {"float", "0.50012212991714478", true},
        {"tab and cr", "a\tb\r", true},
        {"two-byte utf-8", "caf\xc3\xa9", true},
        {"four-byte utf-8", "\xf0\x9f\x98\x80", true},
        {"nul", std::string("a\0b", 3), false},
        {"bell", "\x07", false},
        {"delete", "\x7f", false},
        {"lone continuation", "\x80", false},
        {"cut sequence", "caf\xc3", false},
        {"overlong slash", "\xc0\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond unicode", "\xf4\x90\x80\x80", false},
        {"noise", "\xfe\xf8\x1c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_text(c.bytes), c.text) << c.what;
}

// The C1 controls end at U+009F, so c2 9b is escaped byte by byte while c2 a0 passes. Literals
// such as "\x9b" "2J" are split because a hex escape would take the 2 as another digit.
TEST(Text, NothingADeviceSendsCanControlTheTerminal) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain", "t led Serial Base", "t led Serial Base"},
        {"utf-8 kept", "caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {"window title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"clear screen, red", "\x1b[2J\x1b[31m", "\\x1b[2J\\x1b[31m"},
        {"lone carriage return", "ok\rfake", "ok\\rfake"},
        {"line feed and tab", "a\nb\tc", "a\\nb\\tc"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"delete", "\x7f", "\\x7f"},
        {"C1 as a raw byte", "\x9b" "2J", "\\x9b2J"},
        {"C1 in utf-8", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"no-break space kept", "\xc2\xa0", "\xc2\xa0"},
        {"noise", "\xfe\xc3", "\\xfe\\xc3"},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal_safe(c.bytes), c.shown) << c.what;
}

TEST(Text, ListingsSplitAtSingleBlanks) {
    // An empty listing has no words, not one empty word.
    EXPECT_THAT(split_listing(""), IsEmpty());
    EXPECT_THAT(split_listing("new"), ElementsAre("new"));
    EXPECT_THAT(split_listing("write read delete"), ElementsAre("write", "read", "delete"));
}

}  // namespace
}  // namespace kestrevane::testing
