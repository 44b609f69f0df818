/*
 * Tests serial output and input at two levels. The fixture tests open a UART by its pins through
 * the HAL calls, then read the resulting board state back as text with probe(), which also plays
 * the far end of the line. The BaudDivisor tests need no board: they pass a fixed clock to the
 * divisor search and check the setting it returns, or the rate computed back from it.
 */
#include <cstdlib>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/serial_api.h"
#include "targets/lpc1768/baud_divisor.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t kCoreClockHz = 96000000;

// One pin pair and the number of the UART it must select; the number picks which UART the probes
// ask about, so a wrong routing fails there.
struct UartPins {
    PinName tx, rx;
    int uart;
};

class SerialPinsTest : public HardwareLayerTest, public ::testing::WithParamInterface<UartPins> {};

TEST_P(SerialPinsTest, PinsSelectTheirUartAtNineThousandSixHundredBaud) {
    const UartPins pins = GetParam();
    const std::string uart = "uart " + std::to_string(pins.uart);
    serial_t serial = serial_init(pins.tx, pins.rx);

    EXPECT_EQ(probe(uart + " baud"), "9600");
    // Checked before the first byte goes out, so the answer is a count of free places and not just
    // a yes or no.
    EXPECT_EQ(serial_writable(serial), 32);
    serial_putc(serial, 'K');
    EXPECT_EQ(probe(uart + " sent"), "K");

    // This probe is a command rather than a question: it makes the board side send one byte, which
    // the next lines find waiting and then consume.
    probe(uart + " send z");
    EXPECT_EQ(serial_readable(serial), 1);
    EXPECT_EQ(serial_getc(serial), 'z');
    EXPECT_EQ(serial_readable(serial), 0);
}

INSTANTIATE_TEST_SUITE_P(Hal, SerialPinsTest,
                         ::testing::Values(UartPins{USBTX, USBRX, 0}, UartPins{p13, p14, 1}, UartPins{p26, p25, 1},
                                           UartPins{p28, p27, 2}, UartPins{P2_8, P2_9, 2}, UartPins{p9, p10, 3},
                                           UartPins{p17, p18, 3}, UartPins{P4_28, P4_29, 3}));

TEST_F(HardwareLayerTest, SerialRoutesPinsWithoutPullAndOnlyThoseGiven) {
    serial_init(p9, NC);
    EXPECT_EQ(probe("function p9"), "uart3-tx");
    EXPECT_EQ(probe("function p10"), "gpio-in");

    serial_init(NC, p14);
    EXPECT_EQ(probe("function p14"), "uart1-rx");
    EXPECT_EQ(probe("function p13"), "gpio-in");
}

TEST_F(HardwareLayerTest, SerialBaudIsExactOrWithinATenthOfAPercent) {
    serial_t serial = serial_init(USBTX, USBRX);
    const int rates[] = {115200, 57600, 38400, 19200, 9600, 2400};
    for (int rate : rates) {
        serial_baud(serial, rate);
        const double actual = std::strtod(probe("uart 0 baud").c_str(), nullptr);
        EXPECT_NEAR(actual, rate, rate * 0.001) << rate;
    }
}

TEST_F(HardwareLayerTest, SerialBaudOfZeroOrLessKeepsTheRate) {
    serial_t serial = serial_init(USBTX, USBRX);
    serial_baud(serial, 115200);
    // Kept as text and compared with itself later, so the test does not depend on how closely
    // 115200 was met.
    const std::string before = probe("uart 0 baud");
    serial_baud(serial, 0);
    serial_baud(serial, -9600);
    EXPECT_EQ(probe("uart 0 baud"), before);
}

TEST(BaudDivisor, MultiplesOfSixteenTimesTheRateUseNoFraction) {
    const uint32_t rates[] = {9600, 4800, 1200, 6000000, 2000};
    for (uint32_t rate : rates) {
        const lpc1768::BaudDivisor setting = lpc1768::baud_divisor_for(kCoreClockHz, rate);
        EXPECT_EQ(setting.divaddval, 0u) << rate;
        // Multiplying back instead of dividing shows any remainder: for 9600 the divisor is 625,
        // and 625 * 16 * 9600 is exactly 96000000.
        EXPECT_EQ(setting.divisor * 16 * rate, kCoreClockHz) << rate;
    }
}

TEST(BaudDivisor, OtherRatesUseTheFractionalDividerWithinATenthOfAPercent) {
    const uint32_t rates[] = {115200, 230400, 14400, 76800, 56000, 128000};
    for (uint32_t rate : rates) {
        const lpc1768::BaudDivisor setting = lpc1768::baud_divisor_for(kCoreClockHz, rate);
        EXPECT_GE(setting.mulval, 1u);
        EXPECT_LE(setting.mulval, 15u);
        // The fraction divaddval/mulval must stay below one, as the divider stretches the divisor
        // by 1 + divaddval/mulval.
        EXPECT_LT(setting.divaddval, setting.mulval);
        EXPECT_NEAR(lpc1768::baud_rate_of(kCoreClockHz, setting), rate, rate * 0.001) << rate;
    }
    // 96 MHz / 16 / 115200 is about 52.08. A plain 52 gives about 115385 baud, 0.16 percent off,
    // so only a fraction can meet the tolerance above.
    EXPECT_GT(lpc1768::baud_divisor_for(kCoreClockHz, 115200).divaddval, 0u);
}

TEST(BaudDivisor, FastRatesNeverPairAFractionWithADivisorBelowThree) {
    // The chip's divider is undefined there; the search keeps to what it allows.
    const uint32_t rates[] = {2500000, 2200000, 2800000, 3500000, 4000000, 5000000, 1900000};
    // 2500000 baud asks for 2.4, which a divisor of 2 with 1/5 would hit exactly; the search has
    // to pass that over.
    for (uint32_t rate : rates) {
        const lpc1768::BaudDivisor setting = lpc1768::baud_divisor_for(kCoreClockHz, rate);
        EXPECT_TRUE(setting.divaddval == 0 || setting.divisor >= 3)
            << rate << ": divisor " << setting.divisor << ", " << setting.divaddval << "/" << setting.mulval;
    }
}

TEST(BaudDivisor, UnreachableRatesGetTheClosestSetting) {
    // Slower than the largest divisor with the largest fraction reaches...
    const lpc1768::BaudDivisor slowest = lpc1768::baud_divisor_for(kCoreClockHz, 10);
    // 10 baud would need a divisor of 600000, while 65535 * (1 + 14/15) is only about 126701, so
    // all three values end at their limits.
    EXPECT_EQ(slowest.divisor, 0xFFFFu);
    EXPECT_EQ(slowest.mulval, 15u);
    EXPECT_EQ(slowest.divaddval, 14u);

    // ...between two reachable rates: 96 MHz / 16 / 460800 is 13 + 1/48, and 13 is nearest...
    EXPECT_NEAR(lpc1768::baud_rate_of(kCoreClockHz, lpc1768::baud_divisor_for(kCoreClockHz, 460800)),
                96000000.0 / 16 / 13, 1e-6);

    // ...and faster than a divisor of 1 without fraction gives.
    const lpc1768::BaudDivisor fastest = lpc1768::baud_divisor_for(kCoreClockHz, 10000000);
    // 10 Mbaud asks for a divisor of 0.6. One is the least there is, and a fraction could only
    // make it slower.
    EXPECT_EQ(fastest.divisor, 1u);
    EXPECT_EQ(fastest.divaddval, 0u);
    EXPECT_DOUBLE_EQ(lpc1768::baud_rate_of(kCoreClockHz, fastest), 6000000.0);
}

}  // namespace
}  // namespace kestrevane::testing
