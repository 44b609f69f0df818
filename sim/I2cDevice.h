#ifndef KESTREVANE_SIM_I2CDEVICE_H
#define KESTREVANE_SIM_I2CDEVICE_H

// A device on an I2C bus, as the master sees it: each call answers whether it acknowledged.

#include <cstdint>

namespace sim {

class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    // The address byte after a START: the 7-bit address and the read bit.
    virtual bool addressed(uint8_t address, bool read) = 0;
    virtual bool byte_written(uint8_t byte) = 0;
    // A STOP, or a repeated START, ends the transfer.
    virtual void transfer_ended() = 0;
};

}  // namespace sim

#endif
