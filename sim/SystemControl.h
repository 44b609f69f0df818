#ifndef KESTREVANE_SIM_SYSTEMCONTROL_H
#define KESTREVANE_SIM_SYSTEMCONTROL_H

// System control: the clock tree (oscillator, PLL0 and its feed, CPU divider, peripheral
// clock selectors) and the power bits. The rest of the model asks it for clock rates and
// power. Writes that break the chip's clock rules are violations: a PCLKSEL change while PLL0
// is connected (errata PCLKSELx.1), a CLKSRCSEL change while it is connected, PLL0CFG written
// while PLL0 is enabled, connecting PLL0 before it has locked, an enabled PLL0 whose Fcco
// leaves 275-550 MHz, a core clock above 100 MHz or above what FLASHCFG's wait states serve,
// and FLASHCFG's low bits moved from their reset value.

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

class SystemControl : public Peripheral {
public:
    // PLL0STAT reads after an enabling feed before PLOCK0 shows.
    static constexpr unsigned kPllLockReads = 3;

    SystemControl();
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    uint32_t cclk_hz() const;
    // Whether the block with this PCONP bit (its lpc1768::Block::pconp_bit) is powered; one
    // without a bit (0) always is.
    bool powered(uint32_t power_bit) const {
        return power_bit == 0 || (plain_.get(lpc1768::SC_PCONP) & power_bit) != 0;
    }
    // Clock of the block, from its PCLKSEL field.
    uint32_t pclk_hz(const lpc1768::Block& block) const;

private:
    uint32_t pll0_status() const;
    bool pll0_connected() const;
    void check_clock_rules();
    bool pll0_locked() const { return pll0_enabled() && lock_reads_left_ == 0; }
    bool pll0_enabled() const;
    void feed(uint32_t value);
    uint32_t source_hz() const;
    uint64_t pll0_fcco_hz() const;

    Storage plain_;
    uint32_t pll0con_written_ = 0, pll0cfg_written_ = 0;  // take effect at the next feed
    uint32_t pll0con_ = 0, pll0cfg_ = 0;
    bool feed_started_ = false;
    unsigned lock_reads_left_ = 0;
};

}  // namespace sim

#endif
