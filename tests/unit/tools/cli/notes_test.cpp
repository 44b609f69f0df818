// Notes on what the board leaves silent, from its listings, and what they cost.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/tools/FakeBoard.h"
#include "tools/cli/Notes.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::cli {
namespace {

using testing::FakeBoard;
using ::testing::HasSubstr;

// Checks the remarks the tool adds where the board itself would say nothing: unknown names, wrong
// methods, words that are no pin, numbers read only in part, and lists cut short. Notes works from
// Listings, which asks the fake board through the client, so the table of answers below decides
// what counts as known. on() judges a line, stopping() finds a line that would halt the board, and
// on_answer() judges whether a listing is complete. The shared log shows how many questions the
// notes cost.
class NotesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeBoard::Log> log_ = std::make_shared<FakeBoard::Log>();
    // pw, ao, ser and spi answer on their own paths but are missing from the object list, and
    // PwmOut and Serial are missing from the full listing. Notes on them therefore depend on what
    // their own paths answer.
    Client client_{std::make_unique<FakeBoard>(
                       testing::answers({{"/Base/objects", "led sw"},
                                         {"/led", "write read delete"},
                                         {"/sw", "read"},
                                         {"/pw", "read write period period_ms pulsewidth pulsewidth_ms delete"},
                                         {"/ao", "read write write_u16 delete"},
                                         {"/ser", "baud readable writeable putc getc puts delete"},
                                         {"/spi", "format frequency write delete"},
                                         {"/DigitalOut", "new"},
                                         {"/BusOut", "new"},
                                         {"/SPI", "new"},
                                         {"/Timer", "new"},
                                         {"/PwmOut", "new"},
                                         {"/Serial", "new"},
                                         {"/Base", "clear objects"}},
                                        "led sw BusOut SPI Timer DigitalOut Base"),
                       log_),
                   {}};
    Listings listings_{client_};
    Notes notes_{listings_};
};

// A near miss is answered with a suggestion, and case counts: "Write" is not "write". "/sw/delete"
// gets none, since "read" is not close to it. How an argument is judged follows from the method:
// "30%" is wrong for write on a PwmOut, but plain text for puts. A port pin name such as P1_18 and
// the word NC are accepted as pins.
TEST_F(NotesTest, WhatTheBoardLeavesSilentIsNamed) {
    struct Case {
        const char* line;
        const char* note;  // a part of it; "" for none
    } cases[] = {
        {"/led/write 1", ""},
        {"/led", ""},
        {"/led/", ""},
        {"", ""},
        {"/DigitalOut/new LED1 led", ""},
        {"/DigitalOut/new P1_18 led", ""},
        {"/BusOut/new p21 NC p23 \"bus\"", ""},
        {"/Timer/new t", ""},
        {"/Base/clear", ""},
        {"/led/wrte 1", "led has no method \"wrte\" (did you mean \"write\"?); it has: write read delete"},
        {"/led/Write 1", "(did you mean \"write\"?)"},
        {"/sw/delete", "sw has no method \"delete\"; it has: read"},
        {"/nosuch/read", "the board has no object or class \"nosuch\""},
        {"/nosuch", "the board has no object or class \"nosuch\""},
        {"/digitalout/new LED2 x", "no object or class \"digitalout\" (did you mean \"DigitalOut\"?)"},
        {"/DigitalOut/nwe LED2", "DigitalOut has no function \"nwe\" (did you mean \"new\"?); it has: new"},
        {"/DigitalOut/new p99 x", "\"p99\" names no pin: the board reads it as NC"},
        {"/DigitalOut/new LED5", "\"LED5\" names no pin"},
        {"/SPI/new p5 p6 p77 s", "\"p77\" names no pin"},
        {"/BusOut/new p21 p22 leds", "\"leds\" names no pin: the board reads it as NC (docs/pins.md); a bus takes its name"},
        {"led/write 1", "a command starts with '/'"},
        // Numbers as the board's codecs read them.
        {"/pw/write 0.3", ""},
        {"/pw/write", ""},
        {"/pw/write 30%", "\"30%\": the board reads 30 and ignores \"%\"; write takes a fraction from 0 to 1: 0.3 for 30 %"},
        {"/pw/write 30", "\"30\" is more than 1: the board takes it as 1"},
        {"/ao/write 0.5,", ""},
        {"/ao/write 50%", "ignores \"%\""},
        {"/pw/period 1ms", "\"1ms\": the board reads 1 and ignores \"ms\"; period takes seconds: 0.001 for 1 ms"},
        {"/pw/period 0.001", ""},
        {"/pw/period_ms 1.5", "\"1.5\": the board reads 1 and ignores \".5\"; period_ms takes a whole number"},
        {"/led/write on", "\"on\" is no number: the board reads it as 0; write takes a whole number"},
        {"/led/write 1\r", ""},
        {"/led/write?1", ""},
        {"/led/write 0x1", ""},
        {"/ser/putc 'A'", ""},
        {"/ser/putc A", "\"A\" is no number: the board reads it as 0; putc takes a character's code, or the character in "
                        "single quotes: 'A'"},
        {"/ser/baud 9600", ""},
        {"/ser/puts 30%", ""},
        {"/spi/format 8 one", "\"one\" is no number"},
        {"/spi/write 85", ""},
    };
    for (const auto& c : cases) {
        std::string note = notes_.on(c.line);
        // An empty expectation must match exactly, because HasSubstr("") would accept whatever
        // note came back.
        if (*c.note == '\0') EXPECT_EQ(note, "") << c.line;
        else EXPECT_THAT(note, HasSubstr(c.note)) << c.line;
    }
}

// The listings are asked once and kept: a session of many lines on the same objects costs no
// round trip per line.
TEST_F(NotesTest, NotesCostNoRoundTripPerLine) {
    // Sixty notes are made from three lines. The bound of six holds only if known and unknown
    // names alike are remembered after the first question, "nosuch" included.
    for (int i = 0; i < 20; ++i) {
        notes_.on("/led/write 1");
        notes_.on("/led/wrte 1");
        notes_.on("/nosuch/read");
    }
    EXPECT_LE(log_->lines.size(), 1u + 3u + 2u) << "the connect, each listing once (/led, /nosuch, the objects), and the classes once (the objects and the full listing)";
}

// Forty objects: their names fill the board's answers, which stop at 255 characters, so the
// listings name neither the oldest objects nor the classes.
FakeBoard::Reply forty_objects() {
    std::map<std::string, std::string> table;
    std::string objects;
    // Counts down because the board lists the newest object first, so it is the oldest names that
    // fall off the end.
    for (int i = 40; i >= 1; --i) {
        // The zeros keep names at 11 characters: "obj0000000" and "1", or "obj000000" and "40".
        const std::string name = "obj" + std::string(i < 10 ? "0000000" : "000000") + std::to_string(i);
        // With its blank a name takes 12 characters, so n names take 12n - 1. Twenty-one names
        // make 251; another would make 263 and is left out. The list thus ends at obj00000020.
        if (objects.size() + 1 + name.size() <= 255) objects += (objects.empty() ? "" : " ") + name;
        // Entered for the names left out as well: the object exists and answers on its own path
        // although no listing shows it.
        table["/" + name] = "write read delete";
    }
    for (std::string_view name : kImageClasses) table["/" + std::string(name)] = name == "Base" ? "clear objects" : "new";
    // The same cut list serves as the answer for the objects and as the full listing, which
    // therefore holds no class at all.
    table["/Base/objects"] = objects;
    return testing::answers(table, objects);
}

TEST(NotesOnManyObjects, NothingRestsOnWhatTheListingsLeaveOut) {
    std::shared_ptr<FakeBoard::Log> log = std::make_shared<FakeBoard::Log>();
    Client client{std::make_unique<FakeBoard>(forty_objects(), log), {}};
    Listings listings{client};
    Notes notes{listings};
    // These names exist, though obj00000001 and the classes are in no listing. A note that took a
    // missing name for an unknown one would be false here.
    for (const char* line : {"/DigitalIn/new p5 b", "/Timer/new t", "/Base/objects", "/Base/clear", "/obj00000001/write 1",
                             "/obj00000040/read"}) {
        EXPECT_EQ(notes.on(line), "") << line;
    }
    // The long listing must not silence the notes altogether: a name that has no answer of its own
    // is still reported.
    EXPECT_THAT(notes.on("/nosuch/read"), HasSubstr("the board has no object or class \"nosuch\""));
    EXPECT_THAT(notes.on("/Timr/new"), HasSubstr("(did you mean \"Timer\"?)"));
    // The classes must be complete although the listing names none, with Base still last.
    EXPECT_EQ(listings.classes().size(), kImageClasses.size());
    EXPECT_EQ(listings.classes().back(), "Base");
    EXPECT_EQ(notes.on_answer("/Base/objects"),
              "the answer stops at 255 characters: it names the newest 21 objects on the board; older ones may not be listed");
    EXPECT_THAT(notes.on_answer(""), HasSubstr("newest 21 objects on the board and none of the classes"));
    // An answer that is no listing gets no remark about length, even on this crowded board.
    EXPECT_EQ(notes.on_answer("/obj00000040/read"), "");
}

// A pin without the class's signal stops the board: the chip's pin map has no entry for it.
TEST_F(NotesTest, LinesThatWouldStopTheBoardAreKnownBeforeTheyAreSent) {
    struct Case {
        const char* line;
        const char* why;  // a part of it; "" for none
    } cases[] = {
        {"/PwmOut/new p21 pw", ""},
        {"/PwmOut/new P1_18 pw", ""},  // LED1 by its port pin: PWM1.1
        {"/PwmOut/new p5 pw", "\"p5\" has no pwm signal, so the board would stop at this line and lose every object; "
                              "PwmOut takes p21 p22 p23 p24 p25 p26 LED1 LED2 LED3 LED4 there"},
        {"/PwmOut/new?p5 pw", "\"p5\" has no pwm signal"},
        {"/Serial/new p9 p10 s", ""},
        {"/Serial/new p10 p9 s", "\"p10\" has no tx signal"},
        {"/SPI/new p5 p6 p8 s", "\"p8\" has no sck signal"},
        {"/DigitalOut/new p5 d", ""},
        {"/PwmOut/new NC", ""},
        {"/PwmOut/new p99", ""},  // names no pin: noted as NC, not as a stop
        {"/led/write 1", ""},
    };
    for (const auto& c : cases) {
        std::string why = notes_.stopping(c.line);
        // The empty string means that the line may be sent, so it is compared exactly.
        if (*c.why == '\0') EXPECT_EQ(why, "") << c.line;
        else EXPECT_THAT(why, HasSubstr(c.why)) << c.line;
    }
}

// "led sw" is far below 255 characters, so neither listing can have been cut and a remark would
// mislead.
TEST_F(NotesTest, ListingsThatFitAreNotNoted) {
    EXPECT_EQ(notes_.on_answer("/Base/objects"), "");
    EXPECT_EQ(notes_.on_answer(""), "");
}

}  // namespace
}  // namespace kestrevane::cli
