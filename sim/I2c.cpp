#include "sim/I2c.h"

#include <string>

#include "sim/WireTrace.h"

namespace sim {

using namespace lpc1768;

namespace {
constexpr uint32_t kControlBits = I2CONSET_AA | I2CONSET_SI | I2CONSET_STO | I2CONSET_STA | I2CONSET_I2EN;
// A START or a STOP holds the bus about one bit time; a byte nine, with its acknowledge.
constexpr unsigned kConditionBits = 1;
constexpr unsigned kByteBits = 9;

}  // namespace

I2c::I2c(unsigned index, Clock& clock, const SystemControl& system, const PinConnect& pins, const Nets& nets)
    : Peripheral(nth(BlockId::I2C0, index)),
      index_(index),
      clock_(clock),
      system_(system),
      pins_(pins),
      nets_(nets),
      sda_(pins.signal(block_id(), SignalKind::sda, index)),
      scl_(pins.signal(block_id(), SignalKind::scl, index)),
      plain_({{I2C_ADR0, 0}, {I2C_SCLH, I2C_SCLH_RESET}, {I2C_SCLL, I2C_SCLL_RESET}, {I2C_MMCTRL, 0},
              {I2C_ADR1, 0}, {I2C_ADR2, 0}, {I2C_ADR3, 0}, {I2C_DATA_BUFFER, 0}}) {
    plain_.add_range(I2C_MASK0, I2C_MASK0 + 12, 4, 0);
}

bool I2c::bus_connected() const {
    return device_ != nullptr && pins_.signal_routed(sda_) && pins_.signal_routed(scl_);
}

bool I2c::in_transfer() const {
    switch (status_) {
    case I2STAT_START:
    case I2STAT_REPEATED_START:
    case I2STAT_SLAW_ACK:
    case I2STAT_SLAW_NACK:
    case I2STAT_DATA_TX_ACK:
    case I2STAT_DATA_TX_NACK:
    case I2STAT_SLAR_NACK: return true;
    default: return false;
    }
}

bool I2c::lines_open_drain() const {
    for (const PinFunction& entry : PIN_FUNCTIONS) {
        PinIndex pin = entry.port * 32 + entry.pin;
        if (entry.peripheral == description().base && pins_.function(pin) == entry.function && !pins_.open_drain(pin)) {
            return false;
        }
    }
    return true;
}

// A line on no pin leaves the interface's input idle, high (UNVERIFIED: what the manual says
// of an unrouted input was not found); the bus then reaches no device.
bool I2c::line_high(SignalId line) const {
    const PinIndex pin = pins_.carrier(line);
    return pin == PinConnect::kNoPin || nets_.level(pin) == Level::High;
}

uint64_t I2c::pclk_hz() const { return system_.pclk_hz(description()); }

uint64_t I2c::bit_time_ns() const {
    const uint64_t pclk = pclk_hz();
    const uint64_t counts = plain_.get(I2C_SCLH) + plain_.get(I2C_SCLL);
    return pclk == 0 ? 0 : counts * 1000000000u / pclk;
}

void I2c::begin(Pending action, unsigned bits) {
    pending_ = action;
    due_us_ = clock_.now_us() + (bits * bit_time_ns() + 999) / 1000;
}

void I2c::end_transfer() {
    if (in_transfer() && addressed_) device_->transfer_ended();
    addressed_ = false;
}

void I2c::finish_start() {
    const bool repeated = in_transfer();
    end_transfer();
    status_ = repeated ? I2STAT_REPEATED_START : I2STAT_START;
    if (wire_) wire_->i2c_start(*this, repeated);
    control_ |= I2CONSET_SI;
}

void I2c::finish_byte() {
    const uint8_t byte = shifting_;
    if (byte != 0 && !line_high(sda_)) {
        // A 1 the master let go of reads back as 0: someone else holds the bus.
        end_transfer();
        status_ = I2STAT_ARBITRATION_LOST;
    } else if (status_ == I2STAT_START || status_ == I2STAT_REPEATED_START) {
        const bool read = byte & 1;
        addressed_ = bus_connected() && device_->addressed(byte >> 1, read);
        if (read) {
            status_ = addressed_ ? I2STAT_SLAR_ACK : I2STAT_SLAR_NACK;
        } else {
            status_ = addressed_ ? I2STAT_SLAW_ACK : I2STAT_SLAW_NACK;
        }
        if (wire_) wire_->i2c_byte(*this, byte, addressed_);
    } else {
        const bool ack = addressed_ && bus_connected() && device_->byte_written(byte);
        status_ = ack ? I2STAT_DATA_TX_ACK : I2STAT_DATA_TX_NACK;
        if (wire_) wire_->i2c_byte(*this, byte, ack);
    }
    control_ |= I2CONSET_SI;
}

// Finishes what is due. A byte waits for SCL as long as it is held low.
void I2c::settle() {
    if (pending_ == Pending::none || clock_.now_us() < due_us_) return;
    if (pending_ == Pending::byte && !line_high(scl_)) return;
    const Pending done = pending_;
    pending_ = Pending::none;
    switch (done) {
    case Pending::stop:
        control_ &= ~I2CONSET_STO;  // clears itself once the STOP is on the bus
        if (wire_ && in_transfer()) wire_->i2c_stop(*this);
        end_transfer();
        status_ = I2STAT_IDLE;
        break;
    case Pending::start: finish_start(); break;
    case Pending::byte: finish_byte(); break;
    case Pending::none: break;
    }
}

// Runs the state machine as far as it goes without the firmware: it stops whenever SI is set
// or the bus has something of the interface's to finish.
void I2c::step() {
    settle();
    if (!(control_ & I2CONSET_I2EN) || (control_ & I2CONSET_SI) || pending_ != Pending::none) return;
    if (control_ & I2CONSET_STO) {
        // Out of a transfer (after a bus error) STO puts nothing on the bus.
        begin(Pending::stop, in_transfer() ? kConditionBits : 0);
        settle();
        if (pending_ != Pending::none || !(control_ & I2CONSET_STA)) return;
    }
    if (status_ == I2STAT_ARBITRATION_LOST && !(control_ & I2CONSET_STA)) {
        status_ = I2STAT_IDLE;  // SI cleared: the bus is let go
        return;
    }
    if (control_ & I2CONSET_STA) {
        if (!lines_open_drain()) violate("I2C start on a pin that is not open-drain");
        // A busy bus (a line low, or floating without a pull-up) keeps the START waiting.
        if (line_high(sda_) && line_high(scl_)) begin(Pending::start, kConditionBits);
        return;
    }
    if (in_transfer()) {
        shifting_ = static_cast<uint8_t>(data_);
        begin(Pending::byte, kByteBits);
    }
}

bool I2c::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case I2C_CONSET:
    case I2C_STAT:
        // The firmware watches for the bus: it waits until the step is done.
        step();
        if (pending_ != Pending::none) {
            clock_.wait_until(due_us_);
            step();
        }
        value = offset == I2C_CONSET ? control_ : status_;
        return true;
    case I2C_DAT: value = data_; return true;
    case I2C_CONCLR: value = 0; return true;  // write-only
    default: return plain_.read(offset, value);
    }
}

bool I2c::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    switch (offset) {
    case I2C_CONSET:
        control_ |= value & kControlBits;
        step();
        return true;
    case I2C_CONCLR:
        control_ &= ~(value & (I2CONCLR_AAC | I2CONCLR_SIC | I2CONCLR_STAC | I2CONCLR_I2ENC));
        if (value & I2CONCLR_I2ENC) {
            // Disabled, the interface drops what it was doing, STO included (UNVERIFIED: the
            // manual's I2EN description as recalled, not read).
            end_transfer();
            control_ &= ~I2CONSET_STO;
            pending_ = Pending::none;
            status_ = I2STAT_IDLE;
        }
        step();
        return true;
    case I2C_DAT: data_ = value & 0xFF; return true;
    case I2C_STAT: return true;  // read-only
    default: return plain_.write(offset, value, lanes);
    }
}

}  // namespace sim
