#ifndef KESTREVANE_CHIP_GPIO_H
#define KESTREVANE_CHIP_GPIO_H

// Fast GPIO ports 0..4: one register block per port; 8, 16 or 32-bit access.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t GPIO_BASE = 0x2009C000;
// The space up to the next block (0x2009FFFF) the chip gives GPIO; the ports use the first 0xA0 bytes.
constexpr uint32_t GPIO_SIZE = 0x4000;
constexpr uint32_t GPIO_PORT_STRIDE = 0x20;
constexpr uint32_t GPIO_PORT_COUNT = 5;
constexpr uint32_t GPIO0_BASE = GPIO_BASE + 0 * GPIO_PORT_STRIDE;
constexpr uint32_t GPIO1_BASE = GPIO_BASE + 1 * GPIO_PORT_STRIDE;
constexpr uint32_t GPIO2_BASE = GPIO_BASE + 2 * GPIO_PORT_STRIDE;
constexpr uint32_t GPIO3_BASE = GPIO_BASE + 3 * GPIO_PORT_STRIDE;
constexpr uint32_t GPIO4_BASE = GPIO_BASE + 4 * GPIO_PORT_STRIDE;

constexpr uint32_t GPIO_FIODIR = 0x00;   // 1 = output
constexpr uint32_t GPIO_FIOMASK = 0x10;  // 1 = the pin ignores FIOPIN/FIOSET/FIOCLR writes
constexpr uint32_t GPIO_FIOPIN = 0x14;
constexpr uint32_t GPIO_FIOSET = 0x18;
constexpr uint32_t GPIO_FIOCLR = 0x1C;   // write-only
// UNVERIFIED: the value a masked bit reads back from FIOPIN.
constexpr uint32_t GPIO_FIOPIN_MASKED_BIT_VALUE = 0;

}  // namespace lpc1768

#endif
