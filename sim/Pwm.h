#ifndef KESTREVANE_SIM_PWM_H
#define KESTREVANE_SIM_PWM_H

// PWM1: one counter restarting at MR0, six single-edge outputs high while the count is below
// their match value. In PWM mode a match value written goes to a shadow register and takes
// effect at the next MR0 match once its LER bit is set; without the bit, never. Values taking
// effect move the board's change count, as a register write does.

#include <array>
#include <cstdint>
#include <optional>

#include "chip/lpc1768.h"
#include "sim/ChangeCount.h"
#include "sim/Clock.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

class Pwm : public Peripheral {
public:
    Pwm(const Clock& clock, const SystemControl& system, ChangeCount& changes);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    // Match values in effect now (n = 0: the period) in counter ticks.
    uint32_t match(unsigned n) const {
        settle();
        return active_[n];
    }
    // The values in effect once the next MR0 match has taken what LER latches.
    uint32_t next_match(unsigned n) const {
        settle();
        return (latched_ & lpc1768::ler_bit(n)) ? written_[n] : active_[n];
    }
    // The output level of channel 1..6 now.
    bool output(unsigned channel) const;
    // The counter runs in PWM mode: the outputs follow the match values.
    bool counting() const;
    bool channel_enabled(unsigned channel) const;
    // Counter ticks per second: PCLK / (PR + 1).
    double tick_hz() const;

    // What LER latched moves into effect if an MR0 match has come since; the model has no
    // counter running between accesses, so each access catches up first, and so does anyone
    // who must see the values change while nothing touches the block.
    void settle() const;
    // The clock's microsecond at which what LER latched takes effect; none while nothing waits
    // or the counter stands.
    std::optional<uint64_t> latch_due_us() const;

private:
    static constexpr unsigned kMatchCount = lpc1768::PWM_CHANNEL_COUNT + 1;
    int match_index(uint32_t offset) const;
    uint32_t pclk_hz() const;
    bool counter_running() const;
    bool pwm_mode() const;
    // Ticks counted since the counter last started.
    uint64_t ticks() const;
    // The tick of the MR0 match that takes what LER latched; none while nothing waits or the
    // counter stands.
    std::optional<uint64_t> latch_match_tick() const;
    uint64_t ticks_per_second() const;

    const Clock& clock_;
    const SystemControl& system_;
    ChangeCount& changes_;
    Storage plain_;
    std::array<uint32_t, kMatchCount> written_{};
    mutable std::array<uint32_t, kMatchCount> active_{};
    mutable uint32_t latched_ = 0;       // LER bits whose values wait for an MR0 match
    uint64_t latched_at_ = 0;            // in ticks since the start, when the first of them was set
    mutable uint64_t periods_from_ = 0;  // in ticks since the start, where the periods in effect began
    uint64_t started_us_ = 0;            // when the counter last started from 0
};

}  // namespace sim

#endif
