#ifndef KESTREVANE_TOOLS_VIEW_PROBEINPUTS_H
#define KESTREVANE_TOOLS_VIEW_PROBEINPUTS_H

// The page's inputs as probe requests. What the page sends comes from outside: only a watched
// pin, a known value and escaped text make a request, so nothing typed can add a request of
// its own or reach anything but the board's outside world.

#include <stdexcept>
#include <string>

namespace kestrevane::view {

// An input the board page cannot pass on; what() says why, for the page to show.
class InputError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The longest text sent to a UART in one go.
constexpr std::size_t kMaxUartText = 1000;

// "drive PIN 0|1|off": an outside driver on a digital input.
std::string drive_request(const std::string& pin, const std::string& value);
// "voltage PIN VOLTS": 0 to 3.3 V on an analog input.
std::string voltage_request(const std::string& pin, const std::string& volts);
// "uart N send TEXT" for UART 1 to 3 (UART 0 is the console, typed in its own pane).
std::string uart_send_request(const std::string& uart, const std::string& text);

}  // namespace kestrevane::view

#endif
