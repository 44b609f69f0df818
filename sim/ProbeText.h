#ifndef KESTREVANE_SIM_PROBETEXT_H
#define KESTREVANE_SIM_PROBETEXT_H

// The text forms the probe reads and writes.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/PinConnect.h"

namespace sim {

// A pin by its board word (chip/board.h: p5..p30, LED1..LED4, USBTX, USBRX) or as P0_0..P4_31.
std::optional<PinIndex> parse_pin(const std::string& text);
// The pin as the board names it (p21, LED1, USBTX), or P1_19 for a pin with no such name.
std::string pin_text(PinIndex pin);
// C escapes (\n \r \t \\ \" \' \a \b \f \v \0, \xHH, octal \ooo); nullopt for a malformed one.
std::optional<std::string> c_unescape(const std::string& text);
// Printable ASCII stays, except backslash; everything else becomes an escape.
std::string c_escape(const std::string& bytes);
// A whole decimal number in range, or nullopt.
std::optional<unsigned long> parse_decimal(const std::string& text, unsigned long max);

}  // namespace sim

#endif
