#ifndef KESTREVANE_SIM_DAC_H
#define KESTREVANE_SIM_DAC_H

// The 10-bit DAC; its output voltage appears on P0.26 while that pin carries AOUT.

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

class Dac : public Peripheral {
public:
    Dac() : Peripheral(lpc1768::BlockId::DAC, kWriteMovesPins), registers_({{lpc1768::DACR, 0}, {lpc1768::DACCTRL, 0}, {lpc1768::DACCNTVAL, 0}}) {}
    bool read(uint32_t offset, uint32_t& value) override { return registers_.read(offset, value); }
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override {
        return registers_.write(offset, value, lanes);
    }
    // 0..1023
    uint32_t value() const {
        return (registers_.get(lpc1768::DACR) & lpc1768::DACR_VALUE_MASK) >> lpc1768::DACR_VALUE_SHIFT;
    }

private:
    Storage registers_;
};

}  // namespace sim

#endif
