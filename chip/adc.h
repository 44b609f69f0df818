#ifndef KESTREVANE_CHIP_ADC_H
#define KESTREVANE_CHIP_ADC_H

// 12-bit ADC, 8 channels.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t ADC_BASE = 0x40034000;

constexpr uint32_t AD0CR = 0x00;
constexpr uint32_t AD0GDR = 0x04;
constexpr uint32_t AD0INTEN = 0x0C;
constexpr uint32_t AD0DR0 = 0x10;  // AD0DRn at AD0DR0 + 4n, n = 0..7
constexpr uint32_t AD0DR_STRIDE = 4;
constexpr uint32_t AD0STAT = 0x30;
constexpr uint32_t ADTRM = 0x34;

constexpr uint32_t ADC_CHANNEL_COUNT = 8;

// AD0CR
constexpr uint32_t AD0CR_SEL_MASK = 0xFF;  // one bit per channel
constexpr uint32_t AD0CR_CLKDIV_SHIFT = 8;  // ADC clock = PCLK / (CLKDIV + 1)
constexpr uint32_t AD0CR_CLKDIV_MASK = 0xFFu << AD0CR_CLKDIV_SHIFT;
constexpr uint32_t AD0CR_BURST = 1u << 16;
constexpr uint32_t AD0CR_PDN = 1u << 21;  // 1 = operational
constexpr uint32_t AD0CR_START_SHIFT = 24;
constexpr uint32_t AD0CR_START_MASK = 0x7u << AD0CR_START_SHIFT;
constexpr uint32_t AD0CR_START_NOW = 1u << AD0CR_START_SHIFT;
constexpr uint32_t AD0CR_EDGE = 1u << 27;

// AD0GDR and AD0DRn
constexpr uint32_t ADDR_RESULT_SHIFT = 4;
constexpr uint32_t ADDR_RESULT_MASK = 0xFFFu << ADDR_RESULT_SHIFT;
constexpr uint32_t ADDR_RESULT_MAX = 0xFFF;
constexpr uint32_t AD0GDR_CHN_SHIFT = 24;
constexpr uint32_t AD0GDR_CHN_MASK = 0x7u << AD0GDR_CHN_SHIFT;
constexpr uint32_t ADDR_OVERRUN = 1u << 30;
constexpr uint32_t ADDR_DONE = 1u << 31;

constexpr uint32_t AD0INTEN_RESET = 0x100;
constexpr uint32_t AD0INTEN_ADGINTEN = 1u << 8;

// AD0STAT
constexpr uint32_t AD0STAT_DONE_MASK = 0xFF;
constexpr uint32_t AD0STAT_OVERRUN_SHIFT = 8;
constexpr uint32_t AD0STAT_ADINT = 1u << 16;

// The converter's clock limit, PCLK / (CLKDIV + 1) <= 13 MHz (the manual's CLKDIV text, the
// vendor driver). UNVERIFIED: the register file says 12.4 MHz, text that looks inherited from
// an older part; the firmware's 12 MHz is below both.
constexpr uint32_t ADC_CLOCK_MAX_HZ = 13000000;

}  // namespace lpc1768

#endif
