// The console's command loop: line ends, long lines, listings, the start-up state and the end
// of input.

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::testing {
namespace {

const std::string kFullListing = image_class_listing();

TEST_F(EngineTest, StartsWithTheBannerAndASilentConsole) {
    EXPECT_EQ(board.display(), "Kestrevane mode|wait for command");
    EXPECT_EQ(board.probe("uart 0 sent"), "");
    // Nothing precedes the first answer either.
    board.send("/pc");
    EXPECT_EQ(board.answer(), "");
}

// A module without the display: the firmware's own pull-ups keep the bus idle, the display's
// writes go nowhere, and the console serves as ever.
class BareModuleTest : public EngineTest {
protected:
    std::vector<std::string> options() const override { return {"--no-display"}; }
};

TEST_F(BareModuleTest, BootsAndServesTheConsole) {
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "");
    board.send("/DigitalOut/new LED1 led");
    EXPECT_EQ(board.answer(), "led");
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "led");
    EXPECT_EQ(board.probe("level p28"), "1") << "the chip's pull-up";
    EXPECT_EQ(board.probe("level p27"), "1");
}

struct Exchange {
    const char* name;
    std::string typed;
    std::vector<std::string> answers;
    // What is typed ahead outruns the receive FIFO on a board's wire: the far end waits for room.
    bool flow_control = false;
};

// A line of 255 characters: "/Base" padded with blanks, which lists the class's functions.
const std::string kBase255 = "/Base" + std::string(250, ' ');

const Exchange kExchanges[] = {
    {"LoneLineFeedListsEverything", "\n", {kFullListing}},
    {"BlankBeforeTheSlashListsEverything", " /Base\n", {kFullListing}},
    {"ClassListsItsFunctions", "/Base\n/Serial\n", {"clear objects", "new"}},
    {"CarriageReturnLineFeedEndsALine", "/Base\r\n/Serial\r\n", {"clear objects", "new"}},
    // The CR is not a line end: "/Base/objects" is part of the first line, not a command.
    {"CarriageReturnAloneDoesNotEndALine", "/Base\r/Base/objects\n/Serial\n", {"clear objects", "new"}},
    {"ConsoleObjectHasNoName", "/pc\n/pc/baud 9600\n", {"", ""}},
    {"UnknownNamesAnswerEmpty", "/nosuch\n/nosuch/read\n/serial\n", {"", "", ""}},
    {"NoObjectsAtStart", "/Base/objects\n", {""}},
    // 300 characters: the first 255 are one command, the remaining 45 the next.
    {"LongLineIsTakenInPieces", kBase255 + "/Serial" + std::string(38, ' ') + "\n", {"clear objects", "new"}},
    {"ExactlyFullLineAndItsLineFeedAnswerTwice", kBase255 + "\n", {"clear objects", kFullListing}},
    {"LinesTypedAheadAreAnsweredInOrder",
     "/Base\n/Serial\n\n/Base/objects\n/Timer\n",
     {"clear objects", "new", kFullListing, "", "new"},
     true},
};

class ExchangeTest : public EngineTest, public ::testing::WithParamInterface<Exchange> {
protected:
    std::vector<std::string> options() const override {
        if (GetParam().flow_control) return {"--flow-control"};
        return {};
    }
};

TEST_P(ExchangeTest, AnswersEveryLineOnce) {
    board.send_raw(GetParam().typed);
    for (const std::string& expected : GetParam().answers) {
        EXPECT_EQ(board.answer(), expected);
    }
    // Nothing more: the next command's answer comes next.
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "");
}

INSTANTIATE_TEST_SUITE_P(Console, ExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines typed ahead while the firmware answers: on the wire they keep coming, one character
// time after another, and what finds the 16-byte receive FIFO full is lost (a lone line feed
// is answered with about 100 bytes, 8.7 ms at 115200 baud); a far end that waits for room
// loses nothing.
class PipelinedLineFeedsTest : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<std::string> options() const override {
        if (GetParam()) return {"--flow-control"};
        return {};
    }
};

TEST_P(PipelinedLineFeedsTest, OutrunTheFifoUnlessTheFarEndWaits) {
    const bool flow_control = GetParam();
    constexpr int kLines = 40;
    board.send_raw(std::string(kLines, '\n'));
    // Each line feed is answered or lost once it arrives: read until all are accounted for.
    int listings = 0;
    long lost = 0;
    while (listings + lost < kLines) {
        ASSERT_EQ(board.answer(), kFullListing);
        ++listings;
        lost = std::stol(board.probe("uart 0 lost"));
    }
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "");
    if (flow_control) {
        EXPECT_EQ(listings, kLines);
        EXPECT_EQ(lost, 0);
    } else {
        EXPECT_LT(listings, kLines);
        EXPECT_GT(lost, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Console, PipelinedLineFeedsTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FlowControl" : "Wire"); });

// One answer line per command, whatever the name: an unclosed quote ends at the line's end,
// and a name whose escapes would hold a line feed or carriage return gets a generated name.
TEST_F(EngineTest, AQuotedNameNeverSplitsTheAnswerLine) {
    board.send("/Timer/new \"my timer\r");
    EXPECT_EQ(board.answer(), "my timer");
    const std::string generated = "obj[0-9A-F]{8}";
    std::string expected_listing = "my timer";
    for (const char* line : {"/BusInOut/new p21 \"iogOut/new p17 a\\n", "/Timer/new \"a\\rb\"",
                             "/Timer/new \"\\x0a\"", "/Timer/new \"\\012"}) {
        board.send(line);
        const std::string name = board.answer();
        EXPECT_TRUE(std::regex_match(name, std::regex(generated))) << line << " answered " << name;
        expected_listing = name + " " + expected_listing;
    }
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), expected_listing);
    board.send("/Base/clear");
    EXPECT_EQ(board.answer(), "");
}

TEST_F(EngineTest, ClearDeletesEveryCreatedObjectAndKeepsTheClasses) {
    board.send("/Serial/new p9 p10 first");
    EXPECT_EQ(board.answer(), "first");
    board.send("/Serial/new p13 p14 second");
    EXPECT_EQ(board.answer(), "second");
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "second first");
    board.send("");
    EXPECT_EQ(board.answer(), std::string("second first ") + kFullListing);

    board.send("/Base/clear");
    EXPECT_EQ(board.answer(), "");
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "");
    board.send("/first");
    EXPECT_EQ(board.answer(), "");
    board.send("");
    EXPECT_EQ(board.answer(), kFullListing);
}

TEST_F(EngineTest, EndOfInputEndsTheBoardWithStatusZero) {
    board.send("/Base");
    board.close_input();
    EXPECT_EQ(board.answer(), "clear objects");
    EXPECT_EQ(board.exit_status(), 0);
    EXPECT_EQ(board.unread_output(), "");
}

// Nothing more can come from the person at the console, so a firmware waiting on another
// UART would wait for ever.
TEST_F(EngineTest, EndOfInputEndsTheBoardWhileTheFirmwareWaitsOnAnotherUart) {
    board.send("/Serial/new p9 p10 ser");
    EXPECT_EQ(board.answer(), "ser");
    board.send("/ser/getc");
    board.close_input();
    EXPECT_EQ(board.exit_status(), 0);
    EXPECT_EQ(board.unread_output(), "");
}

}  // namespace
}  // namespace kestrevane::testing
