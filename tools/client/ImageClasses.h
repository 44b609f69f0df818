#ifndef KESTREVANE_TOOLS_CLIENT_IMAGECLASSES_H
#define KESTREVANE_TOOLS_CLIENT_IMAGECLASSES_H

#include <array>
#include <string_view>

namespace kestrevane {

// The classes the image registers, in the order its full listing names them (Base last). The
// board itself is the authority; this list is only what the client checks, class by class,
// when so many objects exist that the 255 characters of the full listing end before the
// classes do.
inline constexpr std::array<std::string_view, 13> kImageClasses = {
    "Serial",       "BusInOut",   "BusIn",     "BusOut",   "SPI",      "Timer", "PwmOut",
    "DigitalInOut", "DigitalOut", "DigitalIn", "AnalogOut", "AnalogIn", "Base",
};

}  // namespace kestrevane

#endif
