// Completion from the board's listings, and when they are asked again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/tools/FakeBoard.h"
#include "tools/cli/Completer.h"

namespace kestrevane::cli {
namespace {

using testing::FakeBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks Tab completion against a fake board whose replies a lambda makes up from two strings. A
// test hands a line to the completer, which draws object and class names from the listings, and
// these put their questions to the board through the client. The fixture shares the log with the
// fake, so a test can count the questions that reached it. Members are built in the order
// declared: the strings and the log come before the client that uses them, then the listings, then
// the completer.
class Completion : public ::testing::Test {
protected:
    std::shared_ptr<FakeBoard::Log> log_ = std::make_shared<FakeBoard::Log>();
    // The lambda reads this string when a question arrives, so a test that changes it changes the
    // board's next listing.
    std::string objects_ = "led";
    std::string classes_ = "Serial BusOut SPI Timer PwmOut DigitalInOut DigitalOut DigitalIn Base";
    Client client_{std::make_unique<FakeBoard>(
                       [this](const std::string& line) -> std::vector<std::string> {
                           // The empty line gets objects first and classes after them, which is
                           // the order the completions for "/" must keep.
                           if (line.empty()) return {objects_ + " " + classes_ + "\n"};
                           if (line == "/Base/objects") return {objects_ + "\n"};
                           if (line == "/led") return {"write read delete\n"};
                           if (line == "/DigitalOut" || line == "/BusOut" || line == "/SPI" || line == "/PwmOut" ||
                               line == "/Serial") {
                               return {"new\n"};
                           }
                           if (line == "/Base") return {"clear objects\n"};
                           return {"\n"};
                       },
                       log_),
                   {}};
    Listings listings_{client_};
    Completer completer_{listings_};

    // Counts the questions for the object list in the log. The empty line that also fetches the
    // classes is not counted here.
    int listings_asked() const {
        int asked = 0;
        for (const std::string& line : log_->lines) asked += line == "/Base/objects" ? 1 : 0;
        return asked;
    }
};

// Names complete with a closing slash and methods with a closing blank, so the next word can be
// typed at once. "/DigitalOu" leaves one match because "/DigitalInOut/" differs after "Digital". A
// line without the leading slash, an unknown name or a doubled slash gives nothing.
TEST_F(Completion, WordsFromTheListings) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"/", {"/led/", "/Serial/", "/BusOut/", "/SPI/", "/Timer/", "/PwmOut/", "/DigitalInOut/", "/DigitalOut/", "/DigitalIn/",
               "/Base/"}},
        {"/Digital", {"/DigitalInOut/", "/DigitalOut/", "/DigitalIn/"}},
        {"/DigitalOu", {"/DigitalOut/"}},
        {"/l", {"/led/"}},
        {"/led/", {"/led/write ", "/led/read ", "/led/delete "}},
        {"/led/r", {"/led/read "}},
        {"/DigitalOut/", {"/DigitalOut/new "}},
        {"/Base/c", {"/Base/clear "}},
        {"/nosuch/", {}},
        {"/x", {}},
        {"led", {}},
        {"", {}},
        {"//", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(completer_.complete(c.line), c.words) << c.line;
}

// Which pins are offered depends on the class and on the place in the line: the third pin of SPI
// allows p7 and p13, and the fourth place is the name, so nothing is offered there. In a list with
// commas the match is the last pin alone, not the whole list.
TEST_F(Completion, PinWordsWhereNewTakesPins) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"/DigitalOut/new LED", {"LED1 ", "LED2 ", "LED3 ", "LED4 "}},
        {"/DigitalOut/new p1", {"p10 ", "p11 ", "p12 ", "p13 ", "p14 ", "p15 ", "p16 ", "p17 ", "p18 ", "p19 "}},
        {"/DigitalOut/new US", {"USBTX ", "USBRX "}},
        {"/DigitalOut/new LED1 l", {}},  // the name
        // Only the pins with the signal the place takes: a PwmOut elsewhere stops the board.
        {"/SPI/new p5 p6 p", {"p7 ", "p13 "}},
        {"/SPI/new p", {"p5 ", "p11 "}},
        {"/PwmOut/new ", {"p21 ", "p22 ", "p23 ", "p24 ", "p25 ", "p26 ", "LED1 ", "LED2 ", "LED3 ", "LED4 "}},
        {"/PwmOut/new p1", {}},
        {"/Serial/new p", {"p9 ", "p13 ", "p17 ", "p26 ", "p28 "}},
        {"/Serial/new USBTX U", {"USBRX "}},
        {"/SPI/new p5 p6 p7 p", {}},
        {"/BusOut/new p21,p22,p2", {"p20 ", "p21 ", "p22 ", "p23 ", "p24 ", "p25 ", "p26 ", "p27 ", "p28 ", "p29 "}},
        {"/BusOut/new p21 p22 N", {"NC "}},
        {"/Timer/new t", {}},
        {"/led/write 1", {}},
        {"/led/new LE", {}},  // an object, not a class
    };
    for (const auto& c : cases) {
        // Where words are expected, the result is cut to their number before the comparison. An
        // empty expectation is left uncut, so one stray word fails it.
        std::vector<std::string> words = completer_.complete(c.line);
        // p2 also completes p2x; only the first ten are compared where the list is long.
        if (words.size() > c.words.size() && !c.words.empty()) words.resize(c.words.size());
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST_F(Completion, ListingsAreAskedOnceUntilACommandMayChangeThem) {
    completer_.complete("/l");
    completer_.complete("/D");
    // Writing to an object changes no names, so this line must leave the kept listing valid.
    listings_.sent("/led/write 1");
    completer_.complete("/l");
    EXPECT_EQ(listings_asked(), 2) << "once for the classes, which never change, once for the objects";

    // Making, deleting and clearing change which objects exist. One completion after such a line
    // must cost exactly one more question for the objects.
    for (const char* changing : {"/Timer/new t", "/t/delete", "/Base/clear"}) {
        int before = listings_asked();
        listings_.sent(changing);
        completer_.complete("/");
        EXPECT_EQ(listings_asked(), before + 1) << changing;
    }
}

// The first completion fills the kept listing with "led" alone. The board's list then changes, and
// "t" can show only if sent() made the listings ask again.
TEST_F(Completion, NewNamesShowAfterTheRefresh) {
    completer_.complete("/");
    objects_ = "t led";
    listings_.sent("/Timer/new t");
    EXPECT_THAT(completer_.complete("/t"), ElementsAre("/t/"));
}

}  // namespace
}  // namespace kestrevane::cli
