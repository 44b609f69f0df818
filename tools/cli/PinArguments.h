#ifndef KESTREVANE_TOOLS_CLI_PINARGUMENTS_H
#define KESTREVANE_TOOLS_CLI_PINARGUMENTS_H

#include <string>
#include <vector>

#include "tools/board/ClassPins.h"

namespace kestrevane::cli {

inline constexpr int kBusPins = board::kBusPins;

// How many of the leading arguments of CLASS's "new" are pins (board::pin_roles_of_new says
// which pins each may be): 1 for the digital, analog and PWM classes, 3 for SPI (mosi, miso,
// sclk), 2 for Serial (tx, rx), 16 for the buses, 0 for Timer and for any class not known.
int pin_arguments_of_new(const std::string& class_name);

// The pin words of the board description (p5 to p30, LED1 to LED4, USBTX, USBRX) and NC.
const std::vector<std::string>& pin_words();

// One pin argument of a "new" line, as the board reads it.
struct PinArgument {
    std::string word;  // as typed; empty where the list ended
    bool names_no_pin;  // the board reads NC for it although it is not the word NC
    bool lacks_function = false;  // a port pin that cannot carry the signal its place wants
};

// The pin arguments of "new" in `arguments` (the text after the method), read with the
// board's own codecs: at most `count`, up to the first empty word.
std::vector<PinArgument> pin_arguments(const std::string& arguments, int count);
// The same for CLASS, each checked against what its place takes (a PwmOut's pin must carry
// PWM: the chip's pin map refuses any other, and the board stops).
std::vector<PinArgument> pin_arguments_of(const std::string& class_name, const std::string& arguments);

// The words to offer for pin argument `index` of CLASS's "new": the pins that can take it
// (and NC where any pin goes).
std::vector<std::string> pin_words_of_new(const std::string& class_name, std::size_t index);

}  // namespace kestrevane::cli

#endif
