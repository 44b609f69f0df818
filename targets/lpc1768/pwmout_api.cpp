/*
 * Drives the channels of one PWM block from a single counter. MR0 holds the period that all
 * channels share, and each channel's own match register holds its pulse, both in ticks of the
 * quarter-rate clock. Nothing is cached in memory: period and pulse are read back from the
 * registers. A number that is no channel is ignored, or reads as 0.
 */
#include "hal/pwmout_api.h"

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/float_convert.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

constexpr const Block& kPwm = block(BlockId::PWM1);
constexpr int kInitialPeriodUs = 20000;

constexpr uint32_t pwm(uint32_t offset) { return PWM1_BASE + offset; }

bool is_channel(uint8_t channel) { return channel >= 1 && channel <= PWM_CHANNEL_COUNT; }

// Truncated like the 32-bit match registers that receive it.
uint32_t ticks_of_us(int us) {
    // The product needs 64 bits: 20000 us at 24 MHz is 480,000,000,000 before the division and
    // 480000 ticks after it.
    return static_cast<uint32_t>(static_cast<int64_t>(us) * pclk_quarter_hz() / 1000000);
}

uint32_t period_ticks() { return reg_read32(pwm(PWM_MR0)); }
uint32_t match(uint8_t channel) { return reg_read32(pwm(pwm_mr_offset(channel))); }

// A new match value reaches the output at the next period start, once latched.
void set_match(uint32_t n, uint32_t ticks) {
    reg_write32(pwm(pwm_mr_offset(n)), ticks);
    reg_set_bits32(pwm(PWM_LER), ler_bit(n));
}

// A pulse as long as the period would drop for one tick at the period's end: go one past it.
void set_pulse_ticks(uint8_t channel, uint32_t ticks) {
    set_match(channel, ticks == period_ticks() ? ticks + 1 : ticks);
}

int us_of_seconds(float seconds) { return truncate_to_int32(seconds * 1000000.0f); }
// Multiplied as unsigned, so a large value wraps instead of being a signed overflow.
int us_of_ms(int ms) { return static_cast<int>(static_cast<uint32_t>(ms) * 1000u); }

}  // namespace

extern "C" {

uint8_t pwmout_init(PinName pin) {
    if (pin == NC) {
        return kNoChannel;
    }
    const uint32_t match_register = pinmap_peripheral(pin, PinMap_PWM);
    uint8_t channel = 1;
    // The pin map names a channel by its match register's address; the search turns that back into
    // a number and ends only on a channel's address.
    while (pwm(pwm_mr_offset(channel)) != match_register) {
        ++channel;
    }
    peripheral_power_on(kPwm);
    reg_write32(pwm(PWM_PR), 0);
    reg_write32(pwm(PWM_MCR), mcr_reset_bit(0));
    reg_set_bits32(pwm(PWM_PCR), pcr_pwmena_bit(channel));
    // Period before pulse: set_pulse_ticks compares the pulse with MR0, and against an MR0 of 0 a
    // zero pulse would be stored as 1.
    pwmout_period_us(channel, kInitialPeriodUs);
    pwmout_pulsewidth_us(channel, 0);
    pinmap_pinout(pin, PinMap_PWM);
    return channel;
}

void pwmout_period_us(uint8_t channel, int us) {
    if (!is_channel(channel)) {
        return;
    }
    const uint32_t ticks = ticks_of_us(us);
    // Read before set_match overwrites MR0, as the rescaling below divides by it.
    const uint32_t old_period = period_ticks();
    reg_write32(pwm(PWM_TCR), PWM_TCR_COUNTER_RESET);
    set_match(0, ticks);
    // Only the calling channel keeps its duty cycle; the others keep their ticks.
    if (old_period != 0) {
        // A pulse of 120000 in 480000 ticks becomes 60000 when the period shrinks to 240000; the
        // product on the way is past 32 bits.
        set_match(channel, static_cast<uint32_t>(static_cast<uint64_t>(match(channel)) * ticks / old_period));
    }
    reg_write32(pwm(PWM_TCR), PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
}

void pwmout_period(uint8_t channel, float seconds) { pwmout_period_us(channel, us_of_seconds(seconds)); }
void pwmout_period_ms(uint8_t channel, int ms) { pwmout_period_us(channel, us_of_ms(ms)); }

void pwmout_pulsewidth_us(uint8_t channel, int us) {
    if (is_channel(channel)) {
        set_pulse_ticks(channel, ticks_of_us(us));
    }
}

void pwmout_pulsewidth(uint8_t channel, float seconds) { pwmout_pulsewidth_us(channel, us_of_seconds(seconds)); }
void pwmout_pulsewidth_ms(uint8_t channel, int ms) { pwmout_pulsewidth_us(channel, us_of_ms(ms)); }

void pwmout_write(uint8_t channel, float value) {
    if (is_channel(channel)) {
        set_pulse_ticks(channel, truncate_to_uint32(static_cast<float>(period_ticks()) * clamp_unit(value)));
    }
}

float pwmout_read(uint8_t channel) {
    if (!is_channel(channel)) {
        return 0.0f;
    }
    const uint32_t period = period_ticks();
    const uint32_t pulse = match(channel);
    if (period == 0) {
        return pulse == 0 ? 0.0f : 1.0f;
    }
    const float duty = static_cast<float>(pulse) / static_cast<float>(period);
    // A full pulse is stored as the period plus one, so the ratio can come out just above 1.
    return duty > 1.0f ? 1.0f : duty;
}

}  // extern "C"
