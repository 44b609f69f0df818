#ifndef KESTREVANE_CHIP_I2C_H
#define KESTREVANE_CHIP_I2C_H

// I2C0..2: bus interfaces with the master state machine.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t I2C0_BASE = 0x4001C000;
constexpr uint32_t I2C1_BASE = 0x4005C000;
constexpr uint32_t I2C2_BASE = 0x400A0000;

constexpr uint32_t I2C_CONSET = 0x00;
constexpr uint32_t I2C_STAT = 0x04;
constexpr uint32_t I2C_DAT = 0x08;
constexpr uint32_t I2C_ADR0 = 0x0C;
constexpr uint32_t I2C_SCLH = 0x10;
constexpr uint32_t I2C_SCLL = 0x14;
constexpr uint32_t I2C_CONCLR = 0x18;  // write-only
constexpr uint32_t I2C_MMCTRL = 0x1C;
constexpr uint32_t I2C_ADR1 = 0x20;
constexpr uint32_t I2C_ADR2 = 0x24;
constexpr uint32_t I2C_ADR3 = 0x28;
constexpr uint32_t I2C_DATA_BUFFER = 0x2C;
constexpr uint32_t I2C_MASK0 = 0x30;  // MASKn at MASK0 + 4n, n = 0..3

// I2CONSET: writing 1 sets, 0 has no effect.
constexpr uint32_t I2CONSET_AA = 1u << 2;
constexpr uint32_t I2CONSET_SI = 1u << 3;
constexpr uint32_t I2CONSET_STO = 1u << 4;
constexpr uint32_t I2CONSET_STA = 1u << 5;
constexpr uint32_t I2CONSET_I2EN = 1u << 6;

// I2CONCLR: writing 1 clears; there is no STO clear bit.
constexpr uint32_t I2CONCLR_AAC = 1u << 2;
constexpr uint32_t I2CONCLR_SIC = 1u << 3;
constexpr uint32_t I2CONCLR_STAC = 1u << 5;
constexpr uint32_t I2CONCLR_I2ENC = 1u << 6;

// I2STAT: status in 7:3, bits 2:0 read 0.
constexpr uint32_t I2STAT_MASK = 0xF8;
constexpr uint32_t I2STAT_START = 0x08;
constexpr uint32_t I2STAT_REPEATED_START = 0x10;
constexpr uint32_t I2STAT_SLAW_ACK = 0x18;
constexpr uint32_t I2STAT_SLAW_NACK = 0x20;
constexpr uint32_t I2STAT_DATA_TX_ACK = 0x28;
constexpr uint32_t I2STAT_DATA_TX_NACK = 0x30;
constexpr uint32_t I2STAT_ARBITRATION_LOST = 0x38;
constexpr uint32_t I2STAT_SLAR_ACK = 0x40;
constexpr uint32_t I2STAT_SLAR_NACK = 0x48;
constexpr uint32_t I2STAT_DATA_RX_ACK = 0x50;
constexpr uint32_t I2STAT_DATA_RX_NACK = 0x58;
constexpr uint32_t I2STAT_IDLE = 0xF8;
// UNVERIFIED: not defined in the vendor driver.
constexpr uint32_t I2STAT_BUS_ERROR = 0x00;
constexpr uint32_t I2STAT_RESET = I2STAT_IDLE;

// Bit rate = PCLK / (SCLH + SCLL)
constexpr uint32_t I2C_SCLH_RESET = 0x04;
constexpr uint32_t I2C_SCLL_RESET = 0x04;
constexpr uint32_t I2C_SCL_MASK = 0xFFFF;

}  // namespace lpc1768

#endif
