#ifndef KESTREVANE_CHIP_UART_H
#define KESTREVANE_CHIP_UART_H

// UART0..3 (UART1 adds the modem registers).

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t UART0_BASE = 0x4000C000;
constexpr uint32_t UART1_BASE = 0x40010000;
constexpr uint32_t UART2_BASE = 0x40098000;
constexpr uint32_t UART3_BASE = 0x4009C000;

constexpr uint32_t UART_RBR = 0x00;  // read, DLAB = 0
constexpr uint32_t UART_THR = 0x00;  // write, DLAB = 0
constexpr uint32_t UART_DLL = 0x00;  // DLAB = 1
constexpr uint32_t UART_DLM = 0x04;  // DLAB = 1
constexpr uint32_t UART_IER = 0x04;  // DLAB = 0
constexpr uint32_t UART_IIR = 0x08;  // read
constexpr uint32_t UART_FCR = 0x08;  // write
constexpr uint32_t UART_LCR = 0x0C;
constexpr uint32_t UART_MCR = 0x10;  // UART1 only
constexpr uint32_t UART_LSR = 0x14;
constexpr uint32_t UART_MSR = 0x18;  // UART1 only
constexpr uint32_t UART_SCR = 0x1C;
constexpr uint32_t UART_ACR = 0x20;
constexpr uint32_t UART_ICR = 0x24;  // UART0/2/3
constexpr uint32_t UART_FDR = 0x28;
constexpr uint32_t UART_TER = 0x30;
constexpr uint32_t UART_RS485CTRL = 0x4C;
constexpr uint32_t UART_ADRMATCH = 0x50;
constexpr uint32_t UART_RS485DLY = 0x54;
constexpr uint32_t UART_FIFOLVL = 0x58;

constexpr uint32_t UART_FIFO_DEPTH = 16;

// Reset values
constexpr uint32_t UART_DLL_RESET = 0x01;
constexpr uint32_t UART_IIR_RESET = 0x01;
constexpr uint32_t UART_LSR_RESET = 0x60;
constexpr uint32_t UART_FDR_RESET = 0x10;
constexpr uint32_t UART_TER_RESET = 0x80;

// IER
constexpr uint32_t IER_RBR = 1u << 0;
constexpr uint32_t IER_THRE = 1u << 1;
constexpr uint32_t IER_RLS = 1u << 2;
constexpr uint32_t IER_ABEO = 1u << 8;
constexpr uint32_t IER_ABTO = 1u << 9;

// IIR
constexpr uint32_t IIR_INTSTATUS = 1u << 0;  // 0 = an interrupt is pending
constexpr uint32_t IIR_INTID_SHIFT = 1;
constexpr uint32_t IIR_INTID_MASK = 0x7u << IIR_INTID_SHIFT;
constexpr uint32_t IIR_FIFO_ENABLED = 0x3u << 6;

// FCR
constexpr uint32_t FCR_FIFO_ENABLE = 1u << 0;
constexpr uint32_t FCR_RX_FIFO_RESET = 1u << 1;
constexpr uint32_t FCR_TX_FIFO_RESET = 1u << 2;
constexpr uint32_t FCR_DMA_MODE = 1u << 3;
constexpr uint32_t FCR_RX_TRIGGER_SHIFT = 6;

// LCR
constexpr uint32_t LCR_WLS_SHIFT = 0;  // data bits - 5
constexpr uint32_t LCR_WLS_MASK = 0x3;
constexpr uint32_t LCR_WLS_8BIT = 0x3;
// The data bits of a character as LCR frames it (5 to 8).
constexpr unsigned lcr_data_bits(uint32_t lcr) { return 5 + ((lcr >> LCR_WLS_SHIFT) & LCR_WLS_MASK); }
constexpr uint32_t LCR_STOP_2BIT = 1u << 2;
constexpr uint32_t LCR_PARITY_ENABLE = 1u << 3;
constexpr uint32_t LCR_PARITY_SELECT_SHIFT = 4;  // 0 odd, 1 even, 2 forced 1, 3 forced 0
constexpr uint32_t LCR_PARITY_SELECT_MASK = 0x3u << LCR_PARITY_SELECT_SHIFT;
constexpr uint32_t LCR_BREAK = 1u << 6;
constexpr uint32_t LCR_DLAB = 1u << 7;

// LSR
constexpr uint32_t LSR_RDR = 1u << 0;
constexpr uint32_t LSR_OE = 1u << 1;
constexpr uint32_t LSR_PE = 1u << 2;
constexpr uint32_t LSR_FE = 1u << 3;
constexpr uint32_t LSR_BI = 1u << 4;
constexpr uint32_t LSR_THRE = 1u << 5;
constexpr uint32_t LSR_TEMT = 1u << 6;
constexpr uint32_t LSR_RXFE = 1u << 7;

// FDR: baud = PCLK / (16 * (256 * DLM + DLL) * (1 + DIVADDVAL / MULVAL)),
// 1 <= MULVAL <= 15, 0 <= DIVADDVAL <= 14, DIVADDVAL < MULVAL.
constexpr uint32_t FDR_DIVADDVAL_SHIFT = 0;
constexpr uint32_t FDR_DIVADDVAL_MASK = 0xFu << FDR_DIVADDVAL_SHIFT;
constexpr uint32_t FDR_MULVAL_SHIFT = 4;
constexpr uint32_t FDR_MULVAL_MASK = 0xFu << FDR_MULVAL_SHIFT;
constexpr uint32_t FDR_MULVAL_MIN = 1;
constexpr uint32_t FDR_MULVAL_MAX = 15;
constexpr uint32_t FDR_DIVADDVAL_MAX = 14;
// UNVERIFIED: with DIVADDVAL > 0 the divisor (DLM = 0, DLL) must be at least 3; recalled from
// the manual's remark, its text not found.
constexpr uint32_t FDR_FRACTIONAL_DIVISOR_MIN = 3;

// TER
constexpr uint32_t TER_TXEN = 1u << 7;

}  // namespace lpc1768

#endif
