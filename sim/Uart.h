#ifndef KESTREVANE_SIM_UART_H
#define KESTREVANE_SIM_UART_H

// One UART with its far end: a receive FIFO fed from outside, and a record of what it sent,
// each byte with the baud rate it left at. A byte only crosses a pin carrying the UART's
// function, as on the chip. The transmitter takes a character time per byte (start, data,
// parity and stop bits at its baud rate): THRE and TEMT follow it, and the firmware polling
// LSR waits, so virtual time moves on to the transmitter's next change.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "chip/lpc1768.h"
#include "sim/Board.h"
#include "sim/Clock.h"
#include "sim/PinConnect.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

// What can go wrong on the wire between the far end and the receive pin.
enum class LineFault {
    framing,  // the next byte arrives with a bad stop bit: kept, flagged FE
    parity,   // the next byte arrives with the wrong parity bit: flagged PE if parity is checked
    lost,     // the next byte never arrives (its start bit drowned)
    overrun,  // the next bytes arrive faster than the FIFO drains, until one finds it full
    brk,      // at once: the line held low for a whole character; a zero byte flagged BI and FE
    noise,    // at once: a byte that nobody sent
};

class Uart : public Peripheral {
public:
    // Oldest bytes go first once the record of sent bytes holds this many.
    static constexpr std::size_t kSentRecordLimit = 1 << 20;
    // LSR reads of an empty receiver in a row, with no other access to the UART, after
    // which the firmware is taken to be waiting for input.
    static constexpr unsigned kIdlePollReads = 3;

    Uart(unsigned index, Clock& clock, const SystemControl& system, const PinConnect& pins);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    // Called for each byte that leaves the transmit pin.
    void on_transmit(std::function<void(uint8_t)> sink) { on_transmit_ = std::move(sink); }

    unsigned index() const { return index_; }
    uint32_t baud() const;
    // The rate the divisors really give, unrounded; 0 while they give none.
    double bit_rate_hz() const;
    // The character frame LCR sets: data bits, parity and stop bits.
    uint32_t line_control() const { return lcr_; }
    // One character on the wire at the current settings, in nanoseconds (0 while no rate is set).
    uint64_t character_ns() const;
    // Bytes that found the receive FIFO full since reset.
    uint64_t lost() const { return lost_; }
    bool receiving() const { return pins_.signal_routed(rxd_); }  // the receive pin carries RXDn
    bool receive_full() const { return received_.size() >= receive_depth(); }
    // The far end waits for room (the console's host) unless an overrun is on its way.
    bool paced_input_waits() const { return receive_full() && !overrun_armed_; }
    // An overrun fault is on its way: the next bytes come faster than the FIFO drains.
    bool overrun_armed() const { return overrun_armed_; }
    bool receive_empty() const { return received_.empty(); }
    // Nothing left to send: the FIFO and the shift register are empty (LSR.TEMT).
    bool transmitter_idle() const { return transmitter_done_ns_ <= clock_.now_us() * 1000; }
    // A byte arriving on the receive pin: lost when the pin is not routed; sets the
    // overrun flag when the FIFO is full.
    void arrive(uint8_t byte);
    // Framing, parity, lost and overrun wait for the next byte to arrive; break and noise
    // (with `noise_byte`) arrive at once.
    void inject(LineFault fault, uint8_t noise_byte);
    bool polling_idle() const { return empty_polls_ > kIdlePollReads; }
    // Bytes that have come to the receive pin since reset, lost ones included: the far end's
    // count of what it sent (for the console, what reached the chip from the host's queue).
    uint64_t arrived() const { return arrived_; }
    // Bytes that have left the transmit pin since reset: for UART0, all the console's host end
    // has been handed or is being handed.
    uint64_t transmitted() const { return transmitted_; }
    std::vector<SentByte> take_sent();

private:
    struct Received {
        uint8_t value;
        uint32_t errors;  // LSR_PE, LSR_FE, LSR_BI: shown by LSR while the byte is at the top
    };

    unsigned receive_depth() const;
    void enter(uint8_t byte, uint32_t errors);
    bool transmitting() const { return pins_.signal_routed(txd_); }
    void transmit(uint8_t byte);
    void check_divider();
    bool divisor_latch() const { return lcr_ & lpc1768::LCR_DLAB; }
    uint32_t line_status();
    uint32_t interrupt_id() const;

    // Moves virtual time to the transmitter's next change while it has bytes to send.
    void wait_for_transmitter();

    unsigned index_;
    Clock& clock_;
    const SystemControl& system_;
    const PinConnect& pins_;
    SignalId rxd_, txd_;
    Storage plain_;  // registers with no effect in the model
    uint32_t dll_ = lpc1768::UART_DLL_RESET, dlm_ = 0, ier_ = 0, lcr_ = 0, fcr_ = 0;
    uint32_t fdr_ = lpc1768::UART_FDR_RESET, ter_ = lpc1768::UART_TER_RESET;
    uint64_t transmitter_done_ns_ = 0;  // when the last byte written has left the shift register
    uint64_t lost_ = 0;
    bool overrun_ = false;
    bool overrun_armed_ = false;
    std::optional<LineFault> next_byte_fault_;
    unsigned empty_polls_ = 0;
    uint64_t arrived_ = 0;
    uint64_t transmitted_ = 0;
    std::deque<Received> received_;
    unsigned received_with_errors_ = 0;  // bytes in the FIFO whose errors are not yet shown
    std::deque<SentByte> sent_;
    std::function<void(uint8_t)> on_transmit_;
};

}  // namespace sim

#endif
