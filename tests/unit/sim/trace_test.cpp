// The UART's wire level from its registers: every character format LCR sets, decoded by
// sigrok-cli, and a divisor one step off that the decoder refuses (so the check can fail).

#include <unistd.h>

#include "tests/sigrok/sigrok_decode.h"
#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

constexpr const char kText[] = "Kestrevane 0123";

class UartTraceTest : public BoardModelTest {
protected:
    // 96 MHz with UART0's clock at its reset choice, a quarter: 24 MHz.
    void SetUp() override {
        clock_at_96mhz();
        route_console();
        // The board's time moves off 0 first: a file can show no instant before its start.
        probe("time advance 1");
        ASSERT_EQ(board.start_trace(path_, "USBTX"), "");
    }
    void TearDown() override { unlink(path_.c_str()); }
    void send(uint32_t divisor, uint32_t lcr, const std::string& text) {
        w32(UART0_BASE + UART_LCR, LCR_DLAB | lcr);
        w32(UART0_BASE + UART_DLL, divisor & 0xFF);
        w32(UART0_BASE + UART_DLM, divisor >> 8);
        w32(UART0_BASE + UART_LCR, lcr);
        for (char c : text) w32(UART0_BASE + UART_THR, static_cast<uint8_t>(c));
    }
    // The file, once the recording has ended.
    const std::string& trace() {
        EXPECT_TRUE(board.end_traces().empty());
        return path_;
    }

private:
    std::string path_ = "/tmp/kv-unit-trace-" + std::to_string(getpid()) + ".vcd";
};

constexpr uint32_t k7Bits = 2u << LCR_WLS_SHIFT;
constexpr uint32_t kOdd = 0u << LCR_PARITY_SELECT_SHIFT;
constexpr uint32_t kEven = 1u << LCR_PARITY_SELECT_SHIFT;

struct Format {
    const char* name;
    uint32_t divisor;  // of 24 MHz / 16
    uint32_t lcr;
    const char* options;  // sigrok's
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class UartFormatTest : public UartTraceTest, public ::testing::WithParamInterface<Format> {};

TEST_P(UartFormatTest, DecodesWithTheMatchingOptions) {
    const Format& format = GetParam();
    send(format.divisor, format.lcr, kText);
    EXPECT_EQ(uart_bytes(trace(), "USBTX", format.options), kText);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UartFormatTest,
    ::testing::Values(Format{"8N1_115200", 13, LCR_WLS_8BIT, "baudrate=115200"},
                      Format{"7E2_57600", 26, k7Bits | LCR_PARITY_ENABLE | kEven | LCR_STOP_2BIT,
                             "baudrate=57600:data_bits=7:parity=even:stop_bits=2.0"},
                      Format{"8O1_9600", 156, LCR_WLS_8BIT | LCR_PARITY_ENABLE | kOdd,
                             "baudrate=9600:parity=odd"}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

TEST_F(UartTraceTest, ADivisorOneStepOffIsNotDecodedAtTheRate) {
    send(14, LCR_WLS_8BIT, kText);  // 107 143 Bd, where 13 gives 115 385
    EXPECT_NE(uart_bytes(trace(), "USBTX", "baudrate=115200"), kText);
}

}  // namespace
}  // namespace kestrevane::testing
