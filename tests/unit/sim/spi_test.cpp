/*
 * Checks SSP1 from both ends of the wire: what the port reads back, and what the attached device
 * recorded, fetched with a probe request. Tests start from 8 bits, mode 0 at 1 MHz, then change
 * format, pins or control bits. Fetching the log empties it, so a check sees just the frames since
 * the last fetch.
 */
#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class SpiTest : public BoardModelTest {
protected:
    void SetUp() override {
        pclk_full(SC_PCLKSEL0, PCLKSEL0_SSP1);
        clock_at_96mhz();
        select_function(0, 7, FUNC_P0_7_SCK1);
        select_function(0, 8, FUNC_P0_8_MISO1);
        select_function(0, 9, FUNC_P0_9_MOSI1);
        format(8, 0, 47);  // 96 MHz / (2 * 48) = 1 MHz
        w32(SSP1_BASE + SSP_CPSR, 2);
        w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE);
    }
    // Bit 1 of mode sets CPOL and bit 0 CPHA; the clock is PCLK / (CPSR * (scr + 1)).
    void format(unsigned bits, unsigned mode, uint32_t scr) {
        uint32_t cr0 = (bits - 1) | (scr << SSP_CR0_SCR_SHIFT);
        if (mode & 2) cr0 |= SSP_CR0_CPOL;
        if (mode & 1) cr0 |= SSP_CR0_CPHA;
        w32(SSP1_BASE + SSP_CR0, cr0);
    }
    // Takes the received frame out again, so the next call does not read a leftover.
    uint32_t exchange(uint32_t frame) {
        EXPECT_TRUE(r32(SSP1_BASE + SSP_SR) & SSP_SR_TNF);
        w32(SSP1_BASE + SSP_DR, frame);
        EXPECT_TRUE(r32(SSP1_BASE + SSP_SR) & SSP_SR_RNE);
        return r32(SSP1_BASE + SSP_DR);
    }
};

TEST_F(SpiTest, DeviceLoopsBackAndEveryFrameIsLogged) {
    EXPECT_EQ(exchange(0x5A), 0x5Au);
    EXPECT_EQ(exchange(0x1FF), 0xFFu) << "only the frame's bits leave";
    // An entry holds bits, mode, rate, then the frames sent and returned in decimal: 0x5A is 90.
    EXPECT_EQ(probe("spi 1 log"), "8 0 1000000 90 90; 8 0 1000000 255 255");
    EXPECT_EQ(probe("spi 1 log"), "") << "taken already";
}

TEST_F(SpiTest, ScriptedRepliesComeFirstThenLoopback) {
    format(16, 3, 9);  // 96 MHz / (2 * 10) = 4.8 MHz
    // A bare 12 is taken as hex: it comes back as 0x12, logged as 18. The third exchange finds no
    // reply left and gets its own frame back.
    EXPECT_EQ(probe("spi 1 reply 12 0xABCD"), "ok");
    EXPECT_EQ(exchange(0x1234), 0x12u);
    EXPECT_EQ(exchange(0x0001), 0xABCDu);
    EXPECT_EQ(exchange(0xBEEF), 0xBEEFu);
    EXPECT_EQ(probe("spi 1 log"), "16 3 4800000 4660 18; 16 3 4800000 1 43981; 16 3 4800000 48879 48879");
}

TEST_F(SpiTest, PinRoutingDecidesWhatCrossesTheWires) {
    struct Case {
        const char* name;
        unsigned port, pin;
        uint32_t answer;
        const char* log;
    } cases[] = {
        {"no clock: nothing reaches the device", 0, 7, 0, ""},
        {"no MOSI: the device sees zeros", 0, 9, 0, "8 0 1000000 0 0"},
        {"no MISO: zeros come back", 0, 8, 0, "8 0 1000000 66 66"},
    };
    for (const Case& c : cases) {
        // Restored after each case, so one pin at a time is unrouted. The log is the device's
        // view: without MISO it shows 66 (0x42) both ways though the port reads 0.
        uint32_t function = r32(PINCON_BASE + PINCON_PINSEL0);
        select_function(c.port, c.pin, FUNC_GPIO);
        EXPECT_EQ(exchange(0x42), c.answer) << c.name;
        EXPECT_EQ(probe("spi 1 log"), c.log) << c.name;
        w32(PINCON_BASE + PINCON_PINSEL0, function);
    }
}

TEST_F(SpiTest, InternalLoopbackKeepsFramesOnTheChip) {
    w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE | SSP_CR1_LBM);
    EXPECT_EQ(exchange(0x33), 0x33u);
    EXPECT_EQ(probe("spi 1 log"), "");
}

TEST_F(SpiTest, DisabledPortSendsNothing) {
    w32(SSP1_BASE + SSP_CR1, 0);
    w32(SSP1_BASE + SSP_DR, 0x11);
    EXPECT_FALSE(r32(SSP1_BASE + SSP_SR) & SSP_SR_RNE);
    EXPECT_EQ(probe("spi 1 log"), "");
    EXPECT_EQ(probe("spi 0 log"), "") << "each SSP has its own device";
}

}  // namespace
}  // namespace kestrevane::testing
