/*
 * Builds the board's pin tables and hands out references to them. The 40-entry module list merges
 * a fixed set of pins with the board description's numbered ones; the LED, console and watched
 * lists are pin words from the same description, picked by kind or taken whole. A command's pin
 * word is looked up by the pin it parses to. Each table is a function-local static, built on first
 * use and unchanged afterwards, so threads can share it.
 */
#include "tools/view/ModulePins.h"

#include "chip/board_pins.h"
#include "sim/ProbeText.h"

namespace kestrevane::view {

namespace {

// The module's pins that carry no port pin; 5 to 30 are the board's numbered pins.
constexpr ModulePin kOtherPins[] = {
    {1, "GND", PinKind::power}, {2, "VIN", PinKind::power}, {3, "VB", PinKind::power},   {4, "nR", PinKind::other},
    {31, "D+", PinKind::other}, {32, "D-", PinKind::other}, {33, "TD+", PinKind::other}, {34, "TD-", PinKind::other},
    {35, "RD+", PinKind::other}, {36, "RD-", PinKind::other}, {37, "IF+", PinKind::other}, {38, "IF-", PinKind::other},
    {39, "VU", PinKind::power}, {40, "VOUT", PinKind::power},
};

std::vector<std::string> words_of(lpc1768::BoardPinKind kind) {
    std::vector<std::string> words;
    for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) {
        if (pin.kind == kind) words.push_back(pin.word);
    }
    return words;
}

}  // namespace

const std::array<ModulePin, 40>& module_pins() {
    static const std::array<ModulePin, 40> pins = [] {
        std::array<ModulePin, 40> all{};
        // A slot is the pin number less one: GND, pin 1, goes to all[0] and VOUT, pin 40, to
        // all[39].
        for (const ModulePin& pin : kOtherPins) all[pin.number - 1] = pin;
        int number = lpc1768::FIRST_NUMBERED_PIN;
        for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) {
            if (pin.kind != lpc1768::BoardPinKind::numbered) continue;
            // Numbers follow the order of BOARD_PINS, so reordering its numbered entries would
            // move their names to other module pins.
            all[number - 1] = {number, pin.word, PinKind::io};
            ++number;
        }
        return all;
    }();
    return pins;
}

const std::vector<std::string>& leds() {
    static const std::vector<std::string> words = words_of(lpc1768::BoardPinKind::led);
    return words;
}

const std::vector<std::string>& console_pins() {
    static const std::vector<std::string> words = words_of(lpc1768::BoardPinKind::console);
    return words;
}

const std::vector<std::string>& watched_pins() {
    static const std::vector<std::string> pins = [] {
        std::vector<std::string> names;
        for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) names.push_back(pin.word);
        return names;
    }();
    return pins;
}

std::optional<std::string> watched_pin_name(const std::string& word) {
    std::optional<sim::PinIndex> named = sim::parse_pin(word);
    if (!named) return std::nullopt;
    for (const std::string& pin : watched_pins()) {
        // Parsed pins are compared, not text, so another spelling still returns the list's own
        // word.
        if (sim::parse_pin(pin) == named) return pin;
    }
    return std::nullopt;
}

}  // namespace kestrevane::view
