#ifndef KESTREVANE_SIM_I2C_H
#define KESTREVANE_SIM_I2C_H

// An I2C interface as bus master: the state machine the firmware steps through CONSET and
// CONCLR, with the status codes of the chip, on a bus with electrical state. A START, a byte
// and a STOP take their bit times at the rate SCLH and SCLL set, and SI rises only once they
// are done. The lines are open-drain: high only through a pull-up (the pins' own, or the
// board's), so a bus without one floats low and, like a line held low from outside, is busy:
// a START waits for it. SCL held low stretches a byte without end; SDA held low under a byte
// with a 1 in it loses the arbitration. The bus reaches its device only while both lines
// carry the interface's function. A START on I2C1 or I2C2 while a pin carrying its lines is
// not open-drain is a violation: those are standard port pins, which the manual wants in
// open-drain mode for I2C (I2C0 has open-drain pads).

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Clock.h"
#include "sim/I2cDevice.h"
#include "sim/Nets.h"
#include "sim/PinConnect.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

class I2c : public Peripheral {
public:
    I2c(unsigned index, Clock& clock, const SystemControl& system, const PinConnect& pins, const Nets& nets);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    // The device on the bus; null: nothing answers.
    void attach(I2cDevice* device) { device_ = device; }

    unsigned index() const { return index_; }
    // SCL's high and low times in PCLK cycles, and PCLK.
    uint32_t clock_high_cycles() const { return plain_.get(lpc1768::I2C_SCLH); }
    uint32_t clock_low_cycles() const { return plain_.get(lpc1768::I2C_SCLL); }
    uint64_t pclk_hz() const;

private:
    // What the interface has put on the bus and not yet finished.
    enum class Pending { none, start, byte, stop };

    void step();
    void settle();
    void begin(Pending action, unsigned bits);
    void finish_start();
    void finish_byte();
    void end_transfer();
    bool bus_connected() const;
    bool in_transfer() const;
    bool lines_open_drain() const;
    bool line_high(SignalId line) const;
    uint64_t bit_time_ns() const;

    unsigned index_;
    Clock& clock_;
    const SystemControl& system_;
    const PinConnect& pins_;
    const Nets& nets_;
    I2cDevice* device_ = nullptr;
    SignalId sda_, scl_;
    Storage plain_;
    uint32_t control_ = 0;
    uint32_t status_ = lpc1768::I2STAT_RESET;
    uint32_t data_ = 0;
    uint8_t shifting_ = 0;  // the byte on the bus, as DAT held when it began
    bool addressed_ = false;  // the device acknowledged its address in this transfer
    Pending pending_ = Pending::none;
    uint64_t due_us_ = 0;
};

}  // namespace sim

#endif
