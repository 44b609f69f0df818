// How Tab lays out its matches: the order given, rows filled left to right.

#include <gtest/gtest.h>

#include "tools/cli/MatchList.h"

namespace kestrevane::cli {
namespace {

// Pins down the two helpers behind Tab: match_list sets words in columns, and common_start finds
// the part that can be put in at once.
TEST(MatchList, KeepsTheOrderGivenInColumnsThatFitTheWidth) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        int width;
        std::string list;
    };
    // A column is the longest word without its closing blank, plus two. At width 18, "LED1" makes
    // columns of 6, so three fit in a row; at width 8, two columns of 4 fill it exactly. The last
    // word of a row gets no padding.
    const std::vector<Case> cases = {
        {"one row", {"p5 ", "p6 ", "p10 "}, 80, "p5   p6   p10\n"},
        {"rows of as many as fit", {"p5 ", "p6 ", "p10 ", "p30 ", "LED1 "}, 18, "p5    p6    p10\np30   LED1\n"},
        {"a row filled exactly ends there", {"ab", "cd"}, 8, "ab  cd\n"},
        {"names with their slash", {"/led/", "/DigitalOut/"}, 80, "/led/         /DigitalOut/\n"},
        {"narrower than a word: one a row", {"/DigitalOut/", "/led/"}, 4, "/DigitalOut/\n/led/\n"},
        {"nothing", {}, 80, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(match_list(c.words, c.width), c.list) << c.what;
}

TEST(MatchList, CommonStartIsWhatEveryWordShares) {
    EXPECT_EQ(common_start({"/DigitalOut/", "/DigitalIn/", "/DigitalInOut/"}), "/Digital");
    EXPECT_EQ(common_start({"LED1 ", "LED2 "}), "LED");
    EXPECT_EQ(common_start({"p5 "}), "p5 ");
    // Words that share no first letter give an empty start, and so does an empty list.
    EXPECT_EQ(common_start({"p5 ", "LED1 "}), "");
    EXPECT_EQ(common_start({}), "");
}

}  // namespace
}  // namespace kestrevane::cli
