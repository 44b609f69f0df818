// Serial ports made by command: pin routing, rate, polling, the Stream methods seen from the
// far end of the UART, the console's own UART, pin errors and the full descriptor table.

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace kestrevane::testing {
namespace {

struct UartPins {
    const char* tx;
    const char* rx;
    int uart;
};

const UartPins kUartPins[] = {
    {"p9", "p10", 3}, {"p17", "p18", 3}, {"p13", "p14", 1},
    {"p26", "p25", 1}, {"p28", "p27", 2},
};

void PrintTo(const UartPins& pins, std::ostream* out) { *out << pins.tx << " " << pins.rx; }

class SerialPortTest : public EngineTest, public ::testing::WithParamInterface<UartPins> {
protected:
    std::string uart(const std::string& request) {
        return board.probe("uart " + std::to_string(GetParam().uart) + " " + request);
    }
};

TEST_P(SerialPortTest, RoutesItsPinsAndCarriesCharactersBothWays) {
    const UartPins& pins = GetParam();
    const std::string prefix = "uart" + std::to_string(pins.uart);
    board.send(std::string("/Serial/new ") + pins.tx + " " + pins.rx + " port");
    ASSERT_EQ(board.answer(), "port");
    EXPECT_EQ(board.probe(std::string("function ") + pins.tx), prefix + "-tx");
    EXPECT_EQ(board.probe(std::string("function ") + pins.rx), prefix + "-rx");
    EXPECT_EQ(uart("baud"), "9600");

    board.send("/port");
    EXPECT_EQ(board.answer(), "baud readable writeable putc getc puts delete");
    board.send("/port/baud 250000");
    EXPECT_EQ(board.answer(), "");
    EXPECT_EQ(uart("baud"), "250000");
    board.send("/port/writeable");
    EXPECT_EQ(board.answer(), "32");

    board.send("/port/putc 65");
    EXPECT_EQ(board.answer(), "65");
    board.send("/port/putc 'z'");
    EXPECT_EQ(board.answer(), "122");
    board.send("/port/puts hello");
    EXPECT_EQ(board.answer(), "0");
    board.send("/port/puts");
    EXPECT_EQ(board.answer(), "0");
    EXPECT_EQ(uart("sent"), "Azhello");
    EXPECT_EQ(board.probe("uart 0 sent").find("hello"), std::string::npos) << "not on the console";

    board.send("/port/readable");
    EXPECT_EQ(board.answer(), "0");
    EXPECT_EQ(uart("send xy"), "ok");
    board.send("/port/readable");
    EXPECT_EQ(board.answer(), "1");
    board.send("/port/getc");
    EXPECT_EQ(board.answer(), "120");
    board.send("/port/getc");
    EXPECT_EQ(board.answer(), "121");
    board.send("/port/readable");
    EXPECT_EQ(board.answer(), "0");
}

INSTANTIATE_TEST_SUITE_P(Uarts, SerialPortTest, ::testing::ValuesIn(kUartPins),
                         [](const auto& info) {
                             return std::string(info.param.tx) + "_" + info.param.rx;
                         });

TEST_F(EngineTest, GetcWaitsForTheCharacterToArrive) {
    board.send("/Serial/new p9 p10 port");
    ASSERT_EQ(board.answer(), "port");
    board.send("/port/getc");
    board.send("/Base/objects");  // waits in the console's FIFO behind the blocked command
    EXPECT_EQ(board.probe("uart 3 send \\x07"), "ok");
    EXPECT_EQ(board.answer(), "7");
    EXPECT_EQ(board.answer(), "port");
}

// The probe's `state` says when the firmware waits for input, and on which UART.
TEST_F(EngineTest, StateSaysWhichUartTheFirmwareWaitsOn) {
    EXPECT_TRUE(board.wait_for_state("waiting uart 0"));
    board.send("/Serial/new p9 p10 port");
    ASSERT_EQ(board.answer(), "port");
    board.send("/port/getc");
    EXPECT_TRUE(board.wait_for_state("waiting uart 3"));
    EXPECT_EQ(board.probe("uart 3 send A"), "ok");
    EXPECT_EQ(board.answer(), "65");
    EXPECT_TRUE(board.wait_for_state("waiting uart 0"));
}

TEST_F(EngineTest, PortWithOnlyATransmitPinRoutesOnlyThatPin) {
    const std::string receive_pin_before = board.probe("function p10");
    board.send("/Serial/new p9 NC tx_only");
    ASSERT_EQ(board.answer(), "tx_only");
    EXPECT_EQ(board.probe("function p9"), "uart3-tx");
    EXPECT_EQ(board.probe("function p10"), receive_pin_before);
    board.send("/tx_only/puts out");
    EXPECT_EQ(board.answer(), "0");
    EXPECT_EQ(board.probe("uart 3 sent"), "out");
}

TEST_F(EngineTest, SerialOnTheConsolePinsMovesTheConsoleTo9600Baud) {
    board.send("/Serial/new USBTX USBRX console");
    EXPECT_EQ(board.answer(), "console");
    EXPECT_EQ(board.probe("uart 0 baud"), "9600");
    board.send("/Base/objects");
    EXPECT_EQ(board.answer(), "console");

    board.send("/console/baud 4800");
    EXPECT_EQ(board.answer(), "");
    EXPECT_EQ(board.probe("uart 0 baud"), "4800");
    // Its getc reads the console's own FIFO: the character typed after the command line.
    board.send_raw("/console/getc\nA");
    EXPECT_EQ(board.answer(), "65");
    board.send("/Base");
    EXPECT_EQ(board.answer(), "clear objects");
}

TEST_F(EngineTest, DeletedPortKeepsItsUartRunning) {
    board.send("/Serial/new p13 p14 port");
    ASSERT_EQ(board.answer(), "port");
    board.send("/port/baud 4800");
    EXPECT_EQ(board.answer(), "");
    board.send("/port/delete");
    EXPECT_EQ(board.answer(), "");
    board.send("/port");
    EXPECT_EQ(board.answer(), "");
    EXPECT_EQ(board.probe("uart 1 baud"), "4800");
    EXPECT_EQ(board.probe("function p13"), "uart1-tx");
}

// The console holds descriptor 3; the 15 streams after it fill the table up to 18.
TEST_F(EngineTest, SixteenthPortFindsTheDescriptorTableFull) {
    for (int i = 1; i <= 15; ++i) {
        const std::string name = "s" + std::to_string(i);
        board.send("/Serial/new p9 p10 " + name);
        ASSERT_EQ(board.answer(), name);
    }
    board.send("/Serial/new p9 p10 s16");
    EXPECT_EQ(board.answer(), "");
    board.send("/s16/puts x");
    EXPECT_EQ(board.answer(), "");

    // A deleted port gives its descriptor back.
    board.send("/s7/delete");
    EXPECT_EQ(board.answer(), "");
    board.send("/Serial/new p9 p10 again");
    EXPECT_EQ(board.answer(), "again");
    board.send("/again/puts ok");
    EXPECT_EQ(board.answer(), "0");
    EXPECT_EQ(board.probe("uart 3 sent"), "ok");
}

struct PinError {
    const char* tx;
    const char* rx;
    const char* message;
};

const PinError kPinErrors[] = {
    {"p9", "p14", "pinmap mis-match"},
    {"p28", "p10", "pinmap mis-match"},
    {"p5", "p6", "pinmap not found for peripheral"},
    {"p9", "p5", "pinmap not found for peripheral"},
    {"p14", "p13", "pinmap not found for peripheral"},  // the two pins swapped
    {"NC", "NC", "Serial pinout mapping failed"},
};

void PrintTo(const PinError& error, std::ostream* out) { *out << error.tx << " " << error.rx; }

class PinErrorTest : public EngineTest, public ::testing::WithParamInterface<PinError> {};

// A debugger is attached: the fatal stop's semihosting exit ends the board with status 1
// once the message is out, and no answer follows it.
TEST_P(PinErrorTest, StopsTheBoardWithTheMessage) {
    board.send(std::string("/Serial/new ") + GetParam().tx + " " + GetParam().rx + " bad");
    EXPECT_EQ(board.exit_status(), 1);
    EXPECT_EQ(board.unread_output(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Serial, PinErrorTest, ::testing::ValuesIn(kPinErrors),
                         [](const auto& info) {
                             return std::string(info.param.tx) + "_" + info.param.rx;
                         });

// A CPU fault the probe raises: the image's own handler names it and the PC, at 9600 baud as
// the hardware layer's fatal messages go, then blinks. A BusFault or UsageFault whose handler
// the firmware does not enable escalates to HardFault, as on the core.
struct InjectedFault {
    const char* kind;
    const char* named;
};

void PrintTo(const InjectedFault& fault, std::ostream* out) { *out << fault.kind; }

const InjectedFault kInjectedFaults[] = {
    {"hard", "HardFault at pc 0x"}, {"bus", "HardFault at pc 0x"}, {"usage", "HardFault at pc 0x"}, {"nmi", "NMI at pc 0x"}};

class InjectedFaultTest : public NoDebuggerTest, public ::testing::WithParamInterface<InjectedFault> {};

TEST_P(InjectedFaultTest, RunsTheImagesHandlerToTheFatalStop) {
    const std::string raised = board.probe(std::string("fault ") + GetParam().kind);
    if (raised.rfind("error: no CPU", 0) == 0) GTEST_SKIP() << "the native engine has no CPU to fault";
    ASSERT_EQ(raised, "ok");
    ASSERT_TRUE(board.wait_for_output(GetParam().named));
    ASSERT_TRUE(board.wait_for_state("blinking"));
    const std::string message = board.unread_output();
    EXPECT_EQ(message.size(), std::string(GetParam().named).size() + 8) << message << ": no line end";
    EXPECT_EQ(board.probe("uart 0 baud"), "9600");
}

INSTANTIATE_TEST_SUITE_P(Cpu, InjectedFaultTest, ::testing::ValuesIn(kInjectedFaults),
                         [](const auto& info) { return std::string(info.param.kind); });

// A board on its own: the message goes out at 9600 baud, then the LEDs blink in pairs.
TEST_F(NoDebuggerTest, FatalStopBlinksTheLedsAfterTheMessage) {
    board.send("/Serial/new p9 p14 bad");
    ASSERT_TRUE(board.wait_for_output("pinmap mis-match"));
    EXPECT_EQ(board.unread_output(), "pinmap mis-match");
    EXPECT_EQ(board.probe("uart 0 baud"), "9600");
    // It never reads a command again, and `state` says so once the message is out.
    EXPECT_TRUE(board.wait_for_state("blinking"));

    // Sample the four LEDs until both halves of the blink have been seen; a sample taken
    // across a switch matches neither and is simply taken again.
    bool seen_1_and_4 = false;
    bool seen_2_and_3 = false;
    for (int sample = 0; sample < 20000 && !(seen_1_and_4 && seen_2_and_3); ++sample) {
        std::string leds;
        for (const char* led : {"LED1", "LED2", "LED3", "LED4"}) {
            leds += board.probe(std::string("level ") + led);
        }
        seen_1_and_4 = seen_1_and_4 || leds == "1001";
        seen_2_and_3 = seen_2_and_3 || leds == "0110";
    }
    EXPECT_TRUE(seen_1_and_4) << "LED1 and LED4 never lit alone";
    EXPECT_TRUE(seen_2_and_3) << "LED2 and LED3 never lit alone";
}

}  // namespace
}  // namespace kestrevane::testing
