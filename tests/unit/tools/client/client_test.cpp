// The client's framing: one line out, exactly one answer line back, whatever pieces it comes in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/tools/FakeBoard.h"
#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using testing::FakeBoard;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kClasses = "Serial BusInOut BusIn BusOut SPI Timer PwmOut DigitalInOut DigitalOut DigitalIn AnalogOut AnalogIn Base";

struct Connected {
    std::shared_ptr<FakeBoard::Log> log = std::make_shared<FakeBoard::Log>();
    Client client;

    explicit Connected(FakeBoard::Reply reply, ClientOptions options = {})
        : client(std::make_unique<FakeBoard>(std::move(reply), log), options) {}
};

// A board that answers the connect with the listing and every later line with `pieces`.
FakeBoard::Reply replying(std::vector<std::string> pieces) {
    return [pieces](const std::string& line) -> std::vector<std::string> {
        if (line.empty()) return {std::string(kClasses) + "\n"};
        return pieces;
    };
}

TEST(Client, ConnectSendsALoneLineFeed) {
    Connected board(replying({"\n"}));
    EXPECT_THAT(board.log->lines, ElementsAre(""));
}

struct FramingCase {
    const char* what;
    std::vector<std::string> pieces;
    std::string answer;
};

TEST(Client, AnswerIsTheLineUpToItsLineFeedHoweverItArrives) {
    const FramingCase cases[] = {
        {"whole", {"led\n"}, "led"},
        {"byte by byte", {"l", "e", "d", "\n"}, "led"},
        {"empty answer", {"\n"}, ""},
        {"listing with blanks", {"write read", " delete\n"}, "write read delete"},
        {"utf-8 name", {"caf\xc3", "\xa9\n"}, "caf\xc3\xa9"},
    };
    for (const FramingCase& c : cases) {
        Connected board(replying(c.pieces));
        EXPECT_EQ(board.client.call("/x/read"), c.answer) << c.what;
    }
}

TEST(Client, BytesLeftFromAnEarlierCommandAreNotTakenForTheNextAnswer) {
    int calls = 0;
    Connected board([&calls](const std::string& line) -> std::vector<std::string> {
        if (line.empty()) return {"\n"};
        return {++calls == 1 ? "one\nlate\n" : "two\n"};
    });
    EXPECT_EQ(board.client.call("/a/read"), "one");
    EXPECT_EQ(board.client.call("/b/read"), "two");
}

struct FailureCase {
    const char* what;
    std::vector<std::string> pieces;
    std::string message;
};

TEST(Client, AnswersThatNeverCompleteOrAreNoTextAreReported) {
    const FailureCase cases[] = {
        {"silence", {}, "no answer from fake within 0.5 s"},
        {"no line feed: a fatal stop's message", {"pinmap not found"},
         "board stopped: pinmap not found (no line end, and nothing more within 0.5 s)"},
        {"noise line", {"\xf0\x0f\x8c\n"}, "the answer from fake is not text: most likely a baud-rate mismatch"},
        {"noise without line feed", {"\x80\xfe\x03"}, "is not text"},
        {"control bytes", {"a\x01" "b\n"}, "is not text"},
    };
    for (const FailureCase& c : cases) {
        Connected board(replying(c.pieces), ClientOptions{std::chrono::duration<double>(0.5)});
        try {
            board.client.call("/x/read");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ClientError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
        }
    }
}

TEST(Client, ABoardThatStopsMidAnswerHandsOverWhatItSent) {
    Connected board(replying({"pinmap not ", "found for peripheral", FakeBoard::kGone}));
    try {
        board.client.call("/AnalogIn/new p5");
        ADD_FAILURE() << "no error";
    } catch (const BoardStopped& stopped) {
        EXPECT_EQ(stopped.sent(), "pinmap not found for peripheral");
    }
}

TEST(Client, LinesTheBoardWouldAnswerTwiceAreRefusedUnsent) {
    struct Case {
        std::string line;
        bool sent;
    } cases[] = {
        {std::string(254, 'x'), true},
        {std::string(255, 'x'), false},
        {std::string(300, 'x'), false},
        {"/led/write 1\n/led/read", false},
        {"/led/write 1\r", true},
    };
    for (const Case& c : cases) {
        Connected board(replying({"\n"}));
        bool refused = false;
        try {
            board.client.call(c.line);
        } catch (const ClientError&) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.sent) << c.line.size() << " characters";
        EXPECT_EQ(board.log->lines.size(), c.sent ? 2u : 1u) << c.line.size() << " characters";
    }
}

TEST(Client, ListingsSplitObjectsFromClasses) {
    // "my t" was made with a quoted name: a blank inside one object's name.
    Connected board(testing::answers({{"/Base/objects", "my t led"}, {"/led", "write read delete"}},
                                     "my t led Serial DigitalOut Base"));
    EXPECT_THAT(board.client.classes(), ElementsAre("Serial", "DigitalOut", "Base"));
    EXPECT_THAT(board.client.objects(), ElementsAre("my", "t", "led"));
    EXPECT_THAT(board.client.methods("led"), ElementsAre("write", "read", "delete"));
    EXPECT_TRUE(board.client.methods("nosuch").empty());
}

TEST(Client, MethodsWantOneCommandWord) {
    Connected board(replying({"\n"}));
    for (const char* name : {"", "a/b", "a b", "a\n"}) {
        EXPECT_THROW(board.client.methods(name), std::invalid_argument) << name;
    }
}

}  // namespace
}  // namespace kestrevane::testing
