/*
 * Drives the clock registers as start-up code would and checks the effect through status bits and
 * the UART's reported baud rate. PLL0 settings are written first and take hold at the feed, the
 * lock follows some reads later, and peripheral clocks derive from the result.
 */
#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

using SystemControlTest = BoardModelTest;

TEST_F(SystemControlTest, Pll0TakesSettingsOnlyFromACompleteFeedAndLocksLater) {
    w32(SC_BASE + SC_SCS, SCS_OSCEN);  // 12 MHz: Fcco 384 MHz
    w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
    w32(SC_BASE + SC_PLL0CFG, 15);
    w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r32(SC_BASE + SC_PLL0STAT), 0u) << "no feed yet";

    // A feed broken by another value applies nothing.
    w32(SC_BASE + SC_PLL0FEED, PLLFEED_FIRST);
    // The two feed values must come back to back; this write between them spoils the pair.
    w32(SC_BASE + SC_PLL0FEED, 0x00);
    w32(SC_BASE + SC_PLL0FEED, PLLFEED_SECOND);
    EXPECT_EQ(r32(SC_BASE + SC_PLL0STAT), 0u);

    pll_feed();
    // One read serves all three checks, since a further read might already find the lock.
    uint32_t first = r32(SC_BASE + SC_PLL0STAT);
    EXPECT_EQ(first & PLL0STAT_MSEL0_MASK, 15u);
    EXPECT_TRUE(first & PLL0STAT_PLLE0_STAT);
    EXPECT_FALSE(first & PLL0STAT_PLOCK0) << "the lock takes a while";
    bool locked = false;
    for (int i = 0; i < 10 && !locked; ++i) locked = r32(SC_BASE + SC_PLL0STAT) & PLL0STAT_PLOCK0;
    EXPECT_TRUE(locked);
}

TEST_F(SystemControlTest, OscillatorReadyFollowsItsEnable) {
    EXPECT_FALSE(r32(SC_BASE + SC_SCS) & SCS_OSCSTAT);
    w32(SC_BASE + SC_SCS, SCS_OSCEN);
    EXPECT_TRUE(r32(SC_BASE + SC_SCS) & SCS_OSCSTAT);
}

TEST_F(SystemControlTest, PeripheralClockFollowsThePllAndItsSelector) {
    // UART0 with divisor 1 and no fractional divider sends at PCLK / 16.
    route_console();
    EXPECT_EQ(probe("uart 0 baud"), "62500") << "4 MHz internal oscillator, PCLK = CCLK / 4";
    pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
    EXPECT_EQ(probe("uart 0 baud"), "250000") << "PCLK = CCLK";
    clock_at_96mhz();
    // 96 MHz / 16 = 6000000: the selector chosen before the PLL switch still holds.
    EXPECT_EQ(probe("uart 0 baud"), "6000000") << "96 MHz, PCLK = CCLK";
}

}  // namespace
}  // namespace kestrevane::testing
