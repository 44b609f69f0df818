/*
 * Checks the analogue input and output functions against a simulated board. For input, a test sets
 * a pin's voltage through the probe and compares the converted readings; for output, it writes a
 * value and compares both the raw DAC number and the value read back. Pin set-up has to come
 * first, because it yields the channel that the reads use.
 */
#include <cstdio>
#include <functional>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/analogin_api.h"
#include "hal/analogout_api.h"

namespace kestrevane::testing {
namespace {

// A voltage inside the conversion step of result r (3.3 V full scale), for either rounding.
std::string volts_for_result(unsigned r) {
    // A quarter step above r gives r whether the converter truncates or rounds to nearest. For
    // 2048 this is about 1.6506 V.
    const double volts = (r + 0.25) * 3.3 / 4095.0;
    char text[32];
    // The quarter step would put result 4095 slightly above 3.3 V, so the voltage is held at full
    // scale.
    std::snprintf(text, sizeof text, "%.9f", volts > 3.3 ? 3.3 : volts);
    return text;
}

// The expected fraction is result / 4095. The 16-bit value is the result times 16 plus its top
// four bits: 2048 gives 32768 + 8 = 32776, and 4095 reaches exactly 65535.
struct AdcCase {
    unsigned result;
    const char* read;
    uint16_t read_u16;
};

TEST_F(HardwareLayerTest, AnalogInScalesTheTwelveBitResult) {
    const AdcCase cases[] = {
        {0, "0", 0},
        {1, "0.00024420025874860585", 16},
        {2048, "0.50012212991714478", 32776},
        {4095, "1", 65535},
    };
    const uint8_t channel = analogin_init(p20);
    ASSERT_EQ(channel, 5);
    for (const AdcCase& c : cases) {
        probe("voltage p20 " + volts_for_result(c.result));
        EXPECT_EQ(printed(analogin_read(channel)), c.read) << c.result;
        EXPECT_EQ(analogin_read_u16(channel), c.read_u16) << c.result;
    }
}

TEST_F(HardwareLayerTest, AnalogInPinsGiveTheirChannels) {
    const struct {
        PinName pin;
        const char* text;
        uint8_t channel;
    } pins[] = {{p15, "p15", 0}, {p16, "p16", 1}, {p17, "p17", 2},     {p18, "p18", 3},
                {p19, "p19", 4}, {p20, "p20", 5}, {USBRX, "USBRX", 6}, {USBTX, "USBTX", 7}};
    for (const auto& pin : pins) {
        EXPECT_EQ(analogin_init(pin.pin), pin.channel) << pin.text;
        EXPECT_EQ(probe(std::string("function ") + pin.text), "adc0." + std::to_string(pin.channel));
    }
    // Each channel converts its own pin.
    probe("voltage p15 3.3");
    // Opposite ends of the range on neighbouring channels would expose a reading taken from the
    // wrong pin.
    probe("voltage p16 0");
    EXPECT_EQ(analogin_read_u16(0), 65535);
    EXPECT_EQ(analogin_read_u16(1), 0);
}

struct DacCase {
    const char* call;
    std::function<void()> write;
    unsigned dac;
    const char* read;
};

// Fractions are limited to 0 to 1, multiplied by 1023 and cut off: 0.5 gives 511.5, hence 511,
// which reads back as 511 / 1023. The 16-bit form drops the low six bits, so 64 gives 1 and 63
// gives 0. NaN ends up as 0.
TEST_F(HardwareLayerTest, AnalogOutClampsTruncatesAndReadsBack) {
    const DacCase cases[] = {
        {"write 0.5", [] { analogout_write(0, 0.5f); }, 511, "0.4995112419128418"},
        {"write 1", [] { analogout_write(0, 1.0f); }, 1023, "1"},
        {"write 1.5", [] { analogout_write(0, 1.5f); }, 1023, "1"},
        {"write -0.2", [] { analogout_write(0, -0.2f); }, 0, "0"},
        {"write NaN", [] { analogout_write(0, __builtin_nanf("")); }, 0, "0"},
        {"write_u16 64", [] { analogout_write_u16(0, 64); }, 1, "0.00097751710563898087"},
        {"write_u16 63", [] { analogout_write_u16(0, 63); }, 0, "0"},
        {"write_u16 65535", [] { analogout_write_u16(0, 65535); }, 1023, "1"},
    };
    ASSERT_EQ(analogout_init(p18), 0);
    EXPECT_EQ(probe("function p18"), "dac");
    for (const DacCase& c : cases) {
        c.write();
        EXPECT_EQ(probe("dac"), std::to_string(c.dac)) << c.call;
        EXPECT_EQ(printed(analogout_read(0)), c.read) << c.call;
    }
}

TEST_F(HardwareLayerTest, AnalogOutInitResetsTheSharedValueAlsoForNc) {
    analogout_init(p18);
    // A value other than 0 is needed first, or the reset could not be seen.
    analogout_write(0, 0.75f);
    EXPECT_EQ(analogout_init(p18), 0);
    EXPECT_EQ(probe("dac"), "0");

    analogout_write(0, 0.75f);
    EXPECT_EQ(analogout_init(NC), 255);
    EXPECT_EQ(probe("dac"), "0");
}

// 255 is what init returns for NC, and passing it on as a channel must read as zero.
TEST_F(HardwareLayerTest, AnalogInOnNcConfiguresNothingAndReadsZero) {
    EXPECT_EQ(analogin_init(NC), 255);
    EXPECT_EQ(analogin_read(255), 0.0f);
    EXPECT_EQ(analogin_read_u16(255), 0);
}

}  // namespace
}  // namespace kestrevane::testing
