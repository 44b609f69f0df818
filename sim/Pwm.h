#ifndef KESTREVANE_SIM_PWM_H
#define KESTREVANE_SIM_PWM_H

// PWM1: one counter restarting at MR0, six single-edge outputs high while the count is below
// their match value. Match values written by the firmware take effect once latched by LER.

#include <array>
#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Clock.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

class Pwm : public Peripheral {
public:
    Pwm(const Clock& clock, const SystemControl& system);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    // Match values in effect (n = 0: the period) in counter ticks.
    uint32_t match(unsigned n) const { return active_[n]; }
    // The output level of channel 1..6 now.
    bool output(unsigned channel) const;
    // The counter runs in PWM mode: the outputs follow the match values.
    bool counting() const;
    bool channel_enabled(unsigned channel) const;
    // Counter ticks per second: PCLK / (PR + 1).
    double tick_hz() const;

private:
    static constexpr unsigned kMatchCount = lpc1768::PWM_CHANNEL_COUNT + 1;
    int match_index(uint32_t offset) const;
    uint32_t pclk_hz() const;

    const Clock& clock_;
    const SystemControl& system_;
    Storage plain_;
    std::array<uint32_t, kMatchCount> written_{}, active_{};
    uint64_t started_us_ = 0;  // when the counter last started from 0
};

}  // namespace sim

#endif
