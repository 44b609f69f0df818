#include "chip/lpc1768.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"
#include "targets/lpc1768/system_clock.h"

using namespace lpc1768;

namespace {

// 12 MHz crystal * 2 * M / N = 384 MHz in the PLL, divided by 4: 96 MHz. An even CPU divider
// satisfies both the old and the new divider rules of the chip.
constexpr uint32_t kPllM = 16;
constexpr uint32_t kPllN = 1;
constexpr uint32_t kCpuDivider = 4;
constexpr uint32_t kCoreClockHz = MAIN_OSC_HZ * 2 * kPllM / kPllN / kCpuDivider;
static_assert(kCoreClockHz == 96000000, "the firmware's timing assumes a 96 MHz core clock");
static_assert(kCoreClockHz <= CCLK_MAX_HZ, "the chip runs at most at 100 MHz");
static_assert((FLASHCFG_100MHZ & FLASHCFG_FLASHTIM_MASK) >> FLASHCFG_FLASHTIM_SHIFT >= flashtim_needed(kCoreClockHz),
              "the flash needs enough wait states for the core clock");

constexpr uint32_t sc(uint32_t offset) { return SC_BASE + offset; }

// A PLL0CON or PLL0CFG change takes effect only after this sequence.
void pll0_feed() {
    reg_write32(sc(SC_PLL0FEED), PLLFEED_FIRST);
    reg_write32(sc(SC_PLL0FEED), PLLFEED_SECOND);
}

void pll0_disconnect() {
    if (reg_read32(sc(SC_PLL0STAT)) & PLL0STAT_PLLC0_STAT) {
        reg_write32(sc(SC_PLL0CON), PLL0CON_PLLE0);
        pll0_feed();
    }
    reg_write32(sc(SC_PLL0CON), 0);
    pll0_feed();
}

void main_oscillator_start() {
    reg_write32(sc(SC_SCS), SCS_OSCEN);  // OSCRANGE 0: 1-20 MHz crystal
    wait_until_set32(sc(SC_SCS), SCS_OSCSTAT);
}

void pll0_start() {
    reg_write32(sc(SC_CLKSRCSEL), CLKSRCSEL_MAIN_OSC);
    reg_write32(sc(SC_PLL0CFG), ((kPllM - 1) << PLL0CFG_MSEL0_SHIFT) | ((kPllN - 1) << PLL0CFG_NSEL0_SHIFT));
    pll0_feed();
    reg_write32(sc(SC_PLL0CON), PLL0CON_PLLE0);
    pll0_feed();
    wait_until_set32(sc(SC_PLL0STAT), PLL0STAT_PLOCK0);
    reg_write32(sc(SC_PLL0CON), PLL0CON_PLLE0 | PLL0CON_PLLC0);
    pll0_feed();
    wait_until_set32(sc(SC_PLL0STAT), PLL0STAT_PLLE0_STAT | PLL0STAT_PLLC0_STAT);
}

}  // namespace

extern "C" {

uint32_t SystemCoreClock = kCoreClockHz;

void SystemInit(void) {
    pll0_disconnect();
    main_oscillator_start();
    // Slow the flash down before the clock goes up, not after.
    reg_write32(sc(SC_FLASHCFG), FLASHCFG_100MHZ);
    reg_write32(sc(SC_CCLKCFG), kCpuDivider - 1);
    // Before PLL0: a later change may not take effect.
    reg_write32(sc(SC_PCLKSEL0), kPclkSel0AtStart);
    reg_write32(sc(SC_PCLKSEL1), kPclkSel1AtStart);
    pll0_start();
}

}  // extern "C"
