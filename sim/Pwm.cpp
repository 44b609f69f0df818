#include "sim/Pwm.h"

namespace sim {

using namespace lpc1768;

Pwm::Pwm(const Clock& clock, const SystemControl& system)
    : clock_(clock),
      system_(system),
      plain_({{PWM_IR, 0}, {PWM_TCR, 0}, {PWM_TC, 0}, {PWM_PR, 0}, {PWM_PC, 0}, {PWM_MCR, 0},
              {PWM_CCR, 0}, {PWM_CR0, 0}, {PWM_CR1, 0}, {PWM_CR2, 0}, {PWM_CR3, 0},
              {PWM_PCR, 0}, {PWM_LER, 0}, {PWM_CTCR, 0}}) {}

int Pwm::match_index(uint32_t offset) const {
    for (unsigned n = 0; n < kMatchCount; ++n) {
        if (pwm_mr_offset(n) == offset) return static_cast<int>(n);
    }
    return -1;
}

bool Pwm::read(uint32_t offset, uint32_t& value) {
    int n = match_index(offset);
    if (n >= 0) {
        value = written_[n];
        return true;
    }
    return plain_.read(offset, value);
}

bool Pwm::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    int n = match_index(offset);
    if (n >= 0) {
        written_[n] = value;
        return true;
    }
    switch (offset) {
    case PWM_LER:
        // The latch happens at the counter's next restart; the model has no counter
        // running between accesses, so it happens now and the bits read back clear.
        for (unsigned m = 0; m < kMatchCount; ++m) {
            if (value & ler_bit(m)) active_[m] = written_[m];
        }
        return true;
    case PWM_TCR: {
        bool was_running = (plain_.get(PWM_TCR) & PWM_TCR_COUNTER_ENABLE) &&
                           !(plain_.get(PWM_TCR) & PWM_TCR_COUNTER_RESET);
        plain_.write(offset, value, lanes);
        bool running = (value & PWM_TCR_COUNTER_ENABLE) && !(value & PWM_TCR_COUNTER_RESET);
        if (running && !was_running) started_us_ = clock_.now_us();
        return true;
    }
    default: return plain_.write(offset, value, lanes);
    }
}

uint32_t Pwm::pclk_hz() const { return system_.pclk_hz(block(BlockId::PWM1)); }

bool Pwm::counting() const {
    uint32_t tcr = plain_.get(PWM_TCR);
    return (tcr & PWM_TCR_COUNTER_ENABLE) && (tcr & PWM_TCR_PWM_ENABLE) && !(tcr & PWM_TCR_COUNTER_RESET);
}

bool Pwm::channel_enabled(unsigned channel) const { return plain_.get(PWM_PCR) & pcr_pwmena_bit(channel); }

double Pwm::tick_hz() const { return pclk_hz() / (static_cast<double>(plain_.get(PWM_PR)) + 1); }

bool Pwm::output(unsigned channel) const {
    if (!counting() || !channel_enabled(channel) || active_[0] == 0) return false;
    uint64_t ticks_per_second = pclk_hz() / (uint64_t{plain_.get(PWM_PR)} + 1);
    uint64_t ticks = (clock_.now_us() - started_us_) * ticks_per_second / 1000000;
    return ticks % active_[0] < active_[channel];
}

}  // namespace sim
