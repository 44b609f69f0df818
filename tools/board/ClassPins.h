#ifndef KESTREVANE_TOOLS_BOARD_CLASSPINS_H
#define KESTREVANE_TOOLS_BOARD_CLASSPINS_H

// Which pins the "new" of each class takes, read from the board description (chip/board.h):
// the pin maps of the hardware layer accept only the pins whose function table has the
// signal, so a host tool can offer and check exactly those.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/board_pins.h"

namespace kestrevane::board {

inline constexpr int kBusPins = 16;

// One pin argument of a "new": any port pin (the digital classes drive pins as GPIO), or only
// a pin that carries a signal of `kind`.
struct PinRole {
    std::optional<lpc1768::SignalKind> kind;
    // "gpio" for any pin, else the signal kind's name ("pwm", "tx", ...).
    const char* name() const { return kind ? lpc1768::signal_kind_name(*kind) : "gpio"; }
};

// The pin arguments of CLASS's "new", in order (SPI: mosi, miso, sclk; Serial: tx, rx; a bus:
// 16 of any pin); empty for Timer and for a class without pins or unknown here.
const std::vector<PinRole>& pin_roles_of_new(std::string_view class_name);

// The class names this file knows, in the firmware's listing order.
const std::vector<std::string>& classes_with_pins();

// True when port pin P<port>_<bit> may take the role.
bool fits(const PinRole& role, unsigned port, unsigned bit);

// The board's pin words (p5 .. USBRX, in the board's order) whose pins may take the role.
std::vector<std::string> pin_words_for(const PinRole& role);

}  // namespace kestrevane::board

#endif
