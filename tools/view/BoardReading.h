#ifndef KESTREVANE_TOOLS_VIEW_BOARDREADING_H
#define KESTREVANE_TOOLS_VIEW_BOARDREADING_H

// One look at the virtual board through its probe, and what the page is told about it.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrevane::view {

// A probe request and its answer; no value when the board did not answer.
using ProbeAsk = std::function<std::optional<std::string>(const std::string& request)>;

struct PinReading {
    std::string function;  // as the probe names it: gpio-in, pwm1.1, adc0.0, ...
    std::string level;     // 0, 1 or z
};

struct BoardReading {
    std::map<std::string, PinReading> pins;  // every watched pin
    std::array<std::string, 2> display;      // the two visible lines
    std::vector<unsigned long> pwm;          // PERIOD MR1 ... MR6, in counter ticks
    unsigned long dac = 0;                   // 0-1023
    std::array<std::string, 4> uart_baud;
    std::string state;                       // running, or halted STATUS
};

// What the probe's takes return since the last look: UART bytes sent and SPI frames.
struct Traffic {
    std::array<std::string, 4> uart_sent;  // C-escaped, as the probe gives them
    std::array<std::vector<std::string>, 2> spi_frames;
};

// Asks the probe everything the page shows. No value when any request went unanswered (the
// board has gone).
std::optional<BoardReading> read_board(const ProbeAsk& ask);
std::optional<Traffic> read_traffic(const ProbeAsk& ask);

// The tail of each peripheral's traffic that the page keeps showing.
class TrafficTail {
public:
    static constexpr std::size_t kUartBytes = 64;
    static constexpr std::size_t kSpiFrames = 8;

    void add(const Traffic& traffic);
    void clear() { *this = TrafficTail(); }
    nlohmann::json to_json() const;

private:
    std::array<std::string, 4> uart_;  // raw bytes
    std::array<std::deque<std::string>, 2> spi_;
};

nlohmann::json to_json(const BoardReading& reading);

// One line of JSON for an event or an answer; bytes from the board that are not UTF-8 are
// replaced, never allowed to break the stream.
std::string json_line(const nlohmann::json& value);

}  // namespace kestrevane::view

#endif
