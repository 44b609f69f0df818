#include "tools/front/PinEcho.h"

#include "sim/ProbeText.h"

namespace front {

std::string pin_echo_line(unsigned pin, bool high) {
    const std::string name = sim::pin_text(pin);
    if (name.compare(0, 3, "LED") == 0) return "led: " + name + (high ? " on\n" : " off\n");
    return "pin: " + name + (high ? " 1\n" : " 0\n");
}

}  // namespace front
