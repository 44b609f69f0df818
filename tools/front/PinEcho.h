#ifndef KESTREVANE_TOOLS_FRONT_PIN_ECHO_H
#define KESTREVANE_TOOLS_FRONT_PIN_ECHO_H

// Shows on a terminal what the firmware drives: "led: LED1 on" for the board's LEDs, and
// "pin: p21 1" for any other pin it drives as a GPIO output.

#include <string>

namespace front {

// The line for `pin` (32 * port + bit) now at `high`, with its line feed.
std::string pin_echo_line(unsigned pin, bool high);

}  // namespace front

#endif
