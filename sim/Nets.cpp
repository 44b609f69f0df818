#include "sim/Nets.h"

#include <cctype>
#include <cstring>

namespace sim {

using namespace lpc1768;

namespace {

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The digit that ends a signal name: the channel of PWM1.3, the unit of TXD2.
unsigned last_digit(const char* signal) { return static_cast<unsigned>(signal[std::strlen(signal) - 1] - '0'); }

std::string lower(const char* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return out;
}

}  // namespace

std::optional<double> Nets::chip_volts(PinIndex pin) const {
    auto volts_of = [](bool high) { return high ? kSupplyVolts : 0.0; };
    if (pins_.function(pin) == FUNC_GPIO) {
        if (!gpio_.output(pin)) return std::nullopt;
        bool high = gpio_.latch(pin);
        if (high && pins_.open_drain(pin)) return std::nullopt;
        return volts_of(high);
    }
    const PinFunction* routed = pins_.routed(pin);
    if (routed == nullptr) return std::nullopt;
    const char* signal = routed->signal;
    if (starts_with(signal, "TXD")) return volts_of(true);  // an idle transmitter is high
    if (starts_with(signal, "PWM1.")) return volts_of(pwm_.output(last_digit(signal)));
    if (starts_with(signal, "AOUT")) return kSupplyVolts * dac_.value() / (DACR_VALUE_MAX + 1);
    if (starts_with(signal, "SCK") || starts_with(signal, "MOSI")) return volts_of(false);
    if (starts_with(signal, "SSEL")) return volts_of(true);
    return std::nullopt;  // inputs, and the open-drain I2C lines released
}

Level Nets::level(PinIndex pin) const {
    std::optional<double> volts = chip_volts(pin);
    if (!volts) volts = outside_[pin];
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
    const char* signal = routed->signal;
    std::string unit = std::to_string(last_digit(signal));
    if (starts_with(signal, "TXD")) return "uart" + unit + "-tx";
    if (starts_with(signal, "RXD")) return "uart" + unit + "-rx";
    if (starts_with(signal, "AD0.")) return "adc0." + unit;
    if (starts_with(signal, "AOUT")) return "dac";
    if (starts_with(signal, "PWM1.")) return "pwm1." + unit;
    if (starts_with(signal, "SDA") || starts_with(signal, "SCL")) return "i2c" + unit + "-" + lower(signal, 3);
    // SCK0, SSEL1, MISO0, MOSI1
    return "ssp" + unit + "-" + lower(signal, std::strlen(signal) - 1);
}

}  // namespace sim
