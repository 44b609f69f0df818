// The client's framing: one line out, exactly one answer line back, whatever pieces it comes in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/tools/FakeBoard.h"
#include "tools/client/Client.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::testing {
namespace {

using testing::FakeBoard;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs a Client against a scripted FakeBoard to pin down how answers are framed, how the client
// gets back in step after a time-out, and which lines it refuses to send. A reply function gets
// each line the client sends and returns the pieces that come back. Making the Client already
// sends an empty line, so every script needs a branch for that connect before the one for the
// tested call. The shared log records the lines in order, so a test can also prove that something
// was not sent.
const std::string kClasses = image_class_listing();

// The log is shared because the fake board moves into the client while the test still reads what
// it recorded. It is declared before the client, as the client's initialiser passes it on and
// members are initialised in declaration order.
struct Connected {
    std::shared_ptr<FakeBoard::Log> log = std::make_shared<FakeBoard::Log>();
    Client client;

    explicit Connected(FakeBoard::Reply reply, ClientOptions options = {})
        : client(std::make_unique<FakeBoard>(std::move(reply), log), options) {}
};

// A board that answers the connect with the listing and every later line with `pieces`.
FakeBoard::Reply replying(std::vector<std::string> pieces) {
    // The pieces are captured by value, as the function runs long after replying() has returned.
    return [pieces](const std::string& line) -> std::vector<std::string> {
        if (line.empty()) return {std::string(kClasses) + "\n"};
        return pieces;
    };
}

TEST(Client, ConnectSendsALoneLineFeed) {
    Connected board(replying({"\n"}));
    // Logged lines carry no line feed, so the lone line feed of the connect shows up as one empty
    // string.
    EXPECT_THAT(board.log->lines, ElementsAre(""));
}

struct FramingCase {
    const char* what;
    std::vector<std::string> pieces;
    std::string answer;
};

// The UTF-8 case cuts a two-byte character between two pieces. The first piece alone would not
// count as text, so the check has to look at the joined line, not at single pieces.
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
        // The first call gets two lines in one piece: "one" is its answer, and "late" stays
        // unread. Without dropping it, the second call would return "late" instead of "two".
        return {++calls == 1 ? "one\nlate\n" : "two\n"};
    });
    EXPECT_EQ(board.client.call("/a/read"), "one");
    EXPECT_EQ(board.client.call("/b/read"), "two");
}

// No pieces at all means a silent board; the message needs to be only a part of the error's text.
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
        // The expected messages quote this timeout as "0.5 s", so the two have to change together.
        // It is short because an answer without a line feed is given up only when it runs out.
        Connected board(replying(c.pieces), ClientOptions{std::chrono::duration<double>(0.5)});
        try {
            board.client.call("/x/read");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ClientError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
        }
    }
}

// A line that timed out may still be answered: a marker line after it finds the step again, and
// the late answer is dropped, however the answers arrive.
TEST(Client, ALateAnswerIsNeverTakenForTheNextLines) {
    struct Case {
        const char* what;
        std::string timed_out;                 // the line that got no answer in time
        std::vector<std::string> marker_reply;  // what comes after the marker line
    } cases[] = {
        {"late answer, then the marker's", "/ser/getc", {"120\n", "clear objects\n"}},
        {"both in one piece", "/ser/getc", {"120\nclear ", "objects\n"}},
        {"the late line was the marker itself", "/Base", {"clear objects\n", "clear objects\n"}},
    };
    for (const Case& c : cases) {
        Connected board([&c](const std::string& line) -> std::vector<std::string> {
            if (line.empty()) return {std::string(kClasses) + "\n"};
            // A timed-out "/Base" is left to the branch below, which has to tell that line from
            // the marker of the same text.
            if (line == c.timed_out && line != "/Base") return {};
            if (line == "/Base") {
                // One counter serves all the cases. The first two send one marker each, so the
                // third starts at an even count: its own "/Base" is number 3 and gets silence, the
                // marker after it is number 4 and gets the reply. Each case placed before it has
                // to keep that count even.
                static int markers = 0;
                return ++markers % 2 == 1 && c.timed_out == "/Base" ? std::vector<std::string>{} : c.marker_reply;
            }
            return {"led\n"};
        }, ClientOptions{std::chrono::duration<double>(0.2)});
        try {
            board.client.call(c.timed_out);
            ADD_FAILURE() << c.what << ": no time-out";
        } catch (const NoAnswer& error) {
            EXPECT_THAT(error.what(), HasSubstr("(the board may still be busy with the line)")) << c.what;
        }
        EXPECT_EQ(board.client.call("/Base/objects"), "led") << c.what;
        EXPECT_EQ(board.client.call("/Base/objects"), "led") << c.what << ": in step from then on";
        // Five lines in all: the connect, the line that timed out, a single marker, and the two
        // calls. The second call adds no marker, which shows that the step was found again.
        EXPECT_THAT(board.log->lines, ElementsAre("", c.timed_out, "/Base", "/Base/objects", "/Base/objects")) << c.what;
    }
}

// A device that answers the marker with more lines than were sent is not in step: the call
// ends there instead of reading on for as long as the device talks, and the next call tries a
// fresh marker.
TEST(Client, MoreAnswersThanLinesAfterATimeOutEndTheCallNotTheReading) {
    int markers = 0;
    Connected board([&markers](const std::string& line) -> std::vector<std::string> {
        // Two lines are unanswered when the first marker's three replies come. "120" can belong to
        // the getc, so "noise" stands where the marker's answer belongs, and the error quotes it.
        // The second marker gets the proper answer.
        if (line.empty()) return {std::string(kClasses) + "\n"};
        if (line == "/ser/getc") return {};
        if (line == "/Base") return ++markers == 1 ? std::vector<std::string>{"120\n", "noise\n", "more\n"}
                                                   : std::vector<std::string>{"clear objects\n"};
        return {"led\n"};
    }, ClientOptions{std::chrono::duration<double>(0.2)});
    EXPECT_THROW(board.client.call("/ser/getc"), NoAnswer);
    try {
        board.client.call("/Base/objects");
        // NoAnswer has to be caught before ClientError: it is a kind of ClientError, and the
        // general handler would otherwise take it too.
        ADD_FAILURE() << "an extra answer went unnoticed";
    } catch (const NoAnswer&) {
        ADD_FAILURE() << "taken for a busy board";
    } catch (const ClientError& error) {
        EXPECT_THAT(error.what(), HasSubstr("answered more lines than it was sent ('noise'"));
    }
    EXPECT_EQ(board.client.call("/Base/objects"), "led");
    // The two markers stand side by side: the call that failed never sent its own "/Base/objects",
    // so the one in the log is from the call after it.
    EXPECT_THAT(board.log->lines, ElementsAre("", "/ser/getc", "/Base", "/Base", "/Base/objects"));
}

TEST(Client, ABoardStillBusyIsSaidSoAndNothingMoreSentToIt) {
    Connected board([](const std::string& line) -> std::vector<std::string> {
        if (line.empty()) return {std::string(kClasses) + "\n"};
        return {};  // busy with the getc from then on
    }, ClientOptions{std::chrono::duration<double>(0.2)});
    EXPECT_THROW(board.client.call("/ser/getc"), NoAnswer);
    // The first round sends the marker and times out; the second must go on waiting for that same
    // marker, so the log ends with one "/Base" after both.
    for (int i = 0; i < 2; ++i) {
        try {
            board.client.call("/Base/objects");
            ADD_FAILURE() << "no time-out";
        } catch (const NoAnswer& error) {
            EXPECT_THAT(error.what(), HasSubstr("is still busy with an earlier line"));
        }
    }
    EXPECT_THAT(board.log->lines, ElementsAre("", "/ser/getc", "/Base")) << "one marker, and no line beyond the FIFO's";
}

TEST(Client, ABoardThatStopsMidAnswerHandsOverWhatItSent) {
    Connected board(replying({"pinmap not ", "found for peripheral", FakeBoard::kGone}));
    try {
        board.client.call("/AnalogIn/new p5");
        ADD_FAILURE() << "no error";
    } catch (const BoardStopped& stopped) {
        // Both pieces come back joined, although no line feed ever ended them.
        EXPECT_EQ(stopped.sent(), "pinmap not found for peripheral");
    }
}

// The line feed counts towards the 255 characters the console reads at once: 254 and a line feed
// just fit, while 255 make 256 and would be read as two commands with two answers. A line feed
// inside the line splits it in the same way; a carriage return does not.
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
        // The connect is always the first entry, so a refused line leaves one and a sent line two.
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
    // An unknown name gives an empty list, not an exception.
    EXPECT_TRUE(board.client.methods("nosuch").empty());
}

TEST(Client, MethodsWantOneCommandWord) {
    Connected board(replying({"\n"}));
    // Each of these would change the shape of the command: no name, a second path word, an
    // argument, or an early line end. They are refused as the caller's mistake, with
    // std::invalid_argument rather than a ClientError.
    for (const char* name : {"", "a/b", "a b", "a\n"}) {
        EXPECT_THROW(board.client.methods(name), std::invalid_argument) << name;
    }
}

}  // namespace
}  // namespace kestrevane::testing
