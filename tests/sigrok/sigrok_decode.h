#ifndef KESTREVANE_TESTS_SIGROK_SIGROK_DECODE_H
#define KESTREVANE_TESTS_SIGROK_SIGROK_DECODE_H

// sigrok-cli's protocol decoders on a trace, read back as text: decoders that are not ours check
// the wire level. sigrok-cli exits 0 whatever it makes of a file (frame errors, unknown channel
// names), so callers check what it decodes, never its status.

#include <string>
#include <vector>

namespace kestrevane::testing {

// sigrok reads a 1 ns timescale as 1 GHz samples. For the buses it shortens stretches without a
// change to 1 ms (longer than any character of theirs), so the idle time between commands costs
// nothing; the PWM's periods need them whole. (Its downsample option loses a clock edge.)
constexpr const char* kBusInput = "vcd:compress=1000000";
constexpr const char* kTimedInput = "vcd";

// What sigrok-cli prints for `decoder` (its -P argument) and the annotations `shown` (its -A).
std::string sigrok(const std::string& vcd, const std::string& decoder, const std::string& shown,
                   const char* input = kBusInput);
// The hex values of lines like "uart-1: 4B", "spi-1: 1234" or "i2c-1: Data write: 40", in order.
std::vector<unsigned> decoded_values(const std::string& decoded);
// The bytes a UART decoder finds on `pin` with `options` (e.g. "baudrate=57600").
std::string uart_bytes(const std::string& vcd, const std::string& pin, const std::string& options);

}  // namespace kestrevane::testing

#endif
