#include "hal/i2c_api.h"

#include <cstdint>

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "hal/platform_exit.h"
#include "hal/us_ticker_api.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/pin_open_drain.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

// The hardware layer's I2C names are the addresses of the register blocks.
static_assert(static_cast<uint32_t>(I2C_0) == I2C0_BASE && static_cast<uint32_t>(I2C_1) == I2C1_BASE &&
                  static_cast<uint32_t>(I2C_2) == I2C2_BASE,
              "I2CName follows the register map");

namespace {

constexpr int kInitialHz = 100000;

uint32_t reg(I2CName i2c, uint32_t offset) { return static_cast<uint32_t>(i2c) + offset; }

uint32_t status(I2CName i2c) { return reg_read32(reg(i2c, I2C_STAT)) & I2STAT_MASK; }

// How long any step of the bus may take: a few transfers of three bytes at 100 kHz (one takes
// 0.29 ms). A bus without pull-ups, or held low from outside, never finishes one.
constexpr uint32_t kStepTimeoutUs = 1000;

// No status: the step did not finish in time.
constexpr uint32_t kNoStatus = 0xFFFFFFFF;

bool holds_bus(I2CName i2c) { return reg_read32(reg(i2c, I2C_CONSET)) & I2CONSET_SI; }

// Disabling the interface drops what it was doing, STO included (the manual's I2EN
// description, UNVERIFIED: recalled, not read), and lets both lines go.
void reset_interface(I2CName i2c) {
    reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_AAC | I2CONCLR_SIC | I2CONCLR_STAC | I2CONCLR_I2ENC);
    reg_write32(reg(i2c, I2C_CONSET), I2CONSET_I2EN);
}

bool timed_out(uint32_t begun_us) { return us_ticker_read() - begun_us > kStepTimeoutUs; }

// Waits for SI within the bound; a bus error or a lost arbitration gives the bus up and a
// time-out resets the interface, so the bus is always left free.
uint32_t settle(I2CName i2c) {
    const uint32_t begun = us_ticker_read();
    for (;;) {
        // The clock is read before the flag, so a wait that was held up past the bound (a
        // virtual board's host process descheduled) still sees the SI that came in time.
        const bool late = timed_out(begun);
        if (holds_bus(i2c)) break;
        if (late) {
            reset_interface(i2c);
            return kNoStatus;
        }
    }
    const uint32_t code = status(i2c);
    if (code == I2STAT_BUS_ERROR) {
        // STO with SI cleared leaves the error state without a STOP on the bus.
        reg_write32(reg(i2c, I2C_CONSET), I2CONSET_STO);
        reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_SIC | I2CONCLR_STAC);
    } else if (code == I2STAT_ARBITRATION_LOST) {
        reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_SIC | I2CONCLR_STAC);
    }
    return code;
}

// Lets the state machine take its next step and waits until it has.
uint32_t step(I2CName i2c) {
    reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_SIC);
    return settle(i2c);
}

}  // namespace

extern "C" {

I2CName i2c_init(PinName sda, PinName scl) {
    const uint32_t base = pinmap_merge(pinmap_peripheral(sda, PinMap_I2C_SDA), pinmap_peripheral(scl, PinMap_I2C_SCL));
    if (base == PERIPHERAL_NC) {
        platform_fatal("I2C pin mapping failed");
    }
    const I2CName i2c = static_cast<I2CName>(base);
    peripheral_power_on_at(base);
    reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_AAC | I2CONCLR_SIC | I2CONCLR_STAC | I2CONCLR_I2ENC);
    i2c_frequency(i2c, kInitialHz);
    reg_write32(reg(i2c, I2C_CONSET), I2CONSET_I2EN);
    pinmap_pinout(sda, PinMap_I2C_SDA);
    pinmap_pinout(scl, PinMap_I2C_SCL);
    // I2C1 and I2C2 sit on standard port pins, which the bus needs open-drain: pushed high, SDA
    // would fight the device's acknowledge. Their pull-ups hold an idle bus high when nothing on
    // it has its own, as on a bare module. I2C0's pins are open-drain pads without either bit.
    if (base != I2C0_BASE) {
        pin_open_drain(sda, true);
        pin_open_drain(scl, true);
        pin_mode(sda, PullUp);
        pin_mode(scl, PullUp);
    }
    return i2c;
}

// Equal high and low times; a rate of 0 or less leaves the clock as it was.
void i2c_frequency(I2CName i2c, int hz) {
    if (hz <= 0) {
        return;
    }
    const uint32_t half_period = pclk_quarter_hz() / static_cast<uint32_t>(hz) / 2;
    reg_write32(reg(i2c, I2C_SCLH), half_period & I2C_SCL_MASK);
    reg_write32(reg(i2c, I2C_SCLL), half_period & I2C_SCL_MASK);
}

// 0 once the START (or a repeated START) is on the bus, else 1.
int i2c_start(I2CName i2c) {
    // On a bus this master still holds (SI set), STA goes first and clearing SI then sends
    // the repeated START; on an idle bus STA alone starts it.
    const bool repeated = reg_read32(reg(i2c, I2C_CONSET)) & I2CONSET_SI;
    reg_write32(reg(i2c, I2C_CONSET), I2CONSET_STA);
    if (repeated) {
        reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_SIC);
    }
    const uint32_t code = settle(i2c);
    reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_STAC);
    return (code == I2STAT_START || code == I2STAT_REPEATED_START) ? 0 : 1;
}

// A master that gave the bus up (or never got it) sends nothing until its next START.
int i2c_byte_write(I2CName i2c, int data) {
    if (!holds_bus(i2c)) {
        return 0;
    }
    reg_write32(reg(i2c, I2C_DAT), static_cast<uint32_t>(data) & 0xFF);
    const uint32_t code = step(i2c);
    return (code == I2STAT_SLAW_ACK || code == I2STAT_DATA_TX_ACK || code == I2STAT_SLAR_ACK) ? 1 : 0;
}

// The interface clears STO itself once the STOP is on the bus; one that does not within the
// bound is reset. A master that does not hold the bus has nothing to stop.
int i2c_stop(I2CName i2c) {
    if (!holds_bus(i2c)) {
        return 0;
    }
    reg_write32(reg(i2c, I2C_CONSET), I2CONSET_STO);
    reg_write32(reg(i2c, I2C_CONCLR), I2CONCLR_SIC);
    const uint32_t begun = us_ticker_read();
    for (;;) {
        const bool late = timed_out(begun);  // read first, as in settle()
        if (!(reg_read32(reg(i2c, I2C_CONSET)) & I2CONSET_STO)) break;
        if (late) {
            reset_interface(i2c);
            return 1;
        }
    }
    return 0;
}

}  // extern "C"
