#ifndef KESTREVANE_SIM_PINCONNECT_H
#define KESTREVANE_SIM_PINCONNECT_H

// The pin connect block: which function each pin carries and which resistor it has.

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

// A port pin as an index 0..159: 32 * port + bit, the low bits of the firmware's PinName.
using PinIndex = unsigned;
constexpr unsigned kPinCount = lpc1768::GPIO_PORT_COUNT * 32;
constexpr unsigned pin_port(PinIndex pin) { return pin / 32; }
constexpr unsigned pin_bit(PinIndex pin) { return pin % 32; }

enum class Pull { Up, Repeater, None, Down };

class PinConnect : public Peripheral {
public:
    PinConnect();
    bool read(uint32_t offset, uint32_t& value) override { return registers_.read(offset, value); }
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override {
        return registers_.write(offset, value, lanes);
    }
    bool byte_lanes() const override { return true; }

    uint32_t function(PinIndex pin) const;
    Pull pull(PinIndex pin) const;
    bool open_drain(PinIndex pin) const;
    // The entry of the chip's function table this pin carries now, or null (GPIO, or a
    // function the board does not use).
    const lpc1768::PinFunction* routed(PinIndex pin) const;
    // True when some pin carries `signal` of the block at `peripheral`.
    bool signal_routed(uint32_t peripheral, const char* signal) const;

private:
    Storage registers_;
};

}  // namespace sim

#endif
