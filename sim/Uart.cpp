/*
 * Models a UART at register level against virtual time. Bytes from outside come in through arrive
 * or inject, pass the pin routing and depth checks, and queue until the firmware reads them. Bytes
 * written by the firmware are not queued for sending: one time stamp, the moment the transmitter
 * will be done, stands for both the FIFO and the shift register, and the status bits are derived
 * from it. Reading the line status has side effects: it may move the clock on, it clears error
 * flags and it counts idle polls.
 */
#include "sim/Uart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sim/WireTrace.h"

namespace sim {

using namespace lpc1768;

namespace {

constexpr uint32_t kIirThrePending = 1u << IIR_INTID_SHIFT;
constexpr uint32_t kIirDataAvailable = 2u << IIR_INTID_SHIFT;
constexpr uint64_t kNsPerUs = 1000;
constexpr uint64_t kTransmitFifoDepth = UART_FIFO_DEPTH;

}  // namespace

Uart::Uart(unsigned index, Clock& clock, const SystemControl& system, const PinConnect& pins)
    : Peripheral(nth(BlockId::UART0, index), kReadPollsReceiver),
      index_(index),
      clock_(clock),
      system_(system),
      pins_(pins),
      rxd_(pins.signal(block_id(), SignalKind::rx, index)),
      txd_(pins.signal(block_id(), SignalKind::tx, index)),
      plain_({{UART_SCR, 0}, {UART_ACR, 0}, {UART_RS485CTRL, 0}, {UART_ADRMATCH, 0}, {UART_RS485DLY, 0}}) {
    // The modem registers exist on UART1 only; the other units get ICR instead.
    if (index == 1) {
        plain_.add_range(UART_MCR, UART_MCR, 4, 0);
        plain_.add_range(UART_MSR, UART_MSR, 4, 0);
    } else {
        plain_.add_range(UART_ICR, UART_ICR, 4, 0);
    }
}

bool Uart::read(uint32_t offset, uint32_t& value) {
    // Only an unbroken run of LSR reads counts as idle polling, so another access starts the count
    // afresh.
    if (offset != UART_LSR) empty_polls_ = 0;
    switch (offset) {
    case UART_RBR:
        // With the divisor latch bit set in LCR, this offset and the next reach the divisor's low
        // and high bytes instead of the data and interrupt enable registers.
        if (divisor_latch()) {
            value = dll_;
        } else if (received_.empty()) {
            value = 0;
        } else {
            check_divider();
            value = received_.front().value;
            // If LSR was read first, it has already cleared the errors and lowered the count, so
            // the byte is not counted off twice.
            if (received_.front().errors) --received_with_errors_;
            received_.pop_front();
        }
        return true;
    case UART_IER: value = divisor_latch() ? dlm_ : ier_; return true;
    case UART_IIR: value = interrupt_id(); return true;
    case UART_LCR: value = lcr_; return true;
    case UART_LSR: value = line_status(); return true;
    case UART_FDR: value = fdr_; return true;
    case UART_TER: value = ter_; return true;
    case UART_FIFOLVL: value = static_cast<uint32_t>(received_.size()); return true;
    default: return plain_.read(offset, value);
    }
}

bool Uart::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    empty_polls_ = 0;
    switch (offset) {
    case UART_THR:
        if (divisor_latch()) {
            dll_ = value & 0xFF;
        } else {
            transmit(static_cast<uint8_t>(value));
        }
        return true;
    case UART_IER:
        if (divisor_latch()) {
            dlm_ = value & 0xFF;
        } else {
            ier_ = value & (IER_RBR | IER_THRE | IER_RLS | IER_ABEO | IER_ABTO);
        }
        return true;
    case UART_FCR:
        // The reset bits act once and are not kept.
        fcr_ = value & ~(FCR_RX_FIFO_RESET | FCR_TX_FIFO_RESET);
        if (value & FCR_RX_FIFO_RESET) {
            received_.clear();
            // The count describes bytes in the queue, so it has to be cleared along with them.
            received_with_errors_ = 0;
        }
        return true;
    case UART_LCR: lcr_ = value & 0xFF; return true;
    case UART_LSR: return true;  // read-only
    case UART_FDR:
        // The manual's FDR rule (UNVERIFIED: recalled, not read): not changed while a
        // character is on its way out.
        if (!transmitter_idle()) violate("UART fractional divider changed while transmitting");
        fdr_ = value & (FDR_MULVAL_MASK | FDR_DIVADDVAL_MASK);
        return true;
    case UART_TER: ter_ = value & TER_TXEN; return true;
    case UART_FIFOLVL: return true;  // read-only
    default: return plain_.write(offset, value, lanes);
    }
}

uint64_t Uart::character_ns() const {
    const uint32_t rate = baud();
    // No valid rate: a length of 0 also avoids the division by zero below.
    if (rate == 0) return 0;
    const unsigned data_bits = lcr_data_bits(lcr_);
    const unsigned parity_bits = (lcr_ & LCR_PARITY_ENABLE) ? 1 : 0;
    const unsigned stop_bits = (lcr_ & LCR_STOP_2BIT) ? 2 : 1;  // 1.5 for 5 data bits: counted as 2
    // 8 data bits, no parity and one stop bit make 10 bits: at 115200 baud 10 * 1000000000 /
    // 115200 = 86805 ns, rounded down. The ull constant is needed because the product does not fit
    // in 32 bits.
    return (1 + data_bits + parity_bits + stop_bits) * 1000000000ull / rate;
}

// THRE: the FIFO is empty, the last byte (if any) in the shift register; TEMT: both empty.
void Uart::wait_for_transmitter() {
    const uint64_t now_ns = clock_.now_us() * kNsPerUs;
    if (transmitter_done_ns_ <= now_ns) return;
    // Three bytes of 1041666 ns written at time 0 are done at 3124998 ns, and the FIFO is empty
    // one character earlier, at 2083332. The first poll waits until 2084 us, the next until 3125
    // us. The min keeps the unsigned subtraction from wrapping.
    const uint64_t fifo_empty_ns = transmitter_done_ns_ - std::min(transmitter_done_ns_, character_ns());
    const uint64_t next_ns = fifo_empty_ns > now_ns ? fifo_empty_ns : transmitter_done_ns_;
    // Rounded up to whole microseconds: rounded down, the clock could stop just short of the
    // change and the status bit would still be clear.
    clock_.wait_until((next_ns + kNsPerUs - 1) / kNsPerUs);
}

uint32_t Uart::line_status() {
    wait_for_transmitter();
    const uint64_t now_ns = clock_.now_us() * kNsPerUs;
    uint32_t status = 0;
    // At most one character is left, so it is in the shift register and the FIFO is empty.
    if (transmitter_done_ns_ <= now_ns + character_ns()) status |= LSR_THRE;
    if (transmitter_done_ns_ <= now_ns) status |= LSR_TEMT;
    if (!received_.empty()) {
        status |= LSR_RDR;
        // Tested before the top byte's flags are cleared below, so that byte's own error still
        // counts.
        if (received_with_errors_ > 0) status |= LSR_RXFE;
        // Reading LSR clears the top byte's error flags, as on the chip.
        Received& top = received_.front();
        status |= top.errors;
        if (top.errors) --received_with_errors_;
        top.errors = 0;
    }
    if (overrun_) status |= LSR_OE;
    // An overrun is reported by one LSR read only.
    overrun_ = false;
    // Polling while bytes still leave is waiting to send, not waiting for input.
    empty_polls_ = received_.empty() && (status & LSR_TEMT) ? empty_polls_ + 1 : 0;
    return status;
}

uint32_t Uart::interrupt_id() const {
    uint32_t fifo = (fcr_ & FCR_FIFO_ENABLE) ? IIR_FIFO_ENABLED : 0;
    // Received data takes precedence over the transmitter. The latter is reported as pending
    // whenever its interrupt is enabled, without a look at the FIFO.
    if ((ier_ & IER_RBR) && !received_.empty()) return fifo | kIirDataAvailable;
    if (ier_ & IER_THRE) return fifo | kIirThrePending;
    return fifo | IIR_INTSTATUS;
}

unsigned Uart::receive_depth() const { return (fcr_ & FCR_FIFO_ENABLE) ? UART_FIFO_DEPTH : 1; }

void Uart::arrive(uint8_t byte) {
    ++arrived_;
    uint32_t errors = 0;
    if (next_byte_fault_) {
        LineFault fault = *next_byte_fault_;
        // The fault is used up by this byte even if it shows no effect, such as a parity fault
        // while parity is off.
        next_byte_fault_.reset();
        if (fault == LineFault::lost) return;
        if (fault == LineFault::framing) errors = LSR_FE;
        if (fault == LineFault::parity && (lcr_ & LCR_PARITY_ENABLE)) errors = LSR_PE;
    }
    enter(byte, errors);
}

void Uart::enter(uint8_t byte, uint32_t errors) {
    // On an unrouted pin the byte vanishes without counting as lost or raising an overrun.
    if (!receiving()) return;
    // Traced before the depth check, since a byte the FIFO has no room for was still on the wire.
    if (wire_) wire_->uart_received(*this, byte, errors);
    if (receive_full()) {
        ++lost_;
        overrun_ = true;
        // The overrun has happened, so paced input waits for room again.
        overrun_armed_ = false;
        return;
    }
    received_.push_back({byte, errors});
    if (errors) ++received_with_errors_;
}

void Uart::inject(LineFault fault, uint8_t noise_byte) {
    switch (fault) {
    case LineFault::overrun: overrun_armed_ = true; return;
    case LineFault::brk: enter(0, LSR_BI | LSR_FE); return;
    case LineFault::noise: enter(noise_byte, 0); return;
    // Framing, parity and lost share one slot: a second fault injected before the next byte
    // replaces the first.
    default: next_byte_fault_ = fault; return;
    }
}

// The divider's output is undefined outside these rules, so a byte carried at such a setting
// is a fault (the manual's FDR rules; the divisor bound is UNVERIFIED, see chip/uart.h).
void Uart::check_divider() {
    static_assert(FDR_FRACTIONAL_DIVISOR_MIN == 3, "the report names the bound");
    uint32_t mul = (fdr_ & FDR_MULVAL_MASK) >> FDR_MULVAL_SHIFT;
    uint32_t divadd = (fdr_ & FDR_DIVADDVAL_MASK) >> FDR_DIVADDVAL_SHIFT;
    if (mul < FDR_MULVAL_MIN) {
        violate("UART fractional divider with MULVAL 0");
    } else if (divadd >= mul) {
        violate("UART fractional divider with DIVADDVAL not below MULVAL");
    } else if (divadd > 0 && 256 * dlm_ + dll_ < FDR_FRACTIONAL_DIVISOR_MIN) {
        violate("UART fractional divider with a divisor below 3");
    }
}

void Uart::transmit(uint8_t byte) {
    check_divider();
    const uint64_t now_ns = clock_.now_us() * kNsPerUs;
    // The byte starts once the ones before it are done, or now if the transmitter is idle.
    const uint64_t begins_ns = std::max(now_ns, transmitter_done_ns_);
    // The shift register and a full FIFO ahead of this byte: it is lost, as on the chip.
    if (begins_ns > now_ns + kTransmitFifoDepth * character_ns()) return;
    transmitter_done_ns_ = begins_ns + character_ns();
    // The time is already charged, so a byte that does not reach the pin still keeps the
    // transmitter busy.
    if (!(ter_ & TER_TXEN) || !transmitting()) return;
    const unsigned data_bits = lcr_data_bits(lcr_);
    // With 7 data bits the mask is 0x7F, so 0xC1 leaves as 0x41.
    byte = static_cast<uint8_t>(byte & ((1u << data_bits) - 1));
    if (sent_.size() >= kSentRecordLimit) sent_.pop_front();
    sent_.push_back({byte, baud()});
    ++transmitted_;
    if (wire_) wire_->uart_sent(*this, byte);
    if (on_transmit_) on_transmit_(byte);
}

double Uart::bit_rate_hz() const {
    uint32_t divisor = 256 * dlm_ + dll_;
    uint32_t mul = (fdr_ & FDR_MULVAL_MASK) >> FDR_MULVAL_SHIFT;
    uint32_t divadd = (fdr_ & FDR_DIVADDVAL_MASK) >> FDR_DIVADDVAL_SHIFT;
    // Both would make the divisor below zero or the rate meaningless; callers take 0 as no rate.
    if (divisor == 0 || mul == 0) return 0;
    double pclk = system_.pclk_hz(description());
    // 24 MHz with divisor 10, MULVAL 10 and DIVADDVAL 3 gives 240000000 / (16 * 10 * 13), about
    // 115384.6, which baud() rounds to 115385.
    return pclk * mul / (16.0 * divisor * (mul + divadd));
}

uint32_t Uart::baud() const { return static_cast<uint32_t>(std::lround(bit_rate_hz())); }

std::vector<SentByte> Uart::take_sent() {
    // Hands over the record and empties it; the transmitted() total is left as it is.
    std::vector<SentByte> sent(sent_.begin(), sent_.end());
    sent_.clear();
    return sent;
}

}  // namespace sim
