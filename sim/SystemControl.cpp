/*
 * Holds the clock registers and derives each rate from them on demand. PLL0 settings pass through
 * two stages: writes land in pll0con_written_ and pll0cfg_written_, and a complete feed copies
 * them to pll0con_ and pll0cfg_, from which status and rates are computed. Lock is counted in
 * reads of SC_PLL0STAT, so software has to poll that register before it connects the PLL. Writes
 * that may move the core clock or flash timing are stored first and then judged by
 * check_clock_rules.
 */
#include "sim/SystemControl.h"

#include "chip/lpc1768.h"

namespace sim {

using namespace lpc1768;

// The PLL0 registers are not in plain_, since they need separate written and effective values.
SystemControl::SystemControl()
    : Peripheral(BlockId::SC),
      plain_({{SC_FLASHCFG, FLASHCFG_RESET},
              {SC_PLL1CON, 0},
              {SC_PLL1CFG, 0},
              {SC_PLL1STAT, 0},
              {SC_PLL1FEED, 0},
              {SC_PCON, 0},
              {SC_PCONP, PCONP_RESET},
              {SC_CCLKCFG, 0},
              {SC_USBCLKCFG, 0},
              {SC_CLKSRCSEL, CLKSRCSEL_IRC},
              {SC_EXTINT, 0},
              {SC_EXTMODE, 0},
              {SC_EXTPOLAR, 0},
              {SC_RSID, 0},
              {SC_SCS, 0},
              {SC_PCLKSEL0, 0},
              {SC_PCLKSEL1, 0},
              {SC_CLKOUTCFG, 0}}) {}

bool SystemControl::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    // Reads back what was written, even if no feed has applied it yet; SC_PLL0STAT shows the
    // settings in effect.
    case SC_PLL0CON: value = pll0con_written_; return true;
    case SC_PLL0CFG: value = pll0cfg_written_; return true;
    case SC_PLL0FEED: value = 0; return true;
    case SC_PLL0STAT:
        // Counted down before the status is built: with 3 reads left, the third read already shows
        // PLOCK0.
        if (pll0_enabled() && lock_reads_left_ > 0) --lock_reads_left_;
        value = pll0_status();
        return true;
    case SC_SCS: {
        uint32_t scs = plain_.get(SC_SCS);
        // The ready bit simply follows the enable bit, so the main oscillator is ready as soon as
        // it is switched on.
        value = (scs & SCS_OSCEN) ? (scs | SCS_OSCSTAT) : (scs & ~SCS_OSCSTAT);
        return true;
    }
    default: return plain_.read(offset, value);
    }
}

bool SystemControl::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    switch (offset) {
    // Changes no clock until the feed, so the clock rules need no check here.
    case SC_PLL0CON: pll0con_written_ = value & (PLL0CON_PLLE0 | PLL0CON_PLLC0); return true;
    case SC_PLL0CFG:
        // UNVERIFIED (UM10360's PLL0 set-up sequence, from memory): PLL0CFG may be updated
        // only while PLL0 is disabled, i.e. after the disconnect and disable feeds.
        if (pll0_enabled()) violate("PLL0CFG written while PLL0 is enabled");
        pll0cfg_written_ = value & (PLL0CFG_MSEL0_MASK | PLL0CFG_NSEL0_MASK);
        return true;
    case SC_PLL0FEED: feed(value & 0xFF); break;
    case SC_PLL0STAT: return true;  // read-only
    case SC_SCS:
        // The status bit is never stored, as read derives it.
        if (!plain_.write(offset, value & ~SCS_OSCSTAT, lanes)) return false;
        break;
    case SC_PCLKSEL0:
    case SC_PCLKSEL1: {
        uint32_t before = plain_.get(offset);
        plain_.write(offset, value, lanes);
        // Compared after the lanes are merged, so rewriting the same value is no violation. The
        // early return is enough because these selectors do not enter cclk_hz.
        if (plain_.get(offset) != before && pll0_connected()) violate("PCLKSEL changed while PLL0 is connected");
        return true;
    }
    case SC_CLKSRCSEL: {
        // UNVERIFIED (UM10360's PLL0 set-up sequence, from memory): the source is changed only
        // once PLL0 is disconnected; the register file warns of "an incorrect sequence".
        uint32_t before = plain_.get(offset);
        plain_.write(offset, value, lanes);
        // Goes on to the clock rules afterwards, since a new source moves the core clock.
        if (plain_.get(offset) != before && pll0_connected()) violate("CLKSRCSEL changed while PLL0 is connected");
        break;
    }
    case SC_FLASHCFG:
        // The register file: bits 11:0 are not to be changed from their reset value.
        if ((value & FLASHCFG_LOW_BITS_MASK) != FLASHCFG_LOW_BITS) violate("FLASHCFG bits 11:0 changed from 0x03A");
        plain_.write(offset, value, lanes);
        break;
    default:
        if (!plain_.write(offset, value, lanes)) return false;
        break;
    }
    check_clock_rules();
    return true;
}

// Checked after every write that may move the core clock or the flash timing.
void SystemControl::check_clock_rules() {
    static_assert(CCLK_MAX_HZ == 100000000, "the report names the limit");
    uint32_t cclk = cclk_hz();
    uint32_t flashtim = (plain_.get(SC_FLASHCFG) & FLASHCFG_FLASHTIM_MASK) >> FLASHCFG_FLASHTIM_SHIFT;
    static_assert(PLL0_FCCO_MIN_HZ == 275000000 && PLL0_FCCO_MAX_HZ == 550000000, "the report names the range");
    const uint64_t fcco = pll0_fcco_hz();
    // The chain reports at most one violation per check, the PLL's range first. Fcco counts as
    // soon as the PLL is enabled, even before it is connected.
    if (pll0_enabled() && (fcco < PLL0_FCCO_MIN_HZ || fcco > PLL0_FCCO_MAX_HZ)) {
        violate("PLL0 Fcco outside 275-550 MHz");
    } else if (cclk > CCLK_MAX_HZ) {
        violate("core clock above 100 MHz");
    } else if (flashtim < FLASHTIM_ANY_CLOCK && flashtim < flashtim_needed(cclk)) {
        violate("too few flash wait states in FLASHCFG for the core clock");
    }
}

// Only 0xAA directly followed by 0x55 applies what was written to PLL0CON and PLL0CFG.
void SystemControl::feed(uint32_t value) {
    // A first byte starts the sequence afresh, so 0xAA, 0xAA, 0x55 still completes.
    if (value == PLLFEED_FIRST) {
        feed_started_ = true;
        return;
    }
    bool complete = feed_started_ && value == PLLFEED_SECOND;
    // Cleared whether or not the pair is complete, so each 0x55 needs its own 0xAA.
    feed_started_ = false;
    if (!complete) return;
    // Worked out before the copies below, as it compares the old settings with the new. A feed
    // that only adds PLLC0 leaves the lock alone; enabling the PLL or changing its configuration
    // starts the count again.
    bool relock = (pll0con_written_ & PLL0CON_PLLE0) &&
                  (!pll0_enabled() || pll0cfg_written_ != pll0cfg_);
    pll0con_ = pll0con_written_;
    pll0cfg_ = pll0cfg_written_;
    if (relock) lock_reads_left_ = kPllLockReads;
    // Runs after the count is reset, so enabling and connecting in a single feed is reported.
    if ((pll0con_ & PLL0CON_PLLC0) && pll0_enabled() && !pll0_locked()) violate("PLL0 connected before it locked");
}

// True even before lock, unlike the test in cclk_hz, so the selector rules apply from the
// connecting feed on.
bool SystemControl::pll0_connected() const { return pll0_enabled() && (pll0con_ & PLL0CON_PLLC0); }

bool SystemControl::pll0_enabled() const { return (pll0con_ & PLL0CON_PLLE0) != 0; }

uint32_t SystemControl::pll0_status() const {
    uint32_t status = pll0cfg_ & (PLL0STAT_MSEL0_MASK | PLL0STAT_NSEL0_MASK);
    if (pll0_enabled()) status |= PLL0STAT_PLLE0_STAT;
    if (pll0_connected()) status |= PLL0STAT_PLLC0_STAT;
    if (pll0_locked()) status |= PLL0STAT_PLOCK0;
    return status;
}

uint32_t SystemControl::source_hz() const {
    switch (plain_.get(SC_CLKSRCSEL) & CLKSRCSEL_MASK) {
    case CLKSRCSEL_IRC: return IRC_HZ;
    // Selecting the main oscillator while it is off gives 0, and with it a core clock of 0 unless
    // the source changes.
    case CLKSRCSEL_MAIN_OSC: return (plain_.get(SC_SCS) & SCS_OSCEN) ? MAIN_OSC_HZ : 0;
    case CLKSRCSEL_RTC_OSC: return RTC_OSC_HZ;
    default: return 0;
    }
}

// Fcco = 2 x M x Fin / N from the settings in effect (the last complete feed).
uint64_t SystemControl::pll0_fcco_hz() const {
    // Both fields hold their value less one. A 12 MHz source with fields 199 and 11 means M = 200
    // and N = 12, so 4,800,000,000 / 12 = 400 MHz; the product before the division needs the 64
    // bits.
    uint64_t m = (pll0cfg_ & PLL0CFG_MSEL0_MASK) + 1;
    uint64_t n = ((pll0cfg_ & PLL0CFG_NSEL0_MASK) >> PLL0CFG_NSEL0_SHIFT) + 1;
    return 2 * m * source_hz() / n;
}

uint32_t SystemControl::cclk_hz() const {
    // Until the PLL has locked, the core runs from the source clock even with PLLC0 set.
    bool connected = pll0_locked() && (pll0con_ & PLL0CON_PLLC0);
    uint64_t hz = connected ? pll0_fcco_hz() : source_hz();
    // The divider field also holds its value less one: 400 MHz with field 3 gives 100 MHz.
    return static_cast<uint32_t>(hz / ((plain_.get(SC_CCLKCFG) & CCLKCFG_CCLKSEL_MASK) + 1));
}

uint32_t SystemControl::pclk_hz(const Block& block) const {
    uint32_t cclk = cclk_hz();
    switch ((plain_.get(block.pclksel_offset) >> block.pclksel_shift) & PCLKSEL_FIELD_MASK) {
    case PCLKSEL_CCLK: return cclk;
    case PCLKSEL_CCLK_DIV2: return cclk / 2;
    case PCLKSEL_CCLK_DIV8: return cclk / 8;
    // The remaining selector value means a quarter: a 100 MHz core gives 25 MHz.
    default: return cclk / 4;
    }
}

}  // namespace sim
