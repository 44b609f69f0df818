/*
 * Runs the UARTs by polling, with the block's base address serving as the handle, so no state is
 * kept outside the chip. Set-up finds the one UART both pins belong to, powers it, clears its
 * FIFOs, sets frame and rate, and connects the pins last. Sending and receiving then wait on flags
 * in LSR without a time limit.
 */
#include "hal/serial_api.h"

#include <cstdint>

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "hal/platform_exit.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/baud_divisor.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

constexpr int kInitialBaud = 9600;

uint32_t base_of(serial_t serial) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(serial)); }
serial_t handle_of(uint32_t base) { return reinterpret_cast<serial_t>(static_cast<uintptr_t>(base)); }

uint32_t line_status(serial_t serial) { return reg_read32(base_of(serial) + UART_LSR); }

// The UART is set up again only between characters: resetting its FIFOs would cut what is
// still on its way out (the answer before a fatal message), and the manual forbids changing
// the fractional divider while transmitting.
void wait_between_characters(uint32_t base) { wait_until_set32(base + UART_LSR, LSR_TEMT); }

// Select codes 0 to 3 pick odd, even, forced 1 and forced 0; ParityNone and unlisted values leave
// parity off.
uint32_t parity_bits(SerialParity parity) {
    switch (parity) {
        case ParityOdd: return LCR_PARITY_ENABLE | (0u << LCR_PARITY_SELECT_SHIFT);
        case ParityEven: return LCR_PARITY_ENABLE | (1u << LCR_PARITY_SELECT_SHIFT);
        case ParityForced1: return LCR_PARITY_ENABLE | (2u << LCR_PARITY_SELECT_SHIFT);
        case ParityForced0: return LCR_PARITY_ENABLE | (3u << LCR_PARITY_SELECT_SHIFT);
        case ParityNone: break;
    }
    return 0;
}

}  // namespace

extern "C" {

serial_t serial_init(PinName tx, PinName rx) {
    // One pin may be NC, for a UART used in one direction; pins on different UARTs are fatal in
    // pinmap_merge.
    const uint32_t base = pinmap_merge(pinmap_peripheral(tx, PinMap_UART_TX), pinmap_peripheral(rx, PinMap_UART_RX));
    if (base == PERIPHERAL_NC) {
        platform_fatal("Serial pinout mapping failed");
    }
    serial_t serial = handle_of(base);
    peripheral_power_on_at(base);
    wait_between_characters(base);
    reg_write32(base + UART_FCR, FCR_FIFO_ENABLE | FCR_RX_FIFO_RESET | FCR_TX_FIFO_RESET);
    serial_format(serial, 8, ParityNone, 1);  // also leaves DLAB clear, so IER is reachable
    reg_write32(base + UART_IER, 0);
    serial_baud(serial, kInitialBaud);
    pinmap_pinout(tx, PinMap_UART_TX);
    pinmap_pinout(rx, PinMap_UART_RX);
    return serial;
}

// A rate of 0 or less has no divisor: the UART keeps its rate.
void serial_baud(serial_t serial, int baudrate) {
    if (baudrate <= 0) {
        return;
    }
    const uint32_t base = base_of(serial);
    const BaudDivisor divisor = baud_divisor_for(pclk_full_hz(), static_cast<uint32_t>(baudrate));
    wait_between_characters(base);
    // DLL and DLM share their addresses with the data and interrupt-enable registers and appear
    // there only while DLAB is set, so it must be cleared again before any transfer. A divisor of
    // 625 (0x271) goes in as 0x71 and 0x02.
    reg_set_bits32(base + UART_LCR, LCR_DLAB);
    reg_write32(base + UART_DLL, divisor.divisor & 0xFF);
    reg_write32(base + UART_DLM, divisor.divisor >> 8);
    reg_clear_bits32(base + UART_LCR, LCR_DLAB);
    reg_write32(base + UART_FDR, (divisor.mulval << FDR_MULVAL_SHIFT) | (divisor.divaddval << FDR_DIVADDVAL_SHIFT));
}

void serial_format(serial_t serial, int data_bits, SerialParity parity, int stop_bits) {
    // Lengths of 5 to 8 bits are coded 0 to 3, so 8 data bits give 3.
    const uint32_t word_length = static_cast<uint32_t>(data_bits - 5) & LCR_WLS_MASK;
    const uint32_t stop = stop_bits == 2 ? LCR_STOP_2BIT : 0;
    reg_write32(base_of(serial) + UART_LCR, (word_length << LCR_WLS_SHIFT) | stop | parity_bits(parity));
}

int serial_getc(serial_t serial) {
    while (!(line_status(serial) & LSR_RDR)) {
    }
    return static_cast<int>(reg_read32(base_of(serial) + UART_RBR) & 0xFF);
}

// THRE means the transmitter can take a character, not that the last one has left the pin;
// wait_between_characters tests TEMT for that.
void serial_putc(serial_t serial, int c) {
    while (!(line_status(serial) & LSR_THRE)) {
    }
    reg_write32(base_of(serial) + UART_THR, static_cast<uint32_t>(c) & 0xFF);
}

int serial_readable(serial_t serial) { return (line_status(serial) & LSR_RDR) ? 1 : 0; }

// Returns the masked flag itself, so callers can count on nonzero but not on 1.
int serial_writable(serial_t serial) { return static_cast<int>(line_status(serial) & LSR_THRE); }

}  // extern "C"
