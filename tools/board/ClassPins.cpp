/*
 * Holds one table from class name to the pin roles its "new" takes, and answers each query from
 * it. Callers look up a class's roles first, then pass a role to fits() or pin_words_for() to
 * learn which pins it accepts. The tables are built once on first use and returned by reference.
 */
#include "tools/board/ClassPins.h"

namespace kestrevane::board {

using lpc1768::SignalKind;

namespace {

// A role with no kind set, which fits() accepts on every pin.
const PinRole kAny{};
PinRole of(SignalKind kind) { return PinRole{kind}; }

struct ClassRow {
    const char* name;
    std::vector<PinRole> roles;
};

const std::vector<ClassRow>& class_rows() {
    static const std::vector<ClassRow> rows = {
        {"DigitalIn", {kAny}},
        {"DigitalOut", {kAny}},
        {"DigitalInOut", {kAny}},
        {"AnalogIn", {of(SignalKind::adc)}},
        {"AnalogOut", {of(SignalKind::dac)}},
        {"PwmOut", {of(SignalKind::pwm)}},
        {"SPI", {of(SignalKind::mosi), of(SignalKind::miso), of(SignalKind::sck)}},
        {"Serial", {of(SignalKind::tx), of(SignalKind::rx)}},
        {"BusIn", std::vector<PinRole>(kBusPins, kAny)},
        {"BusOut", std::vector<PinRole>(kBusPins, kAny)},
        {"BusInOut", std::vector<PinRole>(kBusPins, kAny)},
    };
    return rows;
}

}  // namespace

const std::vector<PinRole>& pin_roles_of_new(std::string_view class_name) {
    static const std::vector<PinRole> none;
    for (const ClassRow& row : class_rows()) {
        if (class_name == row.name) return row.roles;
    }
    // A shared empty list, so the returned reference stays valid for an unknown class too.
    return none;
}

const std::vector<std::string>& classes_with_pins() {
    // Derived from the table's rows, so a class added there appears here in the same order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ClassRow& row : class_rows()) all.push_back(row.name);
        return all;
    }();
    return names;
}

bool fits(const PinRole& role, unsigned port, unsigned bit) {
    // The test for an empty kind must come first, because the right side dereferences it.
    return !role.kind || lpc1768::carries(static_cast<uint8_t>(port), static_cast<uint8_t>(bit), *role.kind);
}

std::vector<std::string> pin_words_for(const PinRole& role) {
    std::vector<std::string> words;
    for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) {
        if (fits(role, pin.port, pin.bit)) words.push_back(pin.word);
    }
    return words;
}

}  // namespace kestrevane::board
