/*
 * Runs a serial port's registers with no transfer time: a write to SSP_DR goes through send, which
 * exchanges the frame at once and queues the answer in received_, where later SSP_DR reads collect
 * it. Frame size, mode and rate come from what the registers hold at that write, so set-up has to
 * come first. The status values are computed at each read from received_ and receive_overrun_.
 */
#include "sim/Ssp.h"

#include <string>

#include "sim/WireTrace.h"

namespace sim {

using namespace lpc1768;

namespace {

constexpr uint32_t kRisReceiveOverrun = 1u << 0;

}  // namespace

// registers_ lists just the registers that keep what is written; DR, SR, RIS, MIS and ICR are
// answered by read and write themselves.
Ssp::Ssp(unsigned index, const SystemControl& system, const PinConnect& pins, SpiDevice& device)
    : Peripheral(nth(BlockId::SSP0, index), kWriteMovesPins),
      index_(index),
      system_(system),
      pins_(pins),
      device_(device),
      sck_(pins.signal(block_id(), SignalKind::sck, index)),
      mosi_(pins.signal(block_id(), SignalKind::mosi, index)),
      miso_(pins.signal(block_id(), SignalKind::miso, index)),
      registers_({{SSP_CR0, 0}, {SSP_CR1, 0}, {SSP_CPSR, 0}, {SSP_IMSC, 0}, {SSP_DMACR, 0}}) {}

uint32_t Ssp::bit_rate() const { return static_cast<uint32_t>(bit_rate_hz()); }

// PCLK / (CPSDVSR x (SCR + 1)): 25 MHz with prescaler 2 and SCR 4 gives 2.5 MHz.
double Ssp::bit_rate_hz() const {
    uint32_t prescale = registers_.get(SSP_CPSR) & SSP_CPSR_CPSDVSR_MASK;
    uint32_t scr = (registers_.get(SSP_CR0) & SSP_CR0_SCR_MASK) >> SSP_CR0_SCR_SHIFT;
    // The prescaler starts at 0, so a port not yet set up reports rate 0 instead of dividing by
    // zero.
    if (prescale == 0) return 0;
    double pclk = system_.pclk_hz(description());
    return pclk / (prescale * (scr + 1.0));
}

void Ssp::send(uint32_t frame) {
    uint32_t cr0 = registers_.get(SSP_CR0);
    uint32_t cr1 = registers_.get(SSP_CR1);
    // A disabled port or one set as slave drops the frame and queues no answer.
    if (!(cr1 & SSP_CR1_SSE) || (cr1 & SSP_CR1_MS)) return;
    // DSS holds the size less one: 7 means 8 bits and a mask of 0xFF.
    unsigned bits = ((cr0 & SSP_CR0_DSS_MASK) >> SSP_CR0_DSS_SHIFT) + 1;
    frame &= (1u << bits) - 1;
    uint32_t answer = 0;
    if (cr1 & SSP_CR1_LBM) {
        answer = frame;  // internal loopback: nothing leaves the chip
    } else if (pins_.signal_routed(sck_)) {
        unsigned mode = ((cr0 & SSP_CR0_CPOL) ? 2 : 0) | ((cr0 & SSP_CR0_CPHA) ? 1 : 0);
        answer = device_.exchange(bits, mode, bit_rate(), pins_.signal_routed(mosi_) ? frame : 0);
        // The exchange has already happened, so the device has used up a scripted reply even
        // though the answer reads as 0.
        if (!pins_.signal_routed(miso_)) answer = 0;
        if (wire_) wire_->spi_frame(*this, bits, mode, frame, answer);
    }
    // On a full FIFO the newest answer is lost and the older ones stay; the flag holds until a
    // write to ICR clears it.
    if (received_.size() >= SSP_FIFO_DEPTH) {
        receive_overrun_ = true;
        return;
    }
    received_.push_back(answer);
}

bool Ssp::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case SSP_DR:
        value = 0;
        if (!received_.empty()) {
            value = received_.front();
            received_.pop_front();
        }
        return true;
    case SSP_SR:
        // Frames leave within the write itself, so the transmit side reads as empty at any time.
        value = SSP_SR_TFE | SSP_SR_TNF;
        if (!received_.empty()) value |= SSP_SR_RNE;
        if (received_.size() >= SSP_FIFO_DEPTH) value |= SSP_SR_RFF;
        return true;
    case SSP_RIS:
    case SSP_MIS: {
        // The transmit FIFO is always at most half full.
        uint32_t raw = SSP_RIS_RESET | (receive_overrun_ ? kRisReceiveOverrun : 0);
        value = offset == SSP_RIS ? raw : raw & registers_.get(SSP_IMSC);
        return true;
    }
    case SSP_ICR: value = 0; return true;
    default: return registers_.read(offset, value);
    }
}

bool Ssp::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    switch (offset) {
    case SSP_DR: send(value & 0xFFFF); return true;
    case SSP_SR:
    case SSP_RIS:
    case SSP_MIS: return true;  // read-only
    case SSP_ICR:
        if (value & kRisReceiveOverrun) receive_overrun_ = false;
        return true;
    case SSP_CPSR: {
        uint32_t prescaler = value & SSP_CPSR_CPSDVSR_MASK;
        if (prescaler % 2 != 0 || prescaler < SSP_CPSDVSR_MIN || prescaler > SSP_CPSDVSR_MAX) {
            violate("SSP prescaler odd or outside 2-254");
        }
        // The lowest bit is cleared before storing, so an odd 7 would be held as 6.
        return registers_.write(offset, prescaler & ~1u, lanes);
    }
    case SSP_CR1: {
        // The register file: MS "can only be written when the SSE bit is 0".
        const uint32_t before = registers_.get(SSP_CR1);
        // The enable bit held before the write counts, so clearing SSE and flipping MS in one
        // write is still a violation.
        if ((before & SSP_CR1_SSE) && ((before ^ value) & SSP_CR1_MS)) {
            violate("SSP master/slave bit changed while the port is enabled");
        }
        return registers_.write(offset, value, lanes);
    }
    default: return registers_.write(offset, value, lanes);
    }
}

}  // namespace sim
