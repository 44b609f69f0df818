#ifndef KESTREVANE_TOOLS_VIEW_MODULEPINS_H
#define KESTREVANE_TOOLS_VIEW_MODULEPINS_H

// The board as the page draws it: the module's 40 pins and the pins the probe watches.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrevane::view {

enum class PinKind {
    io,     // a port pin the firmware can use, named as commands name it
    power,  // supply and ground
    other,  // reset, USB and Ethernet: not modelled by the virtual board
};

struct ModulePin {
    int number;        // 1-20 down the left side, 21-40 up the right side
    const char* name;  // as printed beside the pin
    PinKind kind;
};

const std::array<ModulePin, 40>& module_pins();

// The LEDs and the console's two pins, as the board description (chip/board.h) names them.
const std::vector<std::string>& leds();
const std::vector<std::string>& console_pins();

// The pins the probe is asked about on every look: every pin word of the board description,
// the module's io pins, the four LEDs and the console's two pins.
const std::vector<std::string>& watched_pins();

// The watched pin that a pin word of a command names ("P2_5" and "p21" are one pin), or no
// value for a word that names none of them.
std::optional<std::string> watched_pin_name(const std::string& word);

}  // namespace kestrevane::view

#endif
