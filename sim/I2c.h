#ifndef KESTREVANE_SIM_I2C_H
#define KESTREVANE_SIM_I2C_H

// An I2C interface as bus master: the state machine the firmware steps through CONSET and
// CONCLR, with the status codes of the chip. The bus reaches its device only while both
// lines carry the interface's function. A START on I2C1 or I2C2 while a pin carrying its
// lines is not open-drain is a violation: those are standard port pins, which the manual
// wants in open-drain mode for I2C (I2C0 has open-drain pads).

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/I2cDevice.h"
#include "sim/PinConnect.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

class I2c : public Peripheral {
public:
    // `device` may be null: nothing on that bus answers.
    I2c(unsigned index, const PinConnect& pins, I2cDevice* device);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

private:
    void step();
    bool bus_connected() const;
    bool in_transfer() const;
    bool lines_open_drain() const;

    unsigned index_;
    const PinConnect& pins_;
    I2cDevice* device_;
    SignalId sda_, scl_;
    Storage plain_;
    uint32_t control_ = 0;
    uint32_t status_ = lpc1768::I2STAT_RESET;
    uint32_t data_ = 0;
    bool addressed_ = false;  // the device acknowledged its address in this transfer
};

}  // namespace sim

#endif
