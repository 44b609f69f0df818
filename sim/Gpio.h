#ifndef KESTREVANE_SIM_GPIO_H
#define KESTREVANE_SIM_GPIO_H

// The five GPIO ports: direction, mask and output latch; FIOPIN reads the pins' nets.

#include <array>
#include <cstdint>
#include <functional>

#include "chip/lpc1768.h"
#include "sim/PinConnect.h"
#include "sim/Peripheral.h"

namespace sim {

class Gpio : public Peripheral {
public:
    // The levels of a port's 32 pins (1 = high), as the nets show them.
    using PortLevels = std::function<uint32_t(unsigned port)>;
    explicit Gpio(PortLevels levels)
        : Peripheral(lpc1768::BlockId::GPIO, kWriteMovesGpioPins | kWriteMovesPins), levels_(std::move(levels)) {}

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;
    bool byte_lanes() const override { return true; }

    bool output(PinIndex pin) const { return (ports_[pin_port(pin)].dir >> pin_bit(pin)) & 1; }
    bool latch(PinIndex pin) const { return (ports_[pin_port(pin)].latch >> pin_bit(pin)) & 1; }

private:
    struct Port {
        uint32_t dir = 0, mask = 0, latch = 0;
    };
    PortLevels levels_;
    std::array<Port, lpc1768::GPIO_PORT_COUNT> ports_{};
};

}  // namespace sim

#endif
