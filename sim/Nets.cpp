/*
 * Works out what a pin's wire carries from the pin selection, GPIO, PWM and DAC models it holds by
 * reference. chip_volts is asked first; level and volts then fall back to the outside source, and
 * after that to the pull resistors. No result is cached, so a changed register shows in the next
 * query.
 */
#include "sim/Nets.h"

namespace sim {

using namespace lpc1768;

std::optional<double> Nets::chip_volts(PinIndex pin) const {
    auto volts_of = [](bool high) { return high ? kSupplyVolts : 0.0; };
    if (pins_.function(pin) == FUNC_GPIO) {
        if (!gpio_.output(pin)) return std::nullopt;
        bool high = gpio_.latch(pin);
        // An open-drain pin only pulls low: a latched 1 lets go of the net, so an outside source
        // or a pull resistor decides its level.
        if (high && pins_.open_drain(pin)) return std::nullopt;
        return volts_of(high);
    }
    const PinFunction* routed = pins_.routed(pin);
    if (routed == nullptr) return std::nullopt;
    switch (routed->kind) {
    case SignalKind::tx: return volts_of(true);  // an idle transmitter is high
    case SignalKind::pwm: return volts_of(pwm_.output(routed->unit));
    // Dividing by one more than the largest code keeps full scale one step below the supply.
    case SignalKind::dac: return kSupplyVolts * dac_.value() / (DACR_VALUE_MAX + 1);
    case SignalKind::sck:
    case SignalKind::mosi: return volts_of(false);
    case SignalKind::ssel: return volts_of(true);
    default: return std::nullopt;  // inputs, and the open-drain I2C lines released
    }
}

Level Nets::level(PinIndex pin) const {
    std::optional<double> volts = chip_volts(pin);
    if (!volts) volts = outside_[pin];
    // A voltage wins over the resistors below: from outside, 2 V reads high and 1 V reads low,
    // even against a pull-up.
    if (volts) return *volts >= kHighThresholdVolts ? Level::High : Level::Low;
    if (board_pull_ups_[pin]) return Level::High;
    switch (pins_.pull(pin)) {
    case Pull::Up: return Level::High;
    case Pull::Down: return Level::Low;
    default: return Level::Floating;
    }
}

double Nets::volts(PinIndex pin) const {
    if (std::optional<double> volts = chip_volts(pin)) return *volts;
    if (outside_[pin]) return *outside_[pin];
    // Nothing drives the net here, so level can only report the resistors; a floating net gives 0
    // V.
    return level(pin) == Level::High ? kSupplyVolts : 0.0;
}

uint32_t Nets::port_levels(unsigned port) const {
    uint32_t levels = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (level(port * 32 + bit) == Level::High) levels |= 1u << bit;
    }
    return levels;
}

std::string Nets::function_name(PinIndex pin) const {
    uint32_t selected = pins_.function(pin);
    if (selected == FUNC_GPIO) return gpio_.output(pin) ? "gpio-out" : "gpio-in";
    const PinFunction* routed = pins_.routed(pin);
    if (routed == nullptr) return "alt" + std::to_string(selected);
    const std::string unit = std::to_string(routed->unit);
    const std::string kind = signal_kind_name(routed->kind);
    switch (routed->kind) {
    case SignalKind::tx:
    case SignalKind::rx: return "uart" + unit + "-" + kind;
    case SignalKind::adc: return "adc0." + unit;
    case SignalKind::dac: return "dac";
    case SignalKind::pwm: return "pwm1." + unit;
    case SignalKind::sda:
    case SignalKind::scl: return "i2c" + unit + "-" + kind;
    default: return "ssp" + unit + "-" + kind;  // sck, ssel, miso, mosi
    }
}

}  // namespace sim
