#ifndef KESTREVANE_TOOLS_CLI_PINARGUMENTS_H
#define KESTREVANE_TOOLS_CLI_PINARGUMENTS_H

#include <string>
#include <vector>

namespace kestrevane::cli {

inline constexpr int kBusPins = 16;

// How many of the leading arguments of CLASS's "new" are pins: 1 for the digital, analog and
// PWM classes, 3 for SPI (mosi, miso, sclk), 2 for Serial (tx, rx), 16 for the buses, 0 for
// Timer and for any class this tool does not know.
int pin_arguments_of_new(const std::string& class_name);

// The pin words of the board: p5 to p30, LED1 to LED4, USBTX, USBRX and NC.
const std::vector<std::string>& pin_words();

// One pin argument of a "new" line, as the board reads it.
struct PinArgument {
    std::string word;  // as typed; empty where the list ended
    bool names_no_pin;  // the board reads NC for it although it is not the word NC
};

// The pin arguments of "new" in `arguments` (the text after the method), read with the
// board's own codecs: at most `count`, up to the first empty word.
std::vector<PinArgument> pin_arguments(const std::string& arguments, int count);

}  // namespace kestrevane::cli

#endif
