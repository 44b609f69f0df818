// The peripheral classes on a whole board: pins and LEDs through the probe, bus naming, PWM
// period sharing, the converters' worked values, the console pins taken by AnalogIn, and the
// fatal pin errors.

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace kestrevane::testing {
namespace {

// Sends each line and expects its answer.
void exchange(TestBoard& board, const std::vector<std::pair<std::string, std::string>>& lines) {
    for (const auto& [line, answer] : lines) {
        board.send(line);
        EXPECT_EQ(board.answer(), answer) << "after " << line;
    }
}

std::string ask(TestBoard& board, const std::string& line) {
    board.send(line);
    return board.answer();
}

TEST_F(EngineTest, DigitalOutDrivesTheLeds) {
    const char* leds[] = {"LED1", "LED2", "LED3", "LED4"};
    for (const char* led : leds) {
        EXPECT_EQ(ask(board, std::string("/DigitalOut/new ") + led + " " + led + "x"),
                  std::string(led) + "x");
        EXPECT_EQ(board.probe(std::string("level ") + led), "0");
    }
    exchange(board, {{"/LED1x/write 1", ""}, {"/LED3x/write 'z'", ""}, {"/LED4x/write -1", ""},
                     {"/LED4x/write abc", ""}});
    std::string levels;
    for (const char* led : leds) levels += board.probe(std::string("level ") + led);
    EXPECT_EQ(levels, "1010");
    exchange(board, {{"/LED1x/read", "1"}, {"/LED2x/read", "0"}, {"/LED1x", "write read delete"}});

    const std::string generated = ask(board, "/DigitalOut/new p21");
    EXPECT_TRUE(std::regex_match(generated, std::regex("obj[0-9A-F]{8}"))) << generated;
    exchange(board, {{"/" + generated + "/write 1", ""}, {"/" + generated + "/delete", ""}});
    EXPECT_EQ(board.probe("level p21"), "1");  // deleting leaves the pin as it is
}

TEST_F(EngineTest, DigitalInputsFollowThePins) {
    exchange(board, {{"/DigitalIn/new p8 in", "in"}, {"/DigitalInOut/new p9 io", "io"},
                     {"/in/read", "0"}, {"/io/write 1", ""}});
    EXPECT_EQ(board.probe("level p9"), "0");  // still an input: only the latch holds the 1
    EXPECT_EQ(board.probe("drive p8 1"), "ok");
    exchange(board, {{"/in/read", "1"}, {"/io/output", ""}});
    EXPECT_EQ(board.probe("level p9"), "1");
    EXPECT_EQ(board.probe("function p9"), "gpio-out");
    exchange(board, {{"/io/input", ""}, {"/io/read", "0"}});
    EXPECT_EQ(board.probe("function p9"), "gpio-in");
}

// A bus reads the pins it holds by position, so after writing all ones its read shows which
// positions have pins.
TEST_F(EngineTest, BusNewReadsSixteenPinWordsThenTheName) {
    const std::string fourteen_nc = " NC NC NC NC NC NC NC NC NC NC NC NC NC NC";
    struct Case {
        std::string arguments;
        std::string name;  // empty: a generated name
        const char* read;
    };
    const Case cases[] = {
        {"p21 p22 p23", "", "7"},
        {"p21,p22,p23", "", "7"},
        {"p21 p22" + fourteen_nc + " leds", "leds", "3"},
        {"p21 p22" + fourteen_nc + " leds more words", "leds", "3"},
        {"p21 p22 \"leds\" p23", "leds", "3"},
        {"p21 p22 leds p24", "", "11"},
        {"p21 p21", "", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string name = ask(board, "/BusOut/new " + c.arguments);
        if (c.name.empty()) {
            EXPECT_TRUE(std::regex_match(name, std::regex("obj[0-9A-F]{8}"))) << name;
        } else {
            EXPECT_EQ(name, c.name);
        }
        exchange(board, {{"/" + name + "/write -1", ""}, {"/" + name + "/read", c.read},
                         {"/Base/clear", ""}});
    }
}

TEST_F(EngineTest, BusOutWritesBitsInOrderAndBusInOnlyGoesWithClear) {
    exchange(board, {{"/BusOut/new p21 p22 p23 \"bus\"", "bus"}, {"/bus/write 5", ""}});
    EXPECT_EQ(board.probe("level p21") + board.probe("level p22") + board.probe("level p23"),
              "101");
    exchange(board, {{"/bus/read", "5"}, {"/BusIn/new p5 p6 \"sw\"", "sw"}, {"/sw/read", "0"}});
    EXPECT_EQ(board.probe("drive p6 1"), "ok");
    exchange(board, {{"/sw/read", "2"}, {"/sw", "read"}, {"/sw/delete", ""},
                     {"/Base/objects", "sw bus"}, {"/Base/clear", ""}, {"/Base/objects", ""},
                     {"/sw/read", ""}});
}

TEST_F(EngineTest, BusInOutShowsItsLatchOnceAnotherObjectMakesThePinAnOutput) {
    exchange(board, {{"/BusInOut/new p21 \"io\"", "io"}, {"/io/write 1", ""}});
    EXPECT_EQ(board.probe("level p21"), "0");
    exchange(board, {{"/DigitalOut/new p21 out", "out"}});
    EXPECT_EQ(board.probe("level p21"), "1");
    exchange(board, {{"/io/write 0", ""}, {"/io/read", "0"}});
    EXPECT_EQ(board.probe("level p21"), "0");
}

class PwmBoardTest : public EngineTest {
protected:
    // In effect once the period under way (20 ms at most here) has ended: latched values take
    // effect at its end.
    std::vector<long> match() {
        board.probe("time advance 40000");
        std::istringstream answer(board.probe("pwm"));
        std::vector<long> registers(7);
        for (long& value : registers) answer >> value;
        return registers;  // period, then channels 1..6
    }
};

TEST_F(PwmBoardTest, WorkedValues) {
    struct Case {
        std::vector<std::string> commands;
        long width;
        const char* read;
    };
    const Case cases[] = {
        {{}, 0, "0"},
        {{"write 0.5"}, 240000, "0.5"},
        {{"write 1"}, 480001, "1"},
        {{"write 0.1"}, 48000, "0.10000000149011612"},
        {{"pulsewidth_ms 1"}, 24000, "0.05000000074505806"},
        {{"write 0.5", "period_ms 10"}, 120000, "0.5"},
        {{"pulsewidth_ms 30"}, 720000, "1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ask(board, "/PwmOut/new LED1 dim"), "dim");  // a fresh 20 ms period
        for (const std::string& command : c.commands) EXPECT_EQ(ask(board, "/dim/" + command), "");
        EXPECT_EQ(match()[1], c.width);
        EXPECT_EQ(ask(board, "/dim/read"), c.read);
        EXPECT_EQ(ask(board, "/dim/delete"), "");
    }
    EXPECT_EQ(board.probe("function LED1"), "pwm1.1");
    exchange(board, {{"/PwmOut/new LED2 p", "p"}, {"/p/period 0.0079", ""}});
    EXPECT_EQ(match()[0], 7899 * 24);  // 7899 us, not 7900
}

TEST_F(PwmBoardTest, ChannelsShareOnePeriod) {
    exchange(board, {{"/PwmOut/new p21 first", "first"}, {"/PwmOut/new p22 second", "second"},
                     {"/first/write 0.5", ""}, {"/second/write 0.25", ""},
                     {"/second/period_ms 10", ""}, {"/first/read", "1"},
                     {"/second/read", "0.25"}});
    EXPECT_EQ(match()[6], 240000);
    // A new object restarts the shared period at 20 ms: 60000 of 480000 ticks.
    exchange(board, {{"/PwmOut/new p23 third", "third"}, {"/second/read", "0.125"},
                     {"/PwmOut/new p26 same", "same"}, {"/PwmOut/new LED1 channel1", "channel1"},
                     {"/same/write 0.75", ""}, {"/channel1/read", "0.75"}});
}

TEST_F(EngineTest, AnalogWorkedValues) {
    const std::pair<const char*, const char*> dac[] = {
        {"write 0.5", "0.4995112419128418"}, {"write 1", "1"},        {"write 1.5", "1"},
        {"write -0.2", "0"},                 {"write_u16 64", "0.00097751710563898087"},
        {"write_u16 63", "0"},               {"write_u16 65536", "0"}, {"write nothing", "0"},
    };
    ASSERT_EQ(ask(board, "/AnalogOut/new p18 out"), "out");
    EXPECT_EQ(board.probe("function p18"), "dac");
    for (const auto& [command, read] : dac) {
        exchange(board, {{"/out/write 0.25", ""}, {std::string("/out/") + command, ""},
                         {"/out/read", read}});
    }
    exchange(board, {{"/out/write 1", ""}, {"/AnalogOut/new p18 again", "again"}});
    EXPECT_EQ(board.probe("dac"), "0");  // a new AnalogOut resets the shared converter

    struct Conversion {
        int result;
        const char* read;
        const char* read_u16;
    };
    const Conversion adc[] = {{1, "0.00024420025874860585", "16"},
                              {2048, "0.50012212991714478", "32776"},
                              {4095, "1", "65535"}};
    ASSERT_EQ(ask(board, "/AnalogIn/new p20 pot"), "pot");
    EXPECT_EQ(board.probe("function p20"), "adc0.5");
    for (const Conversion& c : adc) {
        char request[64];
        const double volts = c.result == 4095 ? 3.3 : (c.result + 0.25) * 3.3 / 4095.0;
        std::snprintf(request, sizeof request, "voltage p20 %.9f", volts);
        ASSERT_EQ(board.probe(request), "ok");
        exchange(board, {{"/pot/read", c.read}, {"/pot/read_u16", c.read_u16}});
    }
}

TEST_F(EngineTest, TimerCountsOnlyWhileRunning) {
    exchange(board, {{"/Timer/new t", "t"}, {"/t/read", "0"}, {"/t/read_ms", "0"},
                     {"/t/read_us", "0"}, {"/t/start", ""}});
    const int first = std::stoi(ask(board, "/t/read_us"));
    const int second = std::stoi(ask(board, "/t/read_us"));
    EXPECT_GT(second, first);
    EXPECT_EQ(ask(board, "/t/stop"), "");
    const int total = std::stoi(ask(board, "/t/read_us"));
    EXPECT_GT(total, second);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.17g",
                  static_cast<double>(static_cast<float>(total) / 1000000.0f));
    exchange(board, {{"/t/read_us", std::to_string(total)},
                     {"/t/read_ms", std::to_string(total / 1000)},
                     {"/t/read", seconds},
                     {"/t/reset", ""},
                     {"/t/read_us", "0"}});
}

// The stopwatch's worked values: the probe moves the board's time on by exactly E between a
// start and a stop (less the microseconds the two ticker reads take themselves, measured first).
TEST_F(EngineTest, TimerAnswersTheWorkedValues) {
    exchange(board, {{"/Timer/new t", "t"}, {"/t/start", ""}, {"/t/stop", ""}});
    const long reads_cost = std::stol(ask(board, "/t/read_us"));
    struct Case {
        long elapsed_us;
        const char* read;
        const char* read_ms;
    } cases[] = {
        {999, "0.00099900003988295794", "0"},
        {250000, "0.25", "250"},
        {1234567, "1.2345670461654663", "1234"},
        {1500000, "1.5", "1500"},
        {2147483647, "2147.483642578125", "2147483"},
    };
    for (const Case& c : cases) {
        exchange(board, {{"/t/reset", ""}, {"/t/start", ""}});
        ASSERT_EQ(board.probe("time advance " + std::to_string(c.elapsed_us - reads_cost)), "ok");
        exchange(board, {{"/t/stop", ""},
                         {"/t/read", c.read},
                         {"/t/read_ms", c.read_ms},
                         {"/t/read_us", std::to_string(c.elapsed_us)}});
    }
    // Going on past 2^31 - 1 wraps the signed total (the start and stop lines alone take
    // more than a microsecond on the wire).
    exchange(board, {{"/t/start", ""}, {"/t/stop", ""}, {"/t/read_us", std::to_string(-2147483648L + reads_cost - 1)}});
}

TEST_F(EngineTest, SpiExchangesFramesWithTheDevice) {
    exchange(board, {{"/SPI/new p5 p6 p7 dev", "dev"}, {"/dev/write 0x1A5", "165"},
                     {"/SPI/new p5 p6 p7 other", "other"}, {"/other/format 16 3", ""},
                     {"/other/write 0x1234", "4660"}, {"/dev/write 2", "2"}});
    EXPECT_EQ(board.probe("function p7"), "ssp1-sck");
    EXPECT_EQ(board.probe("spi 1 log"), "8 0 1000000 165 165; 16 3 1000000 4660 4660; "
                                        "8 0 1000000 2 2");
}

// The console's receive pin as an analog input: the answer still goes out, then nothing
// typed reaches the firmware any more, and it waits for input until the console closes.
TEST_F(EngineTest, AnalogInOnUsbrxSilencesTheConsole) {
    exchange(board, {{"/AnalogIn/new USBRX rx", "rx"}});
    EXPECT_EQ(board.probe("function USBRX"), "adc0.6");
    board.send("/Base/objects");
    board.close_input();
    EXPECT_EQ(board.exit_status(), 0);
    EXPECT_EQ(board.unread_output(), "");
}

// The console's transmit pin as an analog input: commands still run, answers no longer leave.
TEST_F(EngineTest, AnalogInOnUsbtxSilencesTheAnswers) {
    board.send("/AnalogIn/new USBTX tx");
    board.send("/DigitalOut/new LED2 led");
    board.send("/led/write 1");
    board.close_input();
    EXPECT_EQ(board.exit_status(), 0);
    EXPECT_EQ(board.unread_output(), "");
}

struct FatalCase {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
};

// Shown by the test runner in place of a byte dump.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

const FatalCase kFatalCases[] = {
    {"AnalogInWithoutAdc", {"/AnalogIn/new p5 a"}, "pinmap not found for peripheral"},
    {"AnalogOutBesideTheDac", {"/AnalogOut/new p17 a"}, "pinmap not found for peripheral"},
    {"PwmOutWithoutPwm", {"/PwmOut/new p5 a"}, "pinmap not found for peripheral"},
    {"SpiNotAnSpiPin", {"/SPI/new p9 p6 p7 a"}, "pinmap not found for peripheral"},
    {"SpiTwoPeripherals", {"/SPI/new p5 p12 p7 a"}, "pinmap mis-match"},
    {"SpiNoPins", {"/SPI/new"}, "SPI pinout mapping failed"},
    {"SpiTooSlow", {"/SPI/new p5 p6 p7 a", "/a/frequency 1000"},
     "Couldn't setup requested SPI frequency"},
};

class FatalPinErrorTest : public EngineTest, public ::testing::WithParamInterface<FatalCase> {};

// With a debugger attached the fatal stop ends the board with status 1 once the message (no
// line end) is out; no answer follows it, and the engine notes the stop on standard error.
TEST_P(FatalPinErrorTest, StopsTheBoardWithTheMessage) {
    const std::vector<std::string>& lines = GetParam().lines;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        board.send(lines[i]);
        EXPECT_EQ(board.answer(), "a");
    }
    board.send(lines.back());
    EXPECT_EQ(board.exit_status(), 1);
    EXPECT_EQ(board.unread_output(), GetParam().message);
    EXPECT_NE(board.errors().find(": board stopped (status 1)\n"), std::string::npos) << board.errors();
}

INSTANTIATE_TEST_SUITE_P(Interfaces, FatalPinErrorTest, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a debugger the board stays up, so the console's rate for the message shows.
TEST_F(NoDebuggerTest, FatalMessageGoesOutAt9600Baud) {
    board.send("/PwmOut/new p5 bad");
    ASSERT_TRUE(board.wait_for_output("pinmap not found for peripheral"));
    EXPECT_EQ(board.unread_output(), "pinmap not found for peripheral");
    EXPECT_EQ(board.probe("uart 0 baud"), "9600");
}

class ShownPinsTest : public EngineTest {
protected:
    std::vector<std::string> options() const override { return {"--show-pins"}; }
};

// --show-pins: each LED and pin the firmware drives, as it starts to drive it and as it changes.
TEST_F(ShownPinsTest, DrivenPinsAreEchoedOnStandardError) {
    exchange(board, {{"/DigitalOut/new LED1 led", "led"}, {"/led/write 1", ""}, {"/led/write 1", ""},
                     {"/BusOut/new p21 p22 \"b\"", "b"}, {"/b/write 2", ""}, {"/DigitalIn/new p22 in", "in"}});
    board.close_input();
    EXPECT_EQ(board.exit_status(), 0);
    const std::string shown = board.errors();
    const std::size_t first = shown.find("led: ");
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(first, shown.find_last_of('\n') + 1 - first),
              "led: LED1 off\nled: LED1 on\npin: p21 0\npin: p22 0\npin: p22 1\n");
}

}  // namespace
}  // namespace kestrevane::testing
