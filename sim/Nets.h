#ifndef KESTREVANE_SIM_NETS_H
#define KESTREVANE_SIM_NETS_H

// The board's wires, one per port pin. A net's level comes from the chip when the pin drives
// it (a GPIO output, or an output function), else from an outside source set through the
// probe, else from a pull resistor (the pin's own, or one on the board, as a display module
// has on its I2C lines); with none of them it floats.

#include <array>
#include <optional>
#include <string>

#include "sim/Dac.h"
#include "sim/Gpio.h"
#include "sim/PinConnect.h"
#include "sim/Pwm.h"

namespace sim {

enum class Level { Low, High, Floating };

class Nets {
public:
    static constexpr double kSupplyVolts = 3.3;
    static constexpr double kHighThresholdVolts = kSupplyVolts / 2;

    Nets(const PinConnect& pins, const Gpio& gpio, const Pwm& pwm, const Dac& dac)
        : pins_(pins), gpio_(gpio), pwm_(pwm), dac_(dac) {}

    Level level(PinIndex pin) const;
    // The voltage an analog input on the pin sees (a floating net reads 0 V).
    double volts(PinIndex pin) const;
    uint32_t port_levels(unsigned port) const;
    // An outside source on the net: a voltage, or none.
    void drive(PinIndex pin, std::optional<double> volts) { outside_[pin] = volts; }
    // A resistor on the board from the net to the supply, or none.
    void board_pull_up(PinIndex pin, bool present) { board_pull_ups_[pin] = present; }
    // The pin's function as the probe names it: gpio-in, gpio-out, uart0-tx, adc0.5, ...
    std::string function_name(PinIndex pin) const;

private:
    // The voltage the chip puts on the pin, if it drives it.
    std::optional<double> chip_volts(PinIndex pin) const;

    const PinConnect& pins_;
    const Gpio& gpio_;
    const Pwm& pwm_;
    const Dac& dac_;
    std::array<std::optional<double>, kPinCount> outside_{};
    std::array<bool, kPinCount> board_pull_ups_{};
};

}  // namespace sim

#endif
