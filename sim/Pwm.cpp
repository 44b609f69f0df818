/*
 * Models a PWM timer without stepping it: the count is computed from the clock whenever it is
 * needed. Match values are held twice, written_ as last stored by the firmware and active_ as
 * shaping the outputs, and the bits in latched_ mark those due to move across at the next MR0
 * match. settle() makes a move whose time has passed, so reads, writes and output() call it before
 * they look at this state.
 */
#include "sim/Pwm.h"

namespace sim {

using namespace lpc1768;

Pwm::Pwm(const Clock& clock, const SystemControl& system, ChangeCount& changes)
    : Peripheral(BlockId::PWM1, kWriteShapesWave),
      clock_(clock),
      system_(system),
      changes_(changes),
      plain_({{PWM_IR, 0}, {PWM_TCR, 0}, {PWM_TC, 0}, {PWM_PR, 0}, {PWM_PC, 0}, {PWM_MCR, 0},
              {PWM_CCR, 0}, {PWM_CR0, 0}, {PWM_CR1, 0}, {PWM_CR2, 0}, {PWM_CR3, 0},
              {PWM_PCR, 0}, {PWM_CTCR, 0}}) {}

// Returns -1 for other registers, since 0 is a valid index (MR0).
int Pwm::match_index(uint32_t offset) const {
    for (unsigned n = 0; n < kMatchCount; ++n) {
        if (pwm_mr_offset(n) == offset) return static_cast<int>(n);
    }
    return -1;
}

bool Pwm::read(uint32_t offset, uint32_t& value) {
    settle();
    int n = match_index(offset);
    if (n >= 0) {
        value = written_[n];
        return true;
    }
    if (offset == PWM_LER) {
        value = latched_;  // cleared as the values move into effect
        return true;
    }
    return plain_.read(offset, value);
}

bool Pwm::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    // A match that has already passed must take the values from before this write, so it is
    // settled first.
    settle();
    int n = match_index(offset);
    if (n >= 0) {
        written_[n] = value;
        // UNVERIFIED (UM10360's LER text, from memory): only "while the Timer is in PWM mode"
        // is a match value held in the shadow register; as a plain timer it applies at once.
        if (!pwm_mode()) active_[n] = value;
        return true;
    }
    switch (offset) {
    case PWM_LER:
        // Latches added while one is pending keep the first one's time, and a written 0 bit does
        // not cancel a pending one.
        if (latched_ == 0) latched_at_ = ticks();
        latched_ |= value & ((1u << kMatchCount) - 1);
        return true;
    case PWM_TCR: {
        bool was_running = counter_running();
        plain_.write(offset, value, lanes);
        if (counter_running() && !was_running) {
            // The count starts from 0: the first MR0 match is a whole period away.
            started_us_ = clock_.now_us();
            // Both are ticks since the start, so values from an earlier run would misplace the
            // first match.
            periods_from_ = 0;
            latched_at_ = 0;
        }
        return true;
    }
    default: return plain_.write(offset, value, lanes);
    }
}

std::optional<uint64_t> Pwm::latch_match_tick() const {
    if (latched_ == 0 || !counter_running()) return std::nullopt;
    const uint64_t period = active_[0];
    if (period == 0) return ticks();  // MR0 = 0 matches the count at every tick
    const uint64_t since = latched_at_ > periods_from_ ? latched_at_ - periods_from_ : 0;
    // The first period end strictly after the latch: with MR0 = 1000 and periods counted from 0, a
    // latch at tick 2500 moves at 3000, one at 3000 moves at 4000.
    return periods_from_ + (since / period + 1) * period;
}

void Pwm::settle() const {
    const std::optional<uint64_t> match_at = latch_match_tick();
    if (!match_at || *match_at > ticks()) return;
    for (unsigned n = 0; n < kMatchCount; ++n) {
        if (latched_ & ler_bit(n)) active_[n] = written_[n];
    }
    latched_ = 0;
    // Later periods count from this match, as MR0 itself may have changed: going from 1000 to 800
    // at tick 3000 puts the next match at 3800.
    periods_from_ = *match_at;
    changes_.note();
}

std::optional<uint64_t> Pwm::latch_due_us() const {
    const std::optional<uint64_t> match_at = latch_match_tick();
    const uint64_t per_second = ticks_per_second();
    if (!match_at || per_second == 0) return std::nullopt;
    // The first microsecond whose tick count has reached the match (see ticks()).
    return started_us_ + (*match_at * 1000000 + per_second - 1) / per_second;
}

uint32_t Pwm::pclk_hz() const { return system_.pclk_hz(description()); }

bool Pwm::counter_running() const {
    uint32_t tcr = plain_.get(PWM_TCR);
    return (tcr & PWM_TCR_COUNTER_ENABLE) && !(tcr & PWM_TCR_COUNTER_RESET);
}

bool Pwm::pwm_mode() const { return plain_.get(PWM_TCR) & PWM_TCR_PWM_ENABLE; }

bool Pwm::counting() const { return counter_running() && pwm_mode(); }

bool Pwm::channel_enabled(unsigned channel) const { return plain_.get(PWM_PCR) & pcr_pwmena_bit(channel); }

double Pwm::tick_hz() const { return pclk_hz() / (static_cast<double>(plain_.get(PWM_PR)) + 1); }

// The prescaler divides by PR + 1, widened first so the largest PR cannot wrap to a division by
// zero. The result is whole, and 0 when the divisor exceeds the clock.
uint64_t Pwm::ticks_per_second() const { return pclk_hz() / (uint64_t{plain_.get(PWM_PR)} + 1); }

uint64_t Pwm::ticks() const { return (clock_.now_us() - started_us_) * ticks_per_second() / 1000000; }

bool Pwm::output(unsigned channel) const {
    settle();
    if (!counting() || !channel_enabled(channel) || active_[0] == 0) return false;
    // High from the start of the period until the channel's match: MR0 = 1000 with a match of 250
    // is high for counts 0 to 249. A match of 0 stays low, one of MR0 or more stays high.
    return (ticks() - periods_from_) % active_[0] < active_[channel];
}

}  // namespace sim
