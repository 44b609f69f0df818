// The pins on the wire, read back by decoders that are not ours: sigrok-cli's UART, I2C, SPI
// and PWM decoders on the VCD files of --trace and of the probe's trace requests.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/sigrok/sigrok_decode.h"

namespace kestrevane::testing {
namespace {

// A file of the probe's: what `trace stop` answered.
class TraceFile {
public:
    explicit TraceFile(std::string path) : path_(std::move(path)) {}
    // The engine's trace directory goes too once empty (at the test's end, no trace is to come).
    ~TraceFile() {
        unlink(path_.c_str());
        // The directory is the path up to its last slash. rmdir removes only an empty directory,
        // so the unlink must come first, and a directory still holding another trace stays.
        rmdir(path_.substr(0, path_.rfind('/')).c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A board traced from reset by --trace into a file of the test's own.
class SessionTraceTest : public EngineTest {
protected:
    std::vector<std::string> options() const override { return {"--trace", path_}; }
    void TearDown() override { unlink(path_.c_str()); }
    // Ends the board, which writes the file.
    void end_board() {
        // The tests call this before they decode path(): the wait for the exit status makes sure
        // the file has been written.
        board.close_input();
        EXPECT_EQ(board.exit_status(), 0);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_ = "/tmp/kv-trace-" + std::to_string(getpid()) + ".vcd";
};

TEST_F(SessionTraceTest, TheConsoleCarriesTheSessionBothWays) {
    board.send("/DigitalOut/new LED1 led");
    ASSERT_EQ(board.answer(), "led");
    board.send("/led/write 1");
    ASSERT_EQ(board.answer(), "");
    end_board();
    EXPECT_EQ(uart_bytes(path(), "USBRX", "baudrate=115200"), "/DigitalOut/new LED1 led\n/led/write 1\n");
    EXPECT_EQ(uart_bytes(path(), "USBTX", "baudrate=115200"), "led\n\n");
}

TEST_F(SessionTraceTest, TheDisplaysBusCarriesTheBannerAtBoot) {
    end_board();
    const std::string decoded = sigrok(path(), "i2c:scl=p27:sda=p28", "i2c=address-write:data-write:ack:nack");
    ASSERT_NE(decoded.find("Address write: 3E"), std::string::npos) << decoded.substr(0, 400);
    EXPECT_EQ(decoded.find("NACK"), std::string::npos);
    // Each character goes as its own transfer: the address, the data control byte 0x40, the code.
    std::string banner;
    std::string control;
    // Only the data bytes are asked for: decoded_values() would also take the 3E of an "Address
    // write: 3E" line and upset the pairing below.
    const std::vector<unsigned> all = decoded_values(sigrok(path(), "i2c:scl=p27:sda=p28", "i2c=data-write"));
    // Steps through pairs of control byte and code: 0x40 0x4B adds 'K' to the banner, a pair led
    // by 0x00 adds nothing, and one led by another byte leaves a '?' in control. The bound on i +
    // 1 leaves out an odd last byte.
    for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
        if (all[i] == 0x40) banner += static_cast<char>(all[i + 1]);
        control += all[i] == 0x40 || all[i] == 0x00 ? "" : "?";
    }
    EXPECT_EQ(control, "") << "every transfer starts with a control byte";
    EXPECT_EQ(banner.substr(0, 15), "Kestrevane mode");
    EXPECT_NE(banner.find("wait for command"), std::string::npos) << banner;
    const std::string acked = sigrok(path(), "i2c:scl=p27:sda=p28", "i2c=ack");
    std::size_t ack_lines = 0;
    for (std::size_t at = acked.find(": ACK"); at != std::string::npos; at = acked.find(": ACK", at + 1)) ++ack_lines;
    // A transfer is one address and two data bytes, so 4 data bytes make 2 transfers and 4 + 2 = 6
    // ACKs.
    EXPECT_EQ(ack_lines, all.size() + all.size() / 2) << "an ACK after every address and data byte";
}

// A probe window around what a test does: `trace start PINS` … `trace stop`.
class ProbeTraceTest : public EngineTest {
protected:
    void start(const std::string& pins) {
        ASSERT_EQ(board.probe(pins.empty() ? "trace start" : "trace start " + pins), "ok");
    }
    // The result is built directly in the caller's variable, with no copy. TraceFile deletes its
    // file when destroyed, so a copy that died early would take the trace away before it is
    // decoded.
    TraceFile stop() { return TraceFile(board.probe("trace stop")); }
};

TEST_F(ProbeTraceTest, SpiFramesInBothModesWithTheDevicesReplies) {
    board.send("/SPI/new p5 p6 p7 sp");
    ASSERT_EQ(board.answer(), "sp");
    board.send("/sp/format 8 0");
    ASSERT_EQ(board.answer(), "");
    // SPI shifts both directions on the same clocks, so the device's reply has to be ready before
    // the write. 0xA5 comes back as the decimal 165.
    ASSERT_EQ(board.probe("spi 1 reply A5"), "ok");
    start("p5,p6,p7");
    board.send("/sp/write 0x55");
    EXPECT_EQ(board.answer(), "165");
    const TraceFile eight = stop();
    const std::string mode0 = "spi:clk=p7:mosi=p5:miso=p6:cpol=0:cpha=0:wordsize=8";
    EXPECT_EQ(decoded_values(sigrok(eight.path(), mode0, "spi=mosi-data")), std::vector<unsigned>{0x55});
    EXPECT_EQ(decoded_values(sigrok(eight.path(), mode0, "spi=miso-data")), std::vector<unsigned>{0xA5});

    board.send("/sp/format 16 3");
    ASSERT_EQ(board.answer(), "");
    ASSERT_EQ(board.probe("spi 1 reply BEEF"), "ok");
    // The window opens after the format change, so the trace holds one mode and the decoder's
    // fixed cpol, cpha and wordsize fit all of it.
    start("p5,p6,p7");
    board.send("/sp/write 0x1234");
    EXPECT_EQ(board.answer(), "48879");
    const TraceFile sixteen = stop();
    const std::string mode3 = "spi:clk=p7:mosi=p5:miso=p6:cpol=1:cpha=1:wordsize=16";
    EXPECT_EQ(decoded_values(sigrok(sixteen.path(), mode3, "spi=mosi-data")), std::vector<unsigned>{0x1234});
    EXPECT_EQ(decoded_values(sigrok(sixteen.path(), mode3, "spi=miso-data")), std::vector<unsigned>{0xBEEF});
}

// "pwm-1: 25.0%" and "pwm-1: 1.0 ms" (the decoder's own words).
std::vector<double> numbers(const std::string& decoded) {
    std::vector<double> found;
    for (std::size_t at = decoded.find(": "); at != std::string::npos; at = decoded.find(": ", at + 1)) {
        found.push_back(std::strtod(decoded.c_str() + at + 2, nullptr));
    }
    return found;
}

TEST_F(ProbeTraceTest, PwmShowsTheDutyCycleAndPeriodWritten) {
    board.send("/PwmOut/new p21 pw");
    ASSERT_EQ(board.answer(), "pw");
    board.send("/pw/period_ms 2");
    ASSERT_EQ(board.answer(), "");
    board.send("/pw/write 0.3");
    ASSERT_EQ(board.answer(), "");
    start("p21");
    ASSERT_EQ(board.probe("time advance 20000"), "ok");  // ten periods
    const TraceFile trace = stop();
    // The uncompressed input matters: at 30% of 2 ms the line is high for 0.6 ms and low for 1.4
    // ms. kBusInput would cut the low stretch to 1 ms, and the duty cycle would read 0.6 / 1.6 =
    // 37.5%.
    const std::vector<double> duty = numbers(sigrok(trace.path(), "pwm:data=p21", "pwm=duty-cycle", kTimedInput));
    // Without this bound an empty decode would pass, as the loop below would check nothing.
    ASSERT_GE(duty.size(), 5u);
    for (double percent : duty) EXPECT_NEAR(percent, 30.0, 1.0);
    const std::string periods = sigrok(trace.path(), "pwm:data=p21", "pwm=period", kTimedInput);
    ASSERT_NE(periods.find(": 2"), std::string::npos) << periods.substr(0, 200);
    for (double period : numbers(periods)) EXPECT_NEAR(period, 2.0, 0.02) << periods.substr(0, 200);
}

std::string file_text(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

TEST_F(ProbeTraceTest, GpioEdgesAndAnalogVoltagesFollowTheWires) {
    for (const char* line : {"/AnalogOut/new p18 ao", "/AnalogIn/new p15 ai", "/DigitalOut/new LED2 l2"}) {
        board.send(line);
        ASSERT_NE(board.answer(), "");
    }
    // The default set takes pins already out of reset, so the objects are made before the trace
    // starts.
    start("");
    board.send("/ao/write 0.5");
    ASSERT_EQ(board.answer(), "");
    ASSERT_EQ(board.probe("voltage p15 1.2"), "ok");
    board.send("/l2/write 1");
    ASSERT_EQ(board.answer(), "");
    const TraceFile trace = stop();
    const std::string vcd = file_text(trace.path());
    // The default: every pin out of its reset state, each a 1-bit wire; then the analog scope.
    const std::size_t analog = vcd.find("$scope module analog $end");
    ASSERT_NE(analog, std::string::npos) << vcd.substr(0, 600);
    for (const char* pin : {"LED2", "p15", "p18", "USBTX", "USBRX"}) {
        EXPECT_NE(vcd.find(std::string(" ") + pin + " $end"), std::string::npos) << pin;
    }
    EXPECT_EQ(vcd.rfind("$var wire", analog), vcd.rfind("$var wire")) << "no wire after the analog scope";
    EXPECT_NE(vcd.find("$var real 64", analog), std::string::npos);
    // A real value change is a line of r, the value and the variable's code. The newline and the
    // space pin down both ends, so r1.25 would not match.
    EXPECT_NE(vcd.find("\nr1.2 "), std::string::npos) << "the voltage on p15";
    EXPECT_NE(vcd.find("\nr1.64678 "), std::string::npos) << "the DAC's 511 of 1024 steps of 3.3 V";
    // sigrok loads the 1-bit wires of a file with real variables, the typed lines on USBRX too.
    EXPECT_EQ(uart_bytes(trace.path(), "USBRX", "baudrate=115200"), "/ao/write 0.5\n/l2/write 1\n");
}

TEST_F(ProbeTraceTest, TheRequestsSayWhatIsWrong) {
    EXPECT_EQ(board.probe("trace stop"), "error: no trace is running (trace start begins one)");
    EXPECT_EQ(board.probe("trace start p5,q9"), "error: bad pin q9");
    EXPECT_EQ(board.probe("trace"), "error: usage: trace start [PINS] | trace stop");
    // This succeeds only if the refused requests above left no trace running; the refused start
    // after it must in turn leave this one running for stop().
    start("p5");
    EXPECT_EQ(board.probe("trace start"), "error: a trace is running (trace stop ends it)");
    const TraceFile trace = stop();
    EXPECT_NE(trace.path().find("/kestrevane-trace-"), std::string::npos) << trace.path();
}

struct UartUnit {
    const char* tx;
    const char* rx;
    int uart;
};

// googletest finds this by argument-dependent lookup, so it must stay in UartUnit's namespace;
// without it, messages would show the struct's raw bytes.
void PrintTo(const UartUnit& unit, std::ostream* out) { *out << "UART" << unit.uart; }

// WithParamInterface adds the parameter alone; TestWithParam would bring a second ::testing::Test
// base beside the fixture's own.
class UartTraceTest : public ProbeTraceTest, public ::testing::WithParamInterface<UartUnit> {};

TEST_P(UartTraceTest, BothDirectionsAtANonDefaultRate) {
    const UartUnit& unit = GetParam();
    board.send(std::string("/Serial/new ") + unit.tx + " " + unit.rx + " port");
    ASSERT_EQ(board.answer(), "port");
    board.send("/port/baud 57600");
    ASSERT_EQ(board.answer(), "");
    start(std::string(unit.tx) + "," + unit.rx);
    board.send("/port/puts hello");
    ASSERT_EQ(board.answer(), "0");
    ASSERT_EQ(board.probe("uart " + std::to_string(unit.uart) + " send abc"), "ok");
    const TraceFile trace = stop();
    // The two directions carry different texts, so swapped lines would show.
    EXPECT_EQ(uart_bytes(trace.path(), unit.tx, "baudrate=57600"), "hello");
    EXPECT_EQ(uart_bytes(trace.path(), unit.rx, "baudrate=57600"), "abc");
}

INSTANTIATE_TEST_SUITE_P(Units, UartTraceTest,
                         ::testing::Values(UartUnit{"p13", "p14", 1}, UartUnit{"p28", "p27", 2},
                                           UartUnit{"p9", "p10", 3}));

}  // namespace
}  // namespace kestrevane::testing
