#include "sim/I2c.h"

#include <string>

namespace sim {

using namespace lpc1768;

namespace {
constexpr uint32_t kBases[] = {I2C0_BASE, I2C1_BASE, I2C2_BASE};
constexpr uint32_t kControlBits = I2CONSET_AA | I2CONSET_SI | I2CONSET_STO | I2CONSET_STA | I2CONSET_I2EN;
}  // namespace

I2c::I2c(unsigned index, const PinConnect& pins, I2cDevice* device)
    : index_(index),
      pins_(pins),
      device_(device),
      sda_(pins.signal(kBases[index], "SDA" + std::to_string(index))),
      scl_(pins.signal(kBases[index], "SCL" + std::to_string(index))),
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
    if (index_ == 0) return true;
    for (const PinFunction& entry : PIN_FUNCTIONS) {
        PinIndex pin = entry.port * 32 + entry.pin;
        if (entry.peripheral == kBases[index_] && pins_.function(pin) == entry.function && !pins_.open_drain(pin)) {
            return false;
        }
    }
    return true;
}

// Runs the state machine as far as it goes without the firmware: it stops whenever SI is set.
void I2c::step() {
    if (!(control_ & I2CONSET_I2EN) || (control_ & I2CONSET_SI)) return;
    if (control_ & I2CONSET_STO) {
        control_ &= ~I2CONSET_STO;  // clears itself once the STOP is on the bus
        if (in_transfer() && addressed_) device_->transfer_ended();
        addressed_ = false;
        status_ = I2STAT_IDLE;
    }
    if (control_ & I2CONSET_STA) {
        if (!lines_open_drain()) violate("I2C start on a pin that is not open-drain");
        bool repeated = in_transfer();
        if (repeated && addressed_) device_->transfer_ended();
        addressed_ = false;
        status_ = repeated ? I2STAT_REPEATED_START : I2STAT_START;
        control_ |= I2CONSET_SI;
        return;
    }
    uint8_t byte = static_cast<uint8_t>(data_);
    switch (status_) {
    case I2STAT_START:
    case I2STAT_REPEATED_START: {
        bool read = byte & 1;
        addressed_ = bus_connected() && device_->addressed(byte >> 1, read);
        if (read) {
            status_ = addressed_ ? I2STAT_SLAR_ACK : I2STAT_SLAR_NACK;
        } else {
            status_ = addressed_ ? I2STAT_SLAW_ACK : I2STAT_SLAW_NACK;
        }
        control_ |= I2CONSET_SI;
        return;
    }
    case I2STAT_SLAW_ACK:
    case I2STAT_SLAW_NACK:
    case I2STAT_DATA_TX_ACK:
    case I2STAT_DATA_TX_NACK: {
        bool ack = addressed_ && bus_connected() && device_->byte_written(byte);
        status_ = ack ? I2STAT_DATA_TX_ACK : I2STAT_DATA_TX_NACK;
        control_ |= I2CONSET_SI;
        return;
    }
    default: return;
    }
}

bool I2c::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case I2C_CONSET: value = control_; return true;
    case I2C_STAT: value = status_; return true;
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
            if (in_transfer() && addressed_) device_->transfer_ended();
            addressed_ = false;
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
