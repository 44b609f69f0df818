/*
 * Turns the page's input fields into probe request strings. Each builder checks its fields first
 * and assembles the text last, so a bad field ends in an InputError and never in a partial
 * request.
 */
#include "tools/view/ProbeInputs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/ProbeText.h"
#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

constexpr double kSupplyVolts = 3.3;

// Matches by exact spelling, so another name for the same pin is refused.
const std::string& known_pin(const std::string& pin) {
    for (const std::string& watched : watched_pins()) {
        if (pin == watched) return watched;
    }
    throw InputError("no pin \"" + pin + "\" on this board");
}

}  // namespace

std::string drive_request(const std::string& pin, const std::string& value) {
    const std::string& name = known_pin(pin);
    if (value != "0" && value != "1" && value != "off") throw InputError("a pin is driven 0, 1 or off, not \"" + value + "\"");
    return "drive " + name + " " + value;
}

std::string voltage_request(const std::string& pin, const std::string& volts) {
    const std::string& name = known_pin(pin);
    char* end = nullptr;
    double value = std::strtod(volts.c_str(), &end);
    // `*end` catches trailing text, as in "1.5V"; isfinite catches "nan", which would slip through
    // both range comparisons.
    if (volts.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > kSupplyVolts) {
        throw InputError("an analog input takes 0 to 3.3 V, not \"" + volts + "\"");
    }
    char text[16];
    // "1.65" becomes "1.6500"; the range check above keeps the text well inside the buffer.
    std::snprintf(text, sizeof text, "%.4f", value);
    return "voltage " + name + " " + text;
}

std::string uart_send_request(const std::string& uart, const std::string& text) {
    if (uart != "1" && uart != "2" && uart != "3") {
        throw InputError("text goes to UART 1, 2 or 3 (UART 0 is the console), not \"" + uart + "\"");
    }
    if (text.size() > kMaxUartText) {
        throw InputError("at most " + std::to_string(kMaxUartText) + " characters go to a UART at once");
    }
    return "uart " + uart + " send " + sim::c_escape(text);
}

}  // namespace kestrevane::view
