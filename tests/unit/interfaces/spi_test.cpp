/*
 * Checks SPI objects through the answers to their write commands and through the board's log of
 * frames on each of its two peripherals. An object keeps its own word length, mode and rate, and a
 * transfer applies them again if another object has used the peripheral since. Objects can
 * therefore share a peripheral without setting it up before each write. The log shows which
 * settings a frame really ran with, which the answers alone do not.
 */
#include <string>

#include "interfaces/SPI.h"
#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

// Each frame in the SPI log reads "bits mode hz mosi miso"; the device loops MOSI back.
class SpiTest : public InterfacesTest {
protected:
    // Reading the log also empties it: the loops below expect only the frames of their own round.
    std::string log(int ssp) { return probe("spi " + std::to_string(ssp) + " log"); }
};

TEST_F(SpiTest, NewObjectRunsEightBitModeZeroAtOneMegahertz) {
    struct Case {
        const char* pins;
        int ssp;
        const char* sclk;
    };
    // Both peripherals can be reached over more than one set of pins; the clock pin's function
    // tells which one was chosen.
    const Case cases[] = {{"p5 p6 p7", 1, "p7"},
                          {"p5 p6 p20", 1, "p20"},
                          {"p11 p12 p13", 0, "p13"},
                          {"P1_24 LED4 LED2", 0, "LED2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pins);
        ASSERT_EQ(call(std::string("/SPI/new ") + c.pins + " dev"), "dev");
        EXPECT_EQ(probe(std::string("function ") + c.sclk), "ssp" + std::to_string(c.ssp) + "-sck");
        EXPECT_EQ(call("/dev/write 0xA5"), "165");
        EXPECT_EQ(log(c.ssp), "8 0 1000000 165 165");
        // Nothing may have gone out on the other peripheral.
        EXPECT_EQ(log(1 - c.ssp), "");
        call("/dev/delete");
    }
}

TEST_F(SpiTest, FramesCarryOnlyTheLowBitsOfTheFormat) {
    ASSERT_EQ(call("/SPI/new p5 p6 p7 dev"), "dev");
    EXPECT_EQ(call("/dev/write 0x1234"), "52");  // 0x34
    EXPECT_EQ(call("/dev/format 16 3"), "");
    EXPECT_EQ(call("/dev/write 0x12345"), "9029");  // 0x2345
    EXPECT_EQ(call("/dev/format 4,1"), "");
    // 'A' is 0x41, and a four-bit frame keeps only its low digit, 1.
    EXPECT_EQ(call("/dev/write 'A'"), "1");
    EXPECT_EQ(log(1), "8 0 1000000 52 52; 16 3 1000000 9029 9029; 4 1 1000000 1 1");
}

TEST_F(SpiTest, DeviceRepliesComeBackAsTheAnswer) {
    ASSERT_EQ(call("/SPI/new p11 p12 p13 dev"), "dev");
    // Replies are given in hexadecimal and used up in order, one per frame: 5A is 90 and C3 is
    // 195.
    ASSERT_EQ(probe("spi 0 reply 5A C3"), "ok");
    EXPECT_EQ(call("/dev/write 1"), "90");
    EXPECT_EQ(call("/dev/write 2"), "195");
    EXPECT_EQ(log(0), "8 0 1000000 1 90; 8 0 1000000 2 195");
}

TEST_F(SpiTest, FrequencyTakesTheFastestRateNotAboveTheRequest) {
    struct Case {
        const char* hz;
        const char* rate;
    };
    // The expected rates are 96 MHz over an even divisor. For 10 MHz a divisor of 8 would give 12
    // MHz, which is too fast, so 10 is taken and gives 9.6 MHz. Requests above 48 MHz end at
    // divisor 2.
    const Case cases[] = {{"1000000", "1000000"}, {"10000000", "9600000"},
                          {"3000000", "3000000"}, {"48000000", "48000000"},
                          {"100000000", "48000000"}};
    ASSERT_EQ(call("/SPI/new p5 p6 p7 dev"), "dev");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(call(std::string("/dev/frequency ") + c.hz), "");
        call("/dev/write 7");
        EXPECT_EQ(log(1), std::string("8 0 ") + c.rate + " 7 7");
    }
}

TEST_F(SpiTest, EachTransferRunsWithTheSettingsOfItsObject) {
    ASSERT_EQ(call("/SPI/new p5 p6 p7 a"), "a");
    ASSERT_EQ(call("/SPI/new p5 p6 p7 b"), "b");
    // Both objects are set up before either transfers, so the settings must be held per object and
    // not just in the peripheral. The last two writes both come from a and must use the same
    // settings.
    call("/a/format 16 3");
    call("/b/frequency 10000000");
    call("/a/write 0x1234");
    call("/b/write 0x12");
    call("/a/write 0x5678");
    call("/a/write 0x9ABC");
    EXPECT_EQ(log(1),
              "16 3 1000000 4660 4660; 8 0 9600000 18 18; 16 3 1000000 22136 22136; "
              "16 3 1000000 39612 39612");
}

TEST_F(SpiTest, ANewObjectTakesThePeripheralOver) {
    ASSERT_EQ(call("/SPI/new p5 p6 p7 a"), "a");
    call("/a/format 12 1");
    call("/a/frequency 3000000");
    // Creating b sets the shared peripheral to the defaults, 8 bits, mode 0 and 1 MHz. The later
    // write through a must bring back its 12 bits, mode 1 and 3 MHz.
    ASSERT_EQ(call("/SPI/new p5 p6 p7 b"), "b");
    call("/b/write 1");
    call("/a/write 2");
    EXPECT_EQ(log(1), "8 0 1000000 1 1; 12 1 3000000 2 2");
}

TEST_F(SpiTest, ObjectsOnBothPeripheralsAlternate) {
    ASSERT_EQ(call("/SPI/new p5 p6 p7 one"), "one");
    ASSERT_EQ(call("/SPI/new p11 p12 p13 zero"), "zero");
    // Each setting goes to one peripheral only: zero stays at 8 bits and one stays at 1 MHz.
    call("/one/format 16 2");
    call("/zero/frequency 3000000");
    call("/one/write 0x100");
    call("/zero/write 3");
    call("/one/write 0x200");
    EXPECT_EQ(log(1), "16 2 1000000 256 256; 16 2 1000000 512 512");
    EXPECT_EQ(log(0), "8 0 3000000 3 3");
}

// Out-of-range settings are refused and the object keeps what it had, also when a transfer
// re-applies its settings after another object used the peripheral.
TEST_F(SpiTest, SettingsOutOfRangeAreRefused) {
    // The values lie just outside 4 to 16 bits and modes 0 to 3, or are rates that are not
    // positive. A refusal answers the empty string just as success does, so only the logged frames
    // can tell them apart.
    const char* refused[] = {"format 3 0", "format 17 0", "format 8 4", "format 8 -1",
                             "frequency 0", "frequency -5"};
    ASSERT_EQ(call("/SPI/new p5 p6 p7 dev"), "dev");
    ASSERT_EQ(call("/SPI/new p5 p6 p7 other"), "other");
    call("/dev/format 16 1");
    call("/dev/frequency 3000000");
    for (const char* command : refused) {
        SCOPED_TRACE(command);
        EXPECT_EQ(call(std::string("/dev/") + command), "");
        call("/other/write 1");
        call("/dev/write 9");
        EXPECT_EQ(log(1), "8 0 1000000 1 1; 16 1 3000000 9 9");
    }
}

}  // namespace
}  // namespace kestrevane::testing
