// Faults on the wire, set through the probe: a framing error, a parity error, a break, a lost
// byte, a noise byte and an overrun, on the console and on the far end of UART1 to UART3. The
// firmware reads whatever bytes arrived (it does not look at the error flags); what matters is
// that the line hit by the fault is answered as the dispatcher answers those bytes, and that the
// next complete line is answered correctly.

#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::testing {
namespace {

const std::string kListing = "led " + image_class_listing();

struct ConsoleFault {
    const char* fault;
    std::string typed;                 // the line the fault hits
    std::vector<std::string> answers;  // what the bytes that arrived are answered with
    const char* led;                   // /led/read afterwards: did the write get through?
};

void PrintTo(const ConsoleFault& c, std::ostream* out) { *out << c.fault; }

// Every line here would switch the LED on; a fault that eats into it leaves the LED off.
const ConsoleFault kConsoleFaults[] = {
    {"framing", "/led/write 1\n", {""}, "1"},  // the byte is kept; only LSR knows
    {"parity", "/led/write 1\n", {""}, "1"},   // 8N1: no parity bit is checked
    {"break", "/led/write 1\n", {kListing}, "0"},  // a NUL first: the line reads as empty
    {"lost", "/led/write 1\n", {kListing}, "0"},   // "led/write 1": no leading slash, a listing
    {"noise", "/led/write 1\n", {kListing}, "0"},  // "\xFF/led/write 1" likewise
    {"noise 10", "/led/write 1\n", {kListing, ""}, "1"},  // a line feed: an empty line first
    // Sixteen bytes fill the FIFO before the firmware looks; the 1 is lost.
    {"overrun", "/led/write      1\n", {""}, "0"},
};

class ConsoleFaultTest : public EngineTest, public ::testing::WithParamInterface<ConsoleFault> {};

TEST_P(ConsoleFaultTest, TheHitLineGetsTheAnswerOfWhatArrivedAndTheNextLineIsAnsweredRight) {
    const ConsoleFault& c = GetParam();
    board.send("/DigitalOut/new LED1 led");
    ASSERT_EQ(board.answer(), "led");
    ASSERT_EQ(board.probe(std::string("uart 0 fault ") + c.fault), "ok");
    board.send_raw(c.typed);
    for (const std::string& expected : c.answers) EXPECT_EQ(board.answer(), expected);
    board.send("/led/read");
    EXPECT_EQ(board.answer(), c.led);
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "led");
    EXPECT_TRUE(board.wait_for_state("waiting uart 0")) << "the board goes on reading commands";
}

INSTANTIATE_TEST_SUITE_P(Faults, ConsoleFaultTest, ::testing::ValuesIn(kConsoleFaults),
                         [](const auto& info) {
                             std::string name = info.param.fault;
                             for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                             return name;
                         });

struct FarEndFault {
    const char* fault;
    std::string sent;      // what the far end sends after the fault
    std::string received;  // what getc takes, byte by byte, until the port is not readable
};

const FarEndFault kFarEndFaults[] = {
    {"framing", "ab", "ab"},
    {"parity", "ab", "ab"},
    {"break", "ab", std::string("\0ab", 3)},
    {"lost", "ab", "b"},
    {"noise", "ab", "\xFF" "ab"},
    {"overrun", "0123456789abcdefXY", "0123456789abcdef"},  // X and Y find the FIFO full
};

struct FarEnd {
    int uart;
    const char* tx;
    const char* rx;
};

const FarEnd kFarEnds[] = {{1, "p13", "p14"}, {2, "p28", "p27"}, {3, "p9", "p10"}};

void PrintTo(const FarEnd& end, std::ostream* out) { *out << "UART" << end.uart; }

class FarEndFaultTest : public EngineTest, public ::testing::WithParamInterface<FarEnd> {
protected:
    // Takes every byte the port holds with getc, while readable says there is one.
    std::string take_all() {
        std::string got;
        for (int guard = 0; guard < 64; ++guard) {
            board.send("/port/readable");
            if (board.answer() != "1") break;
            board.send("/port/getc");
            got += static_cast<char>(std::stoi(board.answer()));
        }
        return got;
    }
};

TEST_P(FarEndFaultTest, GetcTakesWhatArrivedAndTheNextByteIsRight) {
    const FarEnd& end = GetParam();
    const std::string uart = "uart " + std::to_string(end.uart) + " ";
    board.send(std::string("/Serial/new ") + end.tx + " " + end.rx + " port");
    ASSERT_EQ(board.answer(), "port");
    for (const FarEndFault& c : kFarEndFaults) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(board.probe(uart + "fault " + c.fault), "ok");
        ASSERT_EQ(board.probe(uart + "send " + c.sent), "ok");
        EXPECT_EQ(take_all(), c.received);
        ASSERT_EQ(board.probe(uart + "send z"), "ok");
        board.send("/port/getc");
        EXPECT_EQ(board.answer(), "122");
    }
    EXPECT_TRUE(board.wait_for_state("waiting uart 0")) << "the board goes on reading commands";
}

INSTANTIATE_TEST_SUITE_P(Uarts, FarEndFaultTest, ::testing::ValuesIn(kFarEnds),
                         [](const auto& info) { return "UART" + std::to_string(info.param.uart); });

}  // namespace
}  // namespace kestrevane::testing
