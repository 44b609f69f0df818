#ifndef KESTREVANE_CHIP_PWM_H
#define KESTREVANE_CHIP_PWM_H

// PWM1: one counter, MR0 sets the shared period, MR1..MR6 the six single-edge outputs.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t PWM1_BASE = 0x40018000;

constexpr uint32_t PWM_IR = 0x00;
constexpr uint32_t PWM_TCR = 0x04;
constexpr uint32_t PWM_TC = 0x08;
constexpr uint32_t PWM_PR = 0x0C;
constexpr uint32_t PWM_PC = 0x10;
constexpr uint32_t PWM_MCR = 0x14;
constexpr uint32_t PWM_MR0 = 0x18;
constexpr uint32_t PWM_MR1 = 0x1C;
constexpr uint32_t PWM_MR2 = 0x20;
constexpr uint32_t PWM_MR3 = 0x24;
constexpr uint32_t PWM_CCR = 0x28;
constexpr uint32_t PWM_CR0 = 0x2C;
constexpr uint32_t PWM_CR1 = 0x30;
constexpr uint32_t PWM_CR2 = 0x34;
constexpr uint32_t PWM_CR3 = 0x38;
constexpr uint32_t PWM_MR4 = 0x40;  // not contiguous with MR3
constexpr uint32_t PWM_MR5 = 0x44;
constexpr uint32_t PWM_MR6 = 0x48;
constexpr uint32_t PWM_PCR = 0x4C;
constexpr uint32_t PWM_LER = 0x50;
constexpr uint32_t PWM_CTCR = 0x70;

constexpr uint32_t PWM_CHANNEL_COUNT = 6;

// Offset of match register MRn, n = 0..6.
constexpr uint32_t pwm_mr_offset(uint32_t n) { return n <= 3 ? PWM_MR0 + 4 * n : PWM_MR4 + 4 * (n - 4); }

// TCR
constexpr uint32_t PWM_TCR_COUNTER_ENABLE = 1u << 0;
constexpr uint32_t PWM_TCR_COUNTER_RESET = 1u << 1;
constexpr uint32_t PWM_TCR_PWM_ENABLE = 1u << 3;

// MCR: match n interrupts at bit 3n, resets at 3n+1, stops at 3n+2.
constexpr uint32_t mcr_interrupt_bit(uint32_t n) { return 1u << (3 * n); }
constexpr uint32_t mcr_reset_bit(uint32_t n) { return 1u << (3 * n + 1); }
constexpr uint32_t mcr_stop_bit(uint32_t n) { return 1u << (3 * n + 2); }
constexpr uint32_t PWM_MCR_MR0R = 1u << 1;

// PCR
constexpr uint32_t PCR_PWMSEL_SHIFT = 0;  // PWMSELn at bit n, n = 2..6: 1 = double edge
constexpr uint32_t PCR_PWMENA_SHIFT = 8;  // PWMENAn at bit 8 + n, n = 1..6
constexpr uint32_t pcr_pwmena_bit(uint32_t n) { return 1u << (PCR_PWMENA_SHIFT + n); }
constexpr uint32_t pcr_pwmsel_bit(uint32_t n) { return 1u << (PCR_PWMSEL_SHIFT + n); }

// LER: bit n latches MRn at the next period reset.
constexpr uint32_t ler_bit(uint32_t n) { return 1u << n; }

}  // namespace lpc1768

#endif
