// The UART's wire level from its registers: every character format LCR sets, decoded by
// sigrok-cli, and a divisor one step off that the decoder refuses (so the check can fail).
// PWM1's wave as the match values its latch takes give it, edge by edge; I2C0's open-drain pad.

#include <unistd.h>

#include <fstream>
#include <functional>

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


// PWM1.1 on LED1 as the trace shows it. PWM1 counts at 1 MHz after reset, a tick per
// microsecond; each case starts period 100, pulse 30 as the recording starts.
struct WaveCase {
    const char* name;
    std::function<void(BoardModelTest&)> play;
    const char* edges;  // each change of LED1 after its initial level, at its microsecond
};

void PrintTo(const WaveCase& wave, std::ostream* out) { *out << wave.name; }

void set_match(BoardModelTest& t, unsigned n, uint32_t ticks) { t.w32(PWM1_BASE + pwm_mr_offset(n), ticks); }
void latch(BoardModelTest& t, uint32_t bits) { t.w32(PWM1_BASE + PWM_LER, bits); }
void advance_us(BoardModelTest& t, unsigned us) { t.probe("time advance " + std::to_string(us)); }
void counter(BoardModelTest& t, uint32_t tcr) { t.w32(PWM1_BASE + PWM_TCR, tcr); }
constexpr uint32_t kRun = PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE;

// "1@0 0@30 ...": the level changes (0, 1, z) after the $dumpvars section, from the first instant.
std::string vcd_edges(const std::string& path) {
    std::ifstream file(path);
    std::string out, line;
    uint64_t start_ns = 0, at_ns = 0;
    bool started = false, initial_done = false;
    while (std::getline(file, line)) {
        if (line.rfind("#", 0) == 0) {
            at_ns = std::stoull(line.substr(1));
            if (!started) start_ns = at_ns;
            started = true;
        } else if (line == "$end" && started) {
            initial_done = true;
        } else if (initial_done && (line[0] == '0' || line[0] == '1' || line[0] == 'z')) {
            out += (out.empty() ? "" : " ") + line.substr(0, 1) + "@" + std::to_string((at_ns - start_ns) / 1000);
        }
    }
    return out;
}

const WaveCase kWaves[] = {
    {"LongerPulseWrittenAfterTheOldOneFell",
     [](BoardModelTest& t) {
         advance_us(t, 50);
         set_match(t, 1, 70);
         latch(t, ler_bit(1));
         advance_us(t, 250);
     },
     "1@0 0@30 1@100 0@170 1@200 0@270 1@300"},
    {"PulseWrittenWithoutItsLatchBit",
     [](BoardModelTest& t) {
         advance_us(t, 50);
         set_match(t, 1, 70);
         advance_us(t, 150);
     },
     "1@0 0@30 1@100 0@130 1@200"},
    {"ShorterPeriodWrittenMidPeriod",
     [](BoardModelTest& t) {
         advance_us(t, 10);
         set_match(t, 0, 50);
         latch(t, ler_bit(0));
         advance_us(t, 190);
     },
     "1@0 0@30 1@100 0@130 1@150 0@180 1@200"},
    {"CounterRestartedWithValuesLatchedMeanwhile",
     [](BoardModelTest& t) {
         advance_us(t, 50);
         counter(t, PWM_TCR_COUNTER_RESET | PWM_TCR_PWM_ENABLE);
         set_match(t, 1, 70);
         latch(t, ler_bit(1));
         advance_us(t, 50);  // held in reset: no match
         counter(t, kRun);
         advance_us(t, 200);
     },
     "1@0 0@30 1@100 0@130 1@200 0@270 1@300"},
};

class PwmWaveTest : public BoardModelTest, public ::testing::WithParamInterface<WaveCase> {
protected:
    void TearDown() override { unlink(path_.c_str()); }
    std::string path_ = "/tmp/kv-unit-pwm-" + std::to_string(getpid()) + ".vcd";
};

TEST_P(PwmWaveTest, LatchedValuesChangeTheWaveAtTheNextPeriod) {
    select_function(1, 18, FUNC_P1_18_PWM1_1);
    w32(PWM1_BASE + PWM_PCR, pcr_pwmena_bit(1));
    set_match(*this, 0, 100);  // not yet in PWM mode: at once
    set_match(*this, 1, 30);
    advance_us(*this, 1);  // a file shows no instant before its start
    ASSERT_EQ(board.start_trace(path_, "LED1"), "");
    counter(*this, kRun);
    GetParam().play(*this);
    EXPECT_TRUE(board.end_traces().empty());
    EXPECT_EQ(vcd_edges(path_), GetParam().edges);
}

// I2C0's pad P0.27 as a GPIO output: pushed low, let go (floating, no pull of its own) for high.
TEST_F(BoardModelTest, AnOpenDrainPadSetHighFloatsOnTheWire) {
    const std::string path = "/tmp/kv-unit-pad-" + std::to_string(getpid()) + ".vcd";
    w32(GPIO0_BASE + GPIO_FIODIR, 1u << 27);  // the latch starts low
    advance_us(*this, 1);
    ASSERT_EQ(board.start_trace(path, "P0_27"), "");
    advance_us(*this, 10);
    w32(GPIO0_BASE + GPIO_FIOSET, 1u << 27);
    advance_us(*this, 10);
    w32(GPIO0_BASE + GPIO_FIOCLR, 1u << 27);
    advance_us(*this, 10);
    EXPECT_TRUE(board.end_traces().empty());
    EXPECT_EQ(vcd_edges(path), "z@10 0@20");
    unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Model, PwmWaveTest, ::testing::ValuesIn(kWaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrevane::testing
