#ifndef KESTREVANE_CHIP_DAC_H
#define KESTREVANE_CHIP_DAC_H

// 10-bit DAC, output AOUT on P0.26.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t DAC_BASE = 0x4008C000;

constexpr uint32_t DACR = 0x00;
constexpr uint32_t DACCTRL = 0x04;
constexpr uint32_t DACCNTVAL = 0x08;

constexpr uint32_t DACR_VALUE_SHIFT = 6;
constexpr uint32_t DACR_VALUE_MASK = 0x3FFu << DACR_VALUE_SHIFT;
constexpr uint32_t DACR_VALUE_MAX = 0x3FF;
constexpr uint32_t DACR_BIAS = 1u << 16;

constexpr uint32_t DACCTRL_INT_DMA_REQ = 1u << 0;
constexpr uint32_t DACCTRL_DBLBUF_ENA = 1u << 1;
constexpr uint32_t DACCTRL_CNT_ENA = 1u << 2;
constexpr uint32_t DACCTRL_DMA_ENA = 1u << 3;

// UNVERIFIED: the DAC has no PCONP bit; selecting AOUT on P0.26 enables it.
constexpr bool DAC_ENABLED_BY_PIN_FUNCTION = true;

}  // namespace lpc1768

#endif
