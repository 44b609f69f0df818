/*
 * Checks how the view turns a board's text answers into a reading, a traffic tail and JSON. The
 * fake probe takes the board's place: a test starts from quiet_board, changes or erases answers,
 * and passes ask() to the readers, which put their requests through it one by one. An erased
 * answer acts as a board that stopped replying.
 */
#include <gtest/gtest.h>

#include <map>

#include "tools/view/BoardReading.h"
#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

// A probe that answers from a table; a request it has no answer for goes unanswered.
struct FakeProbe {
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;

    // The function returned holds a pointer to this probe, so the probe must outlive it and stay
    // where it is; answers changed later are seen by the next request.
    ProbeAsk ask() {
        return [this](const std::string& request) -> std::optional<std::string> {
            asked.push_back(request);
            auto found = answers.find(request);
            if (found == answers.end()) return std::nullopt;
            return found->second;
        };
    }
};

// Holds an answer for each request that read_board and read_traffic make, so a test that erases
// one knows which loss it is looking at.
FakeProbe quiet_board() {
    FakeProbe probe;
    for (const std::string& pin : watched_pins()) {
        probe.answers["function " + pin] = "gpio-in";
        probe.answers["level " + pin] = "z";
    }
    // The bar separates the display's two rows; the space before it belongs to the first.
    probe.answers["lcd"] = "Kestrevane mode |wait for command";
    probe.answers["pwm"] = "480000 120000 0 0 0 0 0";
    probe.answers["dac"] = "512";
    probe.answers["state"] = "running";
    for (int n = 0; n < 4; ++n) {
        probe.answers["uart " + std::to_string(n) + " baud"] = "9600";
        probe.answers["uart " + std::to_string(n) + " sent"] = "";
    }
    probe.answers["spi 0 log"] = "";
    // Two frames, parted by a semicolon; the space after it is not kept in the second frame.
    probe.answers["spi 1 log"] = "8 0 1000000 165 165; 8 0 1000000 1 2";
    return probe;
}

TEST(BoardReading, OneLookAtTheBoard) {
    FakeProbe probe = quiet_board();
    probe.answers["function LED1"] = "gpio-out";
    probe.answers["level LED1"] = "1";
    std::optional<BoardReading> reading = read_board(probe.ask());
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->pins.size(), watched_pins().size());
    EXPECT_EQ(reading->pins["LED1"].function, "gpio-out");
    EXPECT_EQ(reading->pins["LED1"].level, "1");
    EXPECT_EQ(reading->display[0], "Kestrevane mode ");
    EXPECT_EQ(reading->display[1], "wait for command");
    EXPECT_EQ(reading->pwm, (std::vector<unsigned long>{480000, 120000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reading->dac, 512u);
    EXPECT_EQ(reading->state, "running");
    EXPECT_EQ(to_json(*reading)["pins"]["LED1"]["level"], "1");
}

// One missing answer is enough to lose the whole reading, be it a pin's, the display's or the last
// UART's; no half-filled result comes back.
TEST(BoardReading, ABoardThatStopsAnsweringGivesNoReading) {
    for (const char* lost : {"level p30", "lcd", "uart 3 baud"}) {
        FakeProbe probe = quiet_board();
        probe.answers.erase(lost);
        EXPECT_FALSE(read_board(probe.ask())) << lost;
    }
    FakeProbe probe = quiet_board();
    probe.answers.erase("spi 1 log");
    EXPECT_FALSE(read_traffic(probe.ask()));
}

TEST(BoardReading, TrafficKeepsTheNewestTail) {
    FakeProbe probe = quiet_board();
    TrafficTail tail;
    std::optional<Traffic> traffic = read_traffic(probe.ask());
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->spi_frames[1], (std::vector<std::string>{"8 0 1000000 165 165", "8 0 1000000 1 2"}));
    // Five looks at two frames each offer ten, of which only the newest kSpiFrames stay.
    for (int look = 0; look < 5; ++look) tail.add(*traffic);
    EXPECT_EQ(tail.to_json()["spi_frames"][1].size(), TrafficTail::kSpiFrames);
    EXPECT_EQ(tail.to_json()["spi_frames"][1].back(), "8 0 1000000 1 2");

    // Bytes that are not text stay escaped, and an escape is never cut in half.
    Traffic bytes;
    // Each escape counts as one byte, though it is written with two or four characters. With
    // kUartBytes - 1 letters and two escapes the text is one byte too long, so one letter goes
    // from the front and both escapes stay whole.
    bytes.uart_sent[2] = std::string(TrafficTail::kUartBytes - 1, 'a') + "\\xff\\n";
    tail.add(bytes);
    std::string shown = tail.to_json()["uart_sent"][2];
    EXPECT_EQ(shown, std::string(TrafficTail::kUartBytes - 2, 'a') + "\\xff\\n");
    tail.clear();
    EXPECT_EQ(tail.to_json()["uart_sent"][2], "");
}

// A lone 0xFF is not valid UTF-8; it comes out as the replacement character U+FFFD, the three
// bytes EF BF BD, instead of making the conversion fail.
TEST(BoardReading, JsonOfBytesThatAreNotUtf8) {
    EXPECT_EQ(json_line(std::string("\xff")), "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace kestrevane::view
