/*
 * Emulates a timer's count without ticking it: the count is worked out on demand from a base
 * count, a base time and the clock. Writes to the control, count or prescale registers settle the
 * count first, so that a new setting acts only from that moment on. Other offsets go to plain
 * storage.
 */
#include "sim/Timer.h"

namespace sim {

using namespace lpc1768;

Timer::Timer(unsigned index, Clock& clock, const SystemControl& system)
    : Peripheral(nth(BlockId::TIMER0, index), kReadWatchesTime),
      clock_(clock),
      system_(system),
      plain_({{TIMER_IR, 0}, {TIMER_PC, 0}, {TIMER_MCR, 0}, {TIMER_MR0, 0}, {TIMER_MR1, 0}, {TIMER_MR2, 0},
              {TIMER_MR3, 0}, {TIMER_CCR, 0}, {TIMER_CR0, 0}, {TIMER_CR1, 0}, {TIMER_EMR, 0}, {TIMER_CTCR, 0}}) {}

bool Timer::counting() const { return (control_ & TIMER_TCR_CEN) && !(control_ & TIMER_TCR_CRST); }

uint32_t Timer::count_now() const {
    if (!counting()) return count_at_base_;
    uint64_t pclk = system_.pclk_hz(description());
    // At 25 MHz with a prescale of 24, 1000 us give 1000 * 25000000 / (1000000 * 25) = 1000 ticks.
    // The 64-bit sum keeps a prescale of 0xFFFFFFFF from wrapping to a zero divisor.
    uint64_t ticks = (clock_.now_us() - base_us_) * pclk / (uint64_t{1000000} * (uint64_t{prescale_} + 1));
    return static_cast<uint32_t>(count_at_base_ + ticks);
}

void Timer::rebase() {
    // The count depends on the old base time, so it is taken before that moves.
    count_at_base_ = count_now();
    base_us_ = clock_.now_us();
}

bool Timer::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case TIMER_TCR: value = control_; return true;
    case TIMER_TC:
        clock_.counter_read();
        value = count_now();
        return true;
    case TIMER_PR: value = prescale_; return true;
    default: return plain_.read(offset, value);
    }
}

bool Timer::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    switch (offset) {
    case TIMER_TCR:
        rebase();
        control_ = value & (TIMER_TCR_CEN | TIMER_TCR_CRST);
        if (control_ & TIMER_TCR_CRST) count_at_base_ = 0;
        return true;
    case TIMER_TC:
        rebase();
        count_at_base_ = value;
        return true;
    case TIMER_PR:
        rebase();
        prescale_ = value;
        return true;
    default: return plain_.write(offset, value, lanes);
    }
}

}  // namespace sim
