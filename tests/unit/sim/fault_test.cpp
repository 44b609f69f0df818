/*
 * Checks how the simulated board stops and what it reports: on accesses that no register answers,
 * on semihosting exits and on the firmware's fatal stop. It also covers the cases that must not
 * stop it, such as refused semihosting operations, malformed probe requests and a debugger's
 * failed accesses. A halt is final for a board, so tests with several halting cases build a new
 * sim::Board for each. The outcome is mostly read through the probe request `state`, which answers
 * `running`, `blinking` or `halted` with a status.
 */
#include <vector>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

using FaultTest = BoardModelTest;

struct Access {
    bool write;
    uint32_t address;
    unsigned size;
    // The exact text expected from on_halt; the debugger test does not compare it.
    const char* report;
};

TEST_F(FaultTest, AccessesToNoRegisterHaltWithAReport) {
    // Size and alignment both count: at 0x4000C015 a single byte finds no register, while two
    // bytes are refused as unaligned. UART_ICR fails on UART1 because that port has no such
    // register.
    const Access cases[] = {
        {false, 0x40001234, 4, "fault: read of 4 bytes at 0x40001234 (no register)"},
        {true, UART0_BASE + 0x40, 4, "fault: write of 4 bytes at 0x4000C040 (no register)"},
        {false, GPIO0_BASE + 0x04, 4, "fault: read of 4 bytes at 0x2009C004 (no register)"},
        {false, UART0_BASE + UART_LSR + 1, 1, "fault: read of 1 bytes at 0x4000C015 (no register)"},
        {false, UART0_BASE + UART_LSR + 1, 2, "fault: read of 2 bytes at 0x4000C015 (unaligned)"},
        {true, UART1_BASE + UART_ICR, 4, "fault: write of 4 bytes at 0x40010024 (no register)"},
        {false, 0x10000000, 4, "fault: read of 4 bytes at 0x10000000 (no register)"},
        {true, SC_BASE + 0x300, 4, "fault: write of 4 bytes at 0x400FC300 (no register)"},
    };
    for (const Access& c : cases) {
        sim::Board fresh;
        std::vector<std::pair<int, std::string>> halts;
        fresh.on_halt([&](int status, const std::string& report) { halts.emplace_back(status, report); });
        if (c.write) {
            fresh.write(c.address, 0, c.size);
        } else {
            fresh.read(c.address, c.size);
        }
        fresh.read(UART0_BASE + UART_LSR, 4);  // after the halt: answers 0, no second report
        // Must hold before halts[0] is read, and also shows that the read after the halt added no
        // second report.
        ASSERT_EQ(halts.size(), 1u) << c.report;
        EXPECT_EQ(halts[0].first, 3);
        EXPECT_EQ(halts[0].second, c.report);
        EXPECT_EQ(fresh.probe("state"), "halted 3");
    }
}

TEST_F(FaultTest, HaltedBoardReadsZeroAndIgnoresWrites) {
    board.halt(7, "engine stopped");
    w32(GPIO1_BASE + GPIO_FIODIR, ~0u);
    EXPECT_EQ(r32(GPIO1_BASE + GPIO_FIODIR), 0u);
    // A running board has transmitter-empty bits set in LSR, so 0 here comes from the halt and not
    // from an idle UART.
    EXPECT_EQ(r32(UART0_BASE + UART_LSR), 0u);
    EXPECT_TRUE(board.halted());
    EXPECT_EQ(board.halt_status(), 7);
    EXPECT_EQ(probe("state"), "halted 7");
}

TEST_F(FaultTest, SemihostingExitSetsTheStatus) {
    struct Case {
        bool debugger;
        uint32_t reason;
        const char* state;
    } cases[] = {
        {true, ADP_Stopped_ApplicationExit, "halted 0"},
        {true, ADP_Stopped_RunTimeErrorUnknown, "halted 1"},
        {false, ADP_Stopped_ApplicationExit, "halted 3"},  // a breakpoint with no debugger faults
    };
    for (const Case& c : cases) {
        sim::Board fresh({true, c.debugger});
        // This is the bit the firmware looks at to tell whether a debugger is attached.
        EXPECT_EQ(fresh.read(DHCSR_ADDR, 4) & DHCSR_C_DEBUGEN, c.debugger ? DHCSR_C_DEBUGEN : 0u);
        fresh.semihost(SYS_EXIT, c.reason);
        EXPECT_EQ(fresh.probe("state"), c.state);
    }
}

// Without a debugger the firmware's fatal stop checks DHCSR and then blinks for ever: `state`
// says so once the fatal message has gone out, and nothing the firmware does after ends it.
TEST_F(FaultTest, FatalStopWithoutADebuggerIsBlinking) {
    for (bool debugger : {true, false}) {
        sim::Board fresh({true, debugger});
        std::string console;
        fresh.on_console_output([&](const uint8_t* bytes, std::size_t count) {
            console.append(reinterpret_cast<const char*>(bytes), count);
        });
        // The message leaves only if TXD0 is routed to P0.2 and the line is set to 8 bits. The
        // plain write puts the other pins of PINSEL0 on function 0, GPIO.
        fresh.write(PINCON_BASE + PINCON_PINSEL0, FUNC_P0_2_TXD0 << pincon_field_shift(2), 4);
        fresh.write(UART0_BASE + UART_LCR, LCR_WLS_8BIT, 4);
        fresh.write(UART0_BASE + UART_THR, 'x', 4);
        // The value is not needed: the read itself is the sign by which the board recognises a
        // fatal stop.
        fresh.read(DHCSR_ADDR, 4);
        if (debugger) {
            EXPECT_EQ(fresh.probe("state"), "running") << "the semihosting exit comes next";
            continue;
        }
        EXPECT_EQ(console, "x") << "the message goes out before the state says so";
        EXPECT_EQ(fresh.probe("state"), "blinking");
        // Stands in for the blink loop, which makes the LED pin P1.18 an output and polls a timer.
        fresh.write(GPIO1_BASE + GPIO_FIODIR, 1u << 18, 4);
        fresh.read(TIMER0_BASE + TIMER_TC, 4);
        EXPECT_EQ(fresh.probe("state"), "blinking");
    }
}

TEST_F(FaultTest, OtherSemihostingOperationsAreRefused) {
    // 0xFFFFFFFF is -1 to the caller, and unlike SYS_EXIT the refused call leaves the board
    // running.
    EXPECT_EQ(board.semihost(0x05, 0), 0xFFFFFFFFu);  // SYS_WRITE
    EXPECT_EQ(probe("state"), "running");
}

TEST_F(FaultTest, ProbeAnswersBadRequestsWithErrors) {
    const char* requests[] = {
        "", "level", "level p99", "level P5_0", "level P0_32", "level led1", "drive p5 2", "drive p5",
        "voltage p15 4", "voltage p15 -0.1", "voltage p15 abc", "uart 4 baud", "uart 0", "uart 0 speed",
        "uart x baud", "uart 0 send \\q", "spi 2 log", "spi 1 reply", "spi 1 reply zz", "spi 1 reply 12345",
        "time now", "time advance", "time advance -1", "time advance 1x", "frobnicate", "instructions",
    };
    for (const char* request : requests) {
        // rfind with position 0 can match only at the start, so this tests for the prefix. An
        // empty answer fails it too.
        EXPECT_EQ(probe(request).rfind("error:", 0), 0u) << '"' << request << '"';
    }
    EXPECT_EQ(probe("instructions"), "error: not counted");
    // Installed after the loop, because `instructions` is in the list above and has to fail there.
    board.set_instruction_counter([] { return uint64_t{1234}; });
    EXPECT_EQ(probe("instructions"), "1234");
}

// A debugger's accesses (kestrevane-emu --gdb): the same registers, but where none answers the
// debugger is told and the board runs on.
TEST_F(FaultTest, ADebuggersAccessToNoRegisterFailsAndLeavesTheBoardRunning) {
    // The UART2 entry names a register that exists, but its block has no power after reset, so the
    // debugger is refused there as well.
    for (const Access& c : {Access{false, 0x40001234, 4, ""}, Access{true, UART0_BASE + 0x40, 4, ""},
                            Access{false, UART0_BASE + UART_LSR + 1, 2, ""}, Access{false, 0x10000000, 4, ""},
                            Access{false, UART2_BASE + UART_LSR, 4, "powered off at reset"}}) {
        sim::Board fresh;
        uint32_t value = 0;
        EXPECT_FALSE(c.write ? fresh.debug_write(c.address, 0, c.size) : fresh.debug_read(c.address, c.size, value))
            << std::hex << c.address;
        EXPECT_FALSE(fresh.halted()) << std::hex << c.address;
    }
    uint32_t lsr = 0;
    ASSERT_TRUE(board.debug_read(UART0_BASE + UART_LSR, 4, lsr));
    EXPECT_EQ(lsr, UART_LSR_RESET);
    // Uses the fixture's board, whose state the firmware-side read below shares.
    ASSERT_TRUE(board.debug_write(GPIO1_BASE + GPIO_FIODIR, 1u << 18, 4));
    EXPECT_EQ(board.read(GPIO1_BASE + GPIO_FIODIR, 4), 1u << 18) << "the firmware sees what the debugger wrote";
}

}  // namespace
}  // namespace kestrevane::testing
