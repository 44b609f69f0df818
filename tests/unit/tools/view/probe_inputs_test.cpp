/*
 * Checks the text of the requests built for the probe from a page's inputs: drive a pin, set a
 * voltage, send text to a UART. Good inputs must give one exact request line, and bad ones must
 * throw InputError instead of producing a request.
 */
#include <gtest/gtest.h>

#include "tools/view/ProbeInputs.h"

namespace kestrevane::view {
namespace {

TEST(ProbeInputs, TheRequestsTheProbeGets) {
    EXPECT_EQ(drive_request("p8", "0"), "drive p8 0");
    EXPECT_EQ(drive_request("LED1", "1"), "drive LED1 1");
    EXPECT_EQ(drive_request("USBRX", "off"), "drive USBRX off");
    // Volts are written with four decimals whatever the input's form: 1.65 becomes 1.6500 and 0
    // becomes 0.0000. Both ends, 0 and 3.3, are accepted.
    EXPECT_EQ(voltage_request("p15", "1.65"), "voltage p15 1.6500");
    EXPECT_EQ(voltage_request("p20", "0"), "voltage p20 0.0000");
    EXPECT_EQ(voltage_request("p20", "3.3"), "voltage p20 3.3000");
    EXPECT_EQ(uart_send_request("1", "hi"), "uart 1 send hi");
}

// The page's text is the outside world's: it must arrive as bytes on the UART, never as a
// second request or an escape of its own making.
TEST(ProbeInputs, UartTextStaysOneRequest) {
    // The newline leaves as a backslash and an n, so "level p5" stays text and does not start a
    // line of its own.
    EXPECT_EQ(uart_send_request("3", "a\nlevel p5\n"), "uart 3 send a\\nlevel p5\\n");
    EXPECT_EQ(uart_send_request("2", "\\x41"), "uart 2 send \\\\x41");
    // The length 2 is needed: without it the string would end at the NUL byte and be empty.
    EXPECT_EQ(uart_send_request("2", std::string("\0\xff", 2)), "uart 2 send \\x00\\xff");
    EXPECT_EQ(uart_send_request("1", ""), "uart 1 send ");
}

TEST(ProbeInputs, RefusedInputs) {
    struct Case {
        const char* what;
        // The three builders share this signature, so one table can hold cases for them all.
        std::string (*make)(const std::string&, const std::string&);
        std::string first, second;
    } cases[] = {
        {"unknown pin", drive_request, "p4", "1"},
        {"port pin without a board name", drive_request, "P1_24", "1"},
        {"a second request after the pin", drive_request, "p8\ndrive p9", "1"},
        {"a request in the value", drive_request, "p8", "1\nlevel p8"},
        {"a level that is no level", drive_request, "p8", "z"},
        {"too many volts", voltage_request, "p15", "3.31"},
        {"negative volts", voltage_request, "p15", "-0.1"},
        {"not a number", voltage_request, "p15", "1.6V"},
        {"no number", voltage_request, "p15", ""},
        {"not finite", voltage_request, "p15", "nan"},
        {"the console's UART", uart_send_request, "0", "x"},
        {"no such UART", uart_send_request, "4", "x"},
        {"UART with a request in it", uart_send_request, "1 send x\nlevel p5", "x"},
        {"too much text", uart_send_request, "1", std::string(kMaxUartText + 1, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.make(c.first, c.second), InputError) << c.what;
    }
}

}  // namespace
}  // namespace kestrevane::view
