/*
 * Tests the SPI master calls by what reaches the wire. Each test sets up a bus, writes a value and
 * reads the exchanged frame back from the board's log through last_frame(), which yields the
 * width, mode, clock and data. Settings show up only in a logged frame, so a write has to follow
 * every change that is to be checked.
 */
#include <cstdio>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/spi_api.h"

namespace kestrevane::testing {
namespace {

struct Frame {
    unsigned bits, mode;
    unsigned long hz;
    unsigned mosi, miso;
};

class SpiTest : public HardwareLayerTest {
protected:
    // The one frame SSP `n` has exchanged since the last look.
    Frame last_frame(int n) {
        const std::string log = probe("spi " + std::to_string(n) + " log");
        Frame frame{};
        // EXPECT is used because a function that returns a value cannot hold a fatal ASSERT.
        // Fields that fail to parse stay zero from the initialiser above.
        EXPECT_EQ(std::sscanf(log.c_str(), "%u %u %lu %u %u", &frame.bits, &frame.mode, &frame.hz, &frame.mosi,
                              &frame.miso),
                  5)
            << log;
        // A semicolon would mean more than one frame in the log, so each write needs its own
        // last_frame() before the next one.
        EXPECT_EQ(log.find(';'), std::string::npos) << log;
        return frame;
    }
};

TEST_F(SpiTest, PinsSelectTheirPeripheralAtEightBitsModeZeroOneMegahertz) {
    const struct {
        PinName mosi, miso, sclk;
        int ssp;
        // The probe takes the pin as a word, so its spelling is kept beside the PinName.
        const char* sck_text;
    } buses[] = {{p5, p6, p7, 1, "p7"}, {p5, p6, p20, 1, "p20"}, {p11, p12, p13, 0, "p13"},
                 {P1_24, LED4, LED2, 0, "LED2"}};
    for (const auto& bus : buses) {
        spi_t spi = spi_init(bus.mosi, bus.miso, bus.sclk, NC);
        EXPECT_EQ(probe(std::string("function ") + bus.sck_text), "ssp" + std::to_string(bus.ssp) + "-sck");
        EXPECT_EQ(spi_master_write(spi, 0x1A5), 0xA5) << "loopback answers the low 8 bits";
        const Frame frame = last_frame(bus.ssp);
        EXPECT_EQ(frame.bits, 8u);
        EXPECT_EQ(frame.mode, 0u);
        EXPECT_EQ(frame.hz, 1000000u);
        EXPECT_EQ(frame.mosi, 0xA5u);
    }
}

// The clock is 96 MHz divided by an even prescaler and by a second divisor of up to 256. A request
// of 10 MHz gives 2 * 5, so 9.6 MHz. For 2000 Hz the first prescaler that fits is 188, and
// 96000000 / (188 * 256) is 1994, although 192 * 250 would be exact.
TEST_F(SpiTest, FrequencyIsTheFastestRateNotAboveTheRequest) {
    const struct {
        int requested;
        unsigned long actual;
    } rates[] = {{1000000, 1000000}, {10000000, 9600000}, {3000000, 3000000}, {48000000, 48000000},
                 {96000000, 48000000},
                 // The first prescaler that fits wins, even where a later one would come closer.
                 {2000, 1994}, {1477, 1476}};
    spi_t spi = spi_init(p5, p6, p7, NC);
    for (const auto& rate : rates) {
        spi_frequency(spi, rate.requested);
        spi_master_write(spi, 0);
        EXPECT_EQ(last_frame(1).hz, rate.actual) << rate.requested;
    }
}

TEST_F(SpiTest, FormatSetsBitsAndModeAndKeepsThemForValuesOutOfRange) {
    spi_t spi = spi_init(p11, p12, p13, NC);
    // None of these three settings is the default, so a refused format that reset anything would
    // show below.
    spi_format(spi, 16, 3, 0);
    spi_frequency(spi, 2000000);
    EXPECT_EQ(spi_master_write(spi, 0x1234), 0x1234);
    Frame frame = last_frame(0);
    EXPECT_EQ(frame.bits, 16u);
    EXPECT_EQ(frame.mode, 3u);

    // Widths just outside 4 to 16 and modes just outside 0 to 3. In {8, 4} the width alone would
    // be valid, yet it must not be applied either: a format is taken whole or not at all.
    const struct {
        int bits, mode;
    } refused[] = {{3, 0}, {17, 0}, {0, 0}, {-8, 1}, {8, 4}, {8, -1}};
    for (const auto& format : refused) {
        spi_format(spi, format.bits, format.mode, 0);
        spi_master_write(spi, 0x4321);
        frame = last_frame(0);
        EXPECT_EQ(frame.bits, 16u) << format.bits << " " << format.mode;
        EXPECT_EQ(frame.mode, 3u) << format.bits << " " << format.mode;
        EXPECT_EQ(frame.hz, 2000000u) << format.bits << " " << format.mode;
    }
}

TEST_F(SpiTest, FrequencyOfZeroOrLessKeepsTheRate) {
    spi_t spi = spi_init(p5, p6, p7, NC);
    spi_frequency(spi, 3000000);
    spi_frequency(spi, 0);
    spi_frequency(spi, -1000000);
    spi_master_write(spi, 1);
    EXPECT_EQ(last_frame(1).hz, 3000000u);
}

TEST_F(SpiTest, FourBitFramesSendOnlyTheLowBits) {
    spi_t spi = spi_init(p5, p6, p7, NC);
    spi_format(spi, 4, 1, 0);
    spi_frequency(spi, 1000000);
    EXPECT_EQ(spi_master_write(spi, 0xFF3), 0x3);
    const Frame frame = last_frame(1);
    EXPECT_EQ(frame.bits, 4u);
    EXPECT_EQ(frame.mode, 1u);
    EXPECT_EQ(frame.mosi, 0x3u);
}

}  // namespace
}  // namespace kestrevane::testing
