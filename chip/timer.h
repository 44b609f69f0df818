/*
 * Byte offsets shared by the four timers, each added to one of the TIMERn_BASE addresses, and the
 * two control bits that run or reset the count.
 */
#ifndef KESTREVANE_CHIP_TIMER_H
#define KESTREVANE_CHIP_TIMER_H

// TIMER0..3: 32-bit counters with prescaler.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t TIMER0_BASE = 0x40004000;
constexpr uint32_t TIMER1_BASE = 0x40008000;
constexpr uint32_t TIMER2_BASE = 0x40090000;
constexpr uint32_t TIMER3_BASE = 0x40094000;

constexpr uint32_t TIMER_IR = 0x00;
constexpr uint32_t TIMER_TCR = 0x04;
constexpr uint32_t TIMER_TC = 0x08;
// PR = 24 at a 25 MHz PCLK makes TC count microseconds, wrapping to 0 after 2^32 of them, about
// 71.6 minutes.
constexpr uint32_t TIMER_PR = 0x0C;  // TC advances every PR + 1 PCLK cycles
constexpr uint32_t TIMER_PC = 0x10;
constexpr uint32_t TIMER_MCR = 0x14;
constexpr uint32_t TIMER_MR0 = 0x18;
constexpr uint32_t TIMER_MR1 = 0x1C;
constexpr uint32_t TIMER_MR2 = 0x20;
constexpr uint32_t TIMER_MR3 = 0x24;
constexpr uint32_t TIMER_CCR = 0x28;
constexpr uint32_t TIMER_CR0 = 0x2C;
constexpr uint32_t TIMER_CR1 = 0x30;
constexpr uint32_t TIMER_EMR = 0x3C;
constexpr uint32_t TIMER_CTCR = 0x70;

constexpr uint32_t TIMER_TCR_CEN = 1u << 0;
// Holds TC and PC at zero for as long as it is set; counting needs it cleared again.
constexpr uint32_t TIMER_TCR_CRST = 1u << 1;

}  // namespace lpc1768

#endif
