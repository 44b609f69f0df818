/*
 * Byte offsets that add to either SSP base, plus the bit layout of the control and status
 * registers. The _MASK constants already sit in register position, while values such as
 * SSP_CR0_FRF_SPI and SSP_SCR_MAX are unshifted and go through the matching _SHIFT.
 */
#ifndef KESTREVANE_CHIP_SSP_H
#define KESTREVANE_CHIP_SSP_H

// SSP0 and SSP1: synchronous serial ports, used as SPI masters.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t SSP0_BASE = 0x40088000;
constexpr uint32_t SSP1_BASE = 0x40030000;

constexpr uint32_t SSP_CR0 = 0x00;
constexpr uint32_t SSP_CR1 = 0x04;
// One address for both FIFOs: a write queues a transmit frame, a read takes the oldest received
// one.
constexpr uint32_t SSP_DR = 0x08;
constexpr uint32_t SSP_SR = 0x0C;
constexpr uint32_t SSP_CPSR = 0x10;
constexpr uint32_t SSP_IMSC = 0x14;
constexpr uint32_t SSP_RIS = 0x18;
constexpr uint32_t SSP_MIS = 0x1C;
constexpr uint32_t SSP_ICR = 0x20;
constexpr uint32_t SSP_DMACR = 0x24;

constexpr uint32_t SSP_FIFO_DEPTH = 8;

// CR0: bit rate = PCLK / (CPSDVSR * (SCR + 1))
constexpr uint32_t SSP_CR0_DSS_SHIFT = 0;  // data bits - 1, 3..15
constexpr uint32_t SSP_CR0_DSS_MASK = 0xF;
constexpr uint32_t SSP_CR0_FRF_SHIFT = 4;
constexpr uint32_t SSP_CR0_FRF_MASK = 0x3u << SSP_CR0_FRF_SHIFT;
constexpr uint32_t SSP_CR0_FRF_SPI = 0;
constexpr uint32_t SSP_CR0_CPOL = 1u << 6;
constexpr uint32_t SSP_CR0_CPHA = 1u << 7;
constexpr uint32_t SSP_CR0_SCR_SHIFT = 8;
constexpr uint32_t SSP_CR0_SCR_MASK = 0xFFu << SSP_CR0_SCR_SHIFT;
constexpr uint32_t SSP_SCR_MAX = 255;
constexpr uint32_t SSP_DATA_BITS_MIN = 4;
constexpr uint32_t SSP_DATA_BITS_MAX = 16;

// CR1
constexpr uint32_t SSP_CR1_LBM = 1u << 0;
constexpr uint32_t SSP_CR1_SSE = 1u << 1;
constexpr uint32_t SSP_CR1_MS = 1u << 2;  // 1 = slave; change only while SSE = 0
constexpr uint32_t SSP_CR1_SOD = 1u << 3;

// SR
constexpr uint32_t SSP_SR_TFE = 1u << 0;
constexpr uint32_t SSP_SR_TNF = 1u << 1;
constexpr uint32_t SSP_SR_RNE = 1u << 2;
constexpr uint32_t SSP_SR_RFF = 1u << 3;
// Stays set until the last frame has been shifted out, so SSP_SR_TFE alone doesn't mean the bus is
// idle.
constexpr uint32_t SSP_SR_BSY = 1u << 4;
// TFE and TNF: an empty transmit FIFO with room.
constexpr uint32_t SSP_SR_RESET = 0x03;

// CPSR: even prescaler 2..254; bit 0 reads 0.
constexpr uint32_t SSP_CPSR_CPSDVSR_MASK = 0xFF;
// The divider runs from 2 * 1 to 254 * 256 = 65024: a 25 MHz PCLK gives 12.5 MHz down to about 384
// Hz.
constexpr uint32_t SSP_CPSDVSR_MIN = 2;
constexpr uint32_t SSP_CPSDVSR_MAX = 254;

constexpr uint32_t SSP_RIS_RESET = 0x08;

}  // namespace lpc1768

#endif
