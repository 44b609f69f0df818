#include <thread>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class UartTest : public BoardModelTest {
protected:
    void SetUp() override {
        pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
        clock_at_96mhz();
        route_console();
        set_divisors(625, FDR_RESET_VALUE);
    }
    static constexpr uint32_t FDR_RESET_VALUE = UART_FDR_RESET;
    void set_divisors(uint32_t divisor, uint32_t fdr) {
        w32(UART0_BASE + UART_LCR, LCR_DLAB | LCR_WLS_8BIT);
        w32(UART0_BASE + UART_DLL, divisor & 0xFF);
        w32(UART0_BASE + UART_DLM, divisor >> 8);
        w32(UART0_BASE + UART_LCR, LCR_WLS_8BIT);
        w32(UART0_BASE + UART_FDR, fdr);
    }
    uint32_t lsr() { return r32(UART0_BASE + UART_LSR); }
    std::string drain() {
        std::string got;
        while (lsr() & LSR_RDR) got += static_cast<char>(r32(UART0_BASE + UART_RBR));
        return got;
    }
    void type(const std::string& text) {
        board.console_input(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    long now_us() { return std::stol(probe("time")); }
};

// 8N1 at 9600 baud: ten bits, 1041.7 us a character.
constexpr long kCharacterUs = 1042;

TEST_F(UartTest, TheTransmitterTakesACharacterTimePerByte) {
    const long begun = now_us();
    for (char c : std::string("abc")) {
        while (!(lsr() & LSR_THRE)) {
        }
        w32(UART0_BASE + UART_THR, static_cast<uint8_t>(c));
    }
    while (!(lsr() & LSR_TEMT)) {
    }
    EXPECT_NEAR(now_us() - begun, 3 * kCharacterUs, 3);
}

TEST_F(UartTest, WritesPastAFullTransmitFifoAreLost) {
    for (int i = 0; i < 20; ++i) w32(UART0_BASE + UART_THR, 'a' + i);
    EXPECT_EQ(probe("uart 0 sent"), "abcdefghijklmnopq") << "the shift register and 16 in the FIFO";
}

// What the host types goes down the wire a character time apart; the firmware looking at an
// empty receiver waits for the next one.
TEST_F(UartTest, TypedBytesArriveACharacterTimeApart) {
    type("ab");
    const long begun = now_us();
    EXPECT_TRUE(lsr() & LSR_RDR);
    EXPECT_NEAR(now_us() - begun, kCharacterUs, 2);
    EXPECT_EQ(r32(UART0_BASE + UART_RBR), 'a');
    EXPECT_TRUE(lsr() & LSR_RDR);
    EXPECT_NEAR(now_us() - begun, 2 * kCharacterUs, 3);
    EXPECT_EQ(r32(UART0_BASE + UART_RBR), 'b');
}

// A firmware busy elsewhere (here: the clock moved on) while 20 bytes come: the FIFO keeps 16.
TEST_F(UartTest, AFullReceiveFifoLosesWhatTheWireBringsUnlessTheFarEndWaits) {
    for (bool flow_control : {false, true}) {
        sim::BoardOptions options;
        options.flow_control = flow_control;
        board.configure(options);
        type("0123456789abcdefWXYZ");
        probe("time advance " + std::to_string(30 * kCharacterUs));
        const uint32_t status = lsr();
        EXPECT_EQ(status & LSR_OE, flow_control ? 0u : LSR_OE) << flow_control;
        std::string got;
        for (int polls = 0; got.size() < 20 && polls < 1000; ++polls) got += drain();
        EXPECT_EQ(got, flow_control ? "0123456789abcdefWXYZ" : "0123456789abcdef") << flow_control;
        EXPECT_EQ(probe("uart 0 lost"), "4") << "counted since reset" << flow_control;
    }
}

TEST_F(UartTest, BaudRateComesFromDivisorsAndFractionalDivider) {
    struct Case {
        uint32_t divisor, fdr;
        const char* baud;
    } cases[] = {
        {625, 0x10, "9600"},    // 96 MHz = 16 * 9600 * 625: exact
        {27, 0xED, "115226"},   // MULVAL 14, DIVADDVAL 13
        {52, 0x10, "115385"},   // the nearest integer divisor alone
        {0, 0x10, "0"},         // no divisor: the UART is stopped
    };
    for (const Case& c : cases) {
        set_divisors(c.divisor, c.fdr);
        EXPECT_EQ(probe("uart 0 baud"), c.baud) << c.divisor << " " << c.fdr;
    }
}

TEST_F(UartTest, SentBytesAreRecordedWithTheirRateWhileTheTransmitPinIsRouted) {
    std::string console;
    board.on_console_output([&](const uint8_t* bytes, std::size_t count) {
        console.append(reinterpret_cast<const char*>(bytes), count);
    });
    w32(UART0_BASE + UART_THR, 'a');
    while (!(lsr() & LSR_TEMT)) {
    }
    set_divisors(27, 0xED);
    w32(UART0_BASE + UART_THR, '\n');
    select_function(0, 2, FUNC_GPIO);
    w32(UART0_BASE + UART_THR, 'x');  // the pin is no longer TXD0

    EXPECT_EQ(probe("uart 0 transmitted"), "2") << "counted as they leave the pin, taken or not";
    std::vector<sim::SentByte> sent = board.take_uart_sent(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value, 'a');
    EXPECT_EQ(sent[0].baud, 9600u);
    EXPECT_EQ(sent[1].value, '\n');
    EXPECT_EQ(sent[1].baud, 115226u);
    r32(TIMER0_BASE + TIMER_TC);  // the firmware waits: what it sent goes out
    EXPECT_EQ(console, "a\n");
    EXPECT_EQ(probe("uart 0 sent"), "") << "taken already";
}

// What UART0 sends reaches the console's sink in one piece once the firmware waits, and
// ahead of any other notice: never left behind while the firmware waits, never behind a
// notice that came after it.
TEST_F(UartTest, ConsoleOutputGoesOutOnceTheFirmwareWaits) {
    std::vector<std::string> notices;
    board.on_console_output([&](const uint8_t* bytes, std::size_t count) {
        notices.push_back("console " + std::string(reinterpret_cast<const char*>(bytes), count));
    });
    board.on_pin_change(
        [&](unsigned pin, bool high) { notices.push_back("pin " + std::to_string(pin) + (high ? " 1" : " 0")); });
    board.on_halt([&](int status, const std::string&) { notices.push_back("halt " + std::to_string(status)); });
    struct Case {
        const char* wait;
        void (*action)(BoardModelTest& test);
        std::vector<std::string> notices;
    } cases[] = {
        {"polls its empty receiver",
         [](BoardModelTest& test) {
             for (int i = 0; i < 5; ++i) test.r32(UART0_BASE + UART_LSR);  // a few empty polls in a row
         },
         {"console ok\n"}},
        {"reads a timer", [](BoardModelTest& test) { test.r32(TIMER0_BASE + TIMER_TC); }, {"console ok\n"}},
        {"drives LED1 (P1.18)", [](BoardModelTest& test) { test.w32(GPIO1_BASE + GPIO_FIODIR, 1u << 18); },
         {"console ok\n", "pin 50 0"}},
        {"is flushed by its engine", [](BoardModelTest& test) { test.board.flush_console(); }, {"console ok\n"}},
        {"halts", [](BoardModelTest& test) { test.board.halt(0, ""); }, {"console ok\n", "halt 0"}},
    };
    for (const Case& c : cases) {
        for (char byte : std::string("ok\n")) w32(UART0_BASE + UART_THR, static_cast<uint8_t>(byte));
        EXPECT_TRUE(notices.empty()) << c.wait << ": held while the firmware runs on";
        c.action(*this);
        EXPECT_EQ(notices, c.notices) << c.wait;
        notices.clear();
    }
}

TEST_F(UartTest, LongConsoleOutputGoesOutInBatchesOfFourKibibytes) {
    std::vector<std::size_t> batches;
    board.on_console_output([&](const uint8_t*, std::size_t count) { batches.push_back(count); });
    for (int i = 0; i < 4096 + 10; ++i) {
        while (!(lsr() & LSR_THRE)) {
        }
        w32(UART0_BASE + UART_THR, 'x');
    }
    EXPECT_EQ(batches, std::vector<std::size_t>{4096});
    r32(TIMER0_BASE + TIMER_TC);
    EXPECT_EQ(batches, (std::vector<std::size_t>{4096, 10}));
}

TEST_F(UartTest, ProbeSentIsEscapedAndTakenOnce) {
    for (char c : std::string("ok\r\n\\\x01")) w32(UART0_BASE + UART_THR, static_cast<uint8_t>(c));
    EXPECT_EQ(probe("uart 0 sent"), "ok\\r\\n\\\\\\x01");
    EXPECT_EQ(probe("uart 0 sent"), "");
}

TEST_F(UartTest, ReceiveFifoKeepsSixteenBytesAndFlagsOverrun) {
    EXPECT_EQ(probe("uart 0 send 0123456789abcdefXY"), "ok");
    uint32_t status = lsr();
    EXPECT_TRUE(status & LSR_OE);
    EXPECT_TRUE(status & LSR_RDR);
    EXPECT_FALSE(lsr() & LSR_OE) << "reading LSR clears the overrun flag";
    EXPECT_EQ(drain(), "0123456789abcdef");
}

// Each fault of the wire, then "ab" from the far end: what the receiver holds and the error
// flags LSR shows for each byte as it reaches the top of the FIFO (then cleared by that read).
TEST_F(UartTest, LineFaultsReachTheReceiverAsOnTheChip) {
    struct Case {
        const char* fault;
        std::string received;
        std::vector<uint32_t> errors;  // per byte: LSR's PE, FE and BI at its first look
    } cases[] = {
        {"framing", "ab", {LSR_FE, 0}},
        {"parity", "ab", {0, 0}},  // 8N1: no parity bit is checked
        {"break", std::string("\0ab", 3), {LSR_BI | LSR_FE, 0, 0}},
        {"lost", "b", {0}},
        {"noise", "\xFF" "ab", {0, 0, 0}},
        {"noise 10", "\nab", {0, 0, 0}},
    };
    constexpr uint32_t kErrors = LSR_PE | LSR_FE | LSR_BI;
    for (const Case& c : cases) {
        ASSERT_EQ(probe(std::string("uart 0 fault ") + c.fault), "ok") << c.fault;
        probe("uart 0 send ab");
        std::string received;
        std::vector<uint32_t> errors;
        for (uint32_t status; (status = lsr()) & LSR_RDR;) {
            errors.push_back(status & kErrors);
            EXPECT_EQ(bool(status & LSR_RXFE), (status & kErrors) != 0) << c.fault;
            EXPECT_EQ(lsr() & kErrors, 0u) << c.fault << ": a second look shows no error";
            received += static_cast<char>(r32(UART0_BASE + UART_RBR));
        }
        EXPECT_EQ(received, c.received) << c.fault;
        EXPECT_EQ(errors, c.errors) << c.fault;
    }
}

TEST_F(UartTest, ParityErrorsAreFlaggedOnlyWhenParityIsChecked) {
    w32(UART0_BASE + UART_LCR, LCR_WLS_8BIT | LCR_PARITY_ENABLE);
    probe("uart 0 fault parity");
    probe("uart 0 send a");
    EXPECT_EQ(lsr() & (LSR_PE | LSR_RXFE), LSR_PE | LSR_RXFE);
    EXPECT_EQ(drain(), "a");
}

TEST_F(UartTest, AnOverrunLetsTheConsoleOutrunTheFifoOnce) {
    probe("uart 0 fault overrun");
    // 0 to f fill the FIFO and X finds it full, all before the firmware's next look; then the
    // typing waits for room again, so Y and Z are kept.
    std::thread host([&] { type("0123456789abcdefXYZ"); });
    uint32_t status = 0;
    for (int polls = 0; !(status & LSR_RDR) && polls < 100000; ++polls) status = lsr();
    EXPECT_TRUE(status & LSR_OE);
    std::string got;
    for (int polls = 0; got.size() < 18 && polls < 100000; ++polls) {
        if (lsr() & LSR_RDR) got += static_cast<char>(r32(UART0_BASE + UART_RBR));
    }
    EXPECT_EQ(got, "0123456789abcdefYZ");
    board.halt(0, "");  // releases the typing thread if the bytes were not taken
    host.join();
}

TEST_F(UartTest, FaultRequestsAreChecked) {
    for (const char* request : {"uart 0 fault", "uart 0 fault flood", "uart 0 fault noise 256", "uart 0 fault lost 1",
                                "uart 4 fault lost"}) {
        EXPECT_EQ(probe(request).rfind("error: usage: uart N", 0), 0u) << request;
    }
}

TEST_F(UartTest, WithoutFifosTheReceiverHoldsOneByte) {
    w32(UART0_BASE + UART_FCR, 0);
    probe("uart 0 send ab");
    EXPECT_TRUE(lsr() & LSR_OE);
    EXPECT_EQ(drain(), "a");
}

TEST_F(UartTest, ProbeSendUnderstandsEscapes) {
    EXPECT_EQ(probe("uart 0 send /led/write 1\\n"), "ok");
    EXPECT_EQ(drain(), "/led/write 1\n");
    EXPECT_EQ(probe("uart 0 send \\x41\\101\\t"), "ok");
    EXPECT_EQ(drain(), "AA\t");
}

TEST_F(UartTest, NothingIsReceivedWhileTheReceivePinCarriesAnotherFunction) {
    select_function(0, 3, FUNC_P0_3_AD0_6);  // an analog input on USBRX
    probe("uart 0 send lost");
    type(std::string(100, 'x'));  // dropped at once, never blocks
    EXPECT_FALSE(lsr() & LSR_RDR);
    select_function(0, 3, FUNC_P0_3_RXD0);
    EXPECT_EQ(drain(), "");
    probe("uart 0 send kept");
    EXPECT_EQ(drain(), "kept");
}

// A pipe may start typing before the firmware has set the console up: those bytes wait for the
// first routing of USBRX instead of being lost.
TEST_F(BoardModelTest, ConsoleInputTypedBeforeTheConsoleIsSetUpWaitsForIt) {
    std::thread host([&] { board.console_input(reinterpret_cast<const uint8_t*>("early"), 5); });
    route_console();
    std::string got;
    // Bounded by reads, not time: each empty poll may wait briefly for the typing thread.
    for (int polls = 0; got.size() < 5 && polls < 1000; ++polls) {
        if (r32(UART0_BASE + UART_LSR) & LSR_RDR) got += static_cast<char>(r32(UART0_BASE + UART_RBR));
    }
    EXPECT_EQ(got, "early");
    board.halt(0, "");  // releases the typing thread if the bytes were not taken
    host.join();
}

TEST_F(UartTest, ConsoleInputWaitsForRoomSoNothingTypedIsLost) {
    // More than the FIFO; more than the board's 4 KiB console queue, whose typing side waits
    // for it to drain.
    for (const std::size_t length : {std::size_t{200}, std::size_t{3 * 4096 + 7}}) {
        std::string typed;
        for (std::size_t i = 0; i < length; ++i) typed += static_cast<char>('A' + i % 26);
        std::thread host([&] { type(typed); });
        std::string got;
        while (got.size() < typed.size()) {
            uint32_t status = lsr();
            EXPECT_FALSE(status & LSR_OE);
            if (status & LSR_RDR) got += static_cast<char>(r32(UART0_BASE + UART_RBR));
        }
        host.join();
        EXPECT_EQ(got, typed) << length;
    }
}

TEST_F(UartTest, ClosedConsoleHaltsWithZeroOnceTheFirmwareWaitsForInput) {
    int halted_with = -1;
    board.on_halt([&](int status, const std::string&) { halted_with = status; });
    type("x");
    board.console_input_closed();
    EXPECT_EQ(drain(), "x");
    // Waiting for THRE between transmitted bytes is no wait for input.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(lsr() & LSR_THRE);
        w32(UART0_BASE + UART_THR, 'y');
    }
    EXPECT_EQ(probe("state"), "running");
    for (int i = 0; i < 5; ++i) lsr();
    EXPECT_EQ(probe("state"), "halted 0");
    EXPECT_EQ(halted_with, 0);
}

TEST_F(UartTest, ClosedConsoleStillDeliversWhatWasTypedBeforehand) {
    type("abc");
    board.console_input_closed();
    EXPECT_EQ(drain(), "abc");
    EXPECT_FALSE(board.halted());
}

TEST_F(UartTest, OtherUartsHaveTheirOwnFarEnd) {
    power_on(PCONP_PCUART3);
    select_function(0, 0, FUNC_P0_0_TXD3);
    select_function(0, 1, FUNC_P0_1_RXD3);
    probe("uart 3 send hi");
    EXPECT_FALSE(lsr() & LSR_RDR) << "not on the console";
    EXPECT_EQ(r32(UART3_BASE + UART_RBR), 'h');
    w32(UART3_BASE + UART_THR, 'z');
    EXPECT_EQ(probe("uart 3 sent"), "\\x1a") << "5 data bits after reset";
    w32(UART3_BASE + UART_LCR, LCR_WLS_8BIT);
    w32(UART3_BASE + UART_THR, 'z');
    EXPECT_EQ(probe("uart 3 sent"), "z");
    EXPECT_EQ(probe("uart 0 sent"), "");
}

// `state` tells a harness when the firmware waits for input, so that it need not wait out a
// guard: only while the firmware keeps polling an empty receiver and touches nothing else.
TEST_F(UartTest, StateSaysWhenTheFirmwareWaitsForInputAndOnWhichUart) {
    EXPECT_EQ(probe("state"), "running");
    for (int i = 0; i < 5; ++i) lsr();
    EXPECT_EQ(probe("state"), "waiting uart 0");
    type("ab");
    EXPECT_EQ(probe("state"), "waiting uart 0") << "the bytes are on the wire";
    lsr();
    EXPECT_EQ(probe("state"), "running") << "a byte waits in the receiver";
    EXPECT_EQ(probe("uart 0 arrived"), "1") << "the second a character time behind";
    EXPECT_EQ(drain(), "ab");
    EXPECT_EQ(probe("uart 0 arrived"), "2");
    for (int i = 0; i < 5; ++i) lsr();
    EXPECT_EQ(probe("state"), "waiting uart 0");
    r32(TIMER0_BASE + TIMER_TC);
    EXPECT_EQ(probe("state"), "running") << "any other access ends the wait";

    power_on(PCONP_PCUART3);
    select_function(0, 0, FUNC_P0_0_TXD3);
    select_function(0, 1, FUNC_P0_1_RXD3);
    for (int i = 0; i < 5; ++i) r32(UART3_BASE + UART_LSR);
    EXPECT_EQ(probe("state"), "waiting uart 3");
    probe("uart 3 send U");
    EXPECT_EQ(probe("state"), "running");
    EXPECT_EQ(probe("uart 3 arrived"), "1");
}

TEST_F(UartTest, ArrivedCountsWhatTheFarEndSentLostBytesIncluded) {
    EXPECT_EQ(probe("uart 1 arrived"), "0");
    probe("uart 1 send ab");  // UART1's receive pin carries no RXD1: both are lost
    EXPECT_EQ(probe("uart 1 arrived"), "2");
    probe("uart 0 fault lost");
    type("xy");
    EXPECT_EQ(drain(), "y");
    EXPECT_EQ(probe("uart 0 arrived"), "2");
    EXPECT_EQ(probe("uart 0 arrived now"), "error: usage: uart N baud|send TEXT|sent|arrived|transmitted|lost|fault KIND");
}

}  // namespace
}  // namespace kestrevane::testing
