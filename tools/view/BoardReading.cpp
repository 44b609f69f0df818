/*
 * Turns the probe's text answers into values and those values into JSON for the page. A reading or
 * a batch of traffic is given up at the first request without an answer, so a caller does not get
 * a half-filled one. Traffic is added to a TrafficTail, which carries the recent bytes and frames
 * over from one look to the next, while a BoardReading is made from scratch each time.
 */
#include "tools/view/BoardReading.h"

#include <cstdlib>
#include <sstream>

#include "sim/ProbeText.h"
#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

// These counts index the arrays of BoardReading, Traffic and TrafficTail without a bounds check,
// so they have to agree with the sizes 4 and 2 declared there.
constexpr unsigned kUarts = 4;
constexpr unsigned kSpiDevices = 2;

// Reading stops at the first word that is not a number: "200 50 x 7" gives {200, 50}, and an empty
// text gives an empty list.
std::vector<unsigned long> numbers(const std::string& text) {
    std::vector<unsigned long> out;
    std::istringstream in(text);
    for (unsigned long value; in >> value;) out.push_back(value);
    return out;
}

// The probe's log joins frames with "; ".
std::vector<std::string> frames(const std::string& log) {
    // For "a; b" the first find gives 1, so "a" is stored and `at` becomes 3; the second finds
    // nothing, so the rest, "b", is stored and the loop ends. An empty log gives no frames rather
    // than one empty frame.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find("; ", at);
        out.push_back(log.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return out;
}

}  // namespace

std::optional<BoardReading> read_board(const ProbeAsk& ask) {
    BoardReading reading;
    for (const std::string& pin : watched_pins()) {
        std::optional<std::string> function = ask("function " + pin);
        std::optional<std::string> level = ask("level " + pin);
        if (!function || !level) return std::nullopt;
        reading.pins[pin] = {*function, *level};
    }
    std::optional<std::string> lcd = ask("lcd");
    std::optional<std::string> pwm = ask("pwm");
    std::optional<std::string> dac = ask("dac");
    std::optional<std::string> state = ask("state");
    if (!lcd || !pwm || !dac || !state) return std::nullopt;
    // The probe shows a '|' inside a line as '?', so the first one separates the lines.
    std::size_t bar = lcd->find('|');
    // "Hello|World" becomes {"Hello", "World"}. Without a bar, substr(0, npos) takes the whole
    // text as the first line and the second is empty.
    reading.display = {lcd->substr(0, bar), bar == std::string::npos ? "" : lcd->substr(bar + 1)};
    reading.pwm = numbers(*pwm);
    reading.dac = std::strtoul(dac->c_str(), nullptr, 10);
    reading.state = *state;
    for (unsigned n = 0; n < kUarts; ++n) {
        std::optional<std::string> baud = ask("uart " + std::to_string(n) + " baud");
        if (!baud) return std::nullopt;
        reading.uart_baud[n] = *baud;
    }
    return reading;
}

std::optional<Traffic> read_traffic(const ProbeAsk& ask) {
    Traffic traffic;
    for (unsigned n = 0; n < kUarts; ++n) {
        // Asking takes the bytes from the probe, so what was read before a later request fails is
        // lost with the discarded batch.
        std::optional<std::string> sent = ask("uart " + std::to_string(n) + " sent");
        if (!sent) return std::nullopt;
        traffic.uart_sent[n] = *sent;
    }
    for (unsigned n = 0; n < kSpiDevices; ++n) {
        std::optional<std::string> log = ask("spi " + std::to_string(n) + " log");
        if (!log) return std::nullopt;
        traffic.spi_frames[n] = frames(*log);
    }
    return traffic;
}

void TrafficTail::add(const Traffic& traffic) {
    for (unsigned n = 0; n < kUarts; ++n) {
        // Unescaped before the cut, so the limit counts raw bytes and cannot split an escape. With
        // 60 bytes kept and 10 new ones, the oldest 6 go. Text that does not unescape adds
        // nothing.
        uart_[n] += sim::c_unescape(traffic.uart_sent[n]).value_or("");
        if (uart_[n].size() > kUartBytes) uart_[n].erase(0, uart_[n].size() - kUartBytes);
    }
    for (unsigned n = 0; n < kSpiDevices; ++n) {
        for (const std::string& frame : traffic.spi_frames[n]) {
            spi_[n].push_back(frame);
            if (spi_[n].size() > kSpiFrames) spi_[n].pop_front();
        }
    }
}

nlohmann::json TrafficTail::to_json() const {
    nlohmann::json out;
    // Escaped as the probe shows them: the bytes need not be text.
    out["uart_sent"] = nlohmann::json::array();
    for (const std::string& bytes : uart_) out["uart_sent"].push_back(sim::c_escape(bytes));
    out["spi_frames"] = nlohmann::json::array();
    for (const auto& frames : spi_) out["spi_frames"].push_back(std::vector<std::string>(frames.begin(), frames.end()));
    return out;
}

nlohmann::json to_json(const BoardReading& reading) {
    // Started as an object so that a reading without pins gives {} rather than null.
    nlohmann::json pins = nlohmann::json::object();
    for (const auto& [name, pin] : reading.pins) pins[name] = {{"function", pin.function}, {"level", pin.level}};
    return {{"pins", pins},
            {"display", reading.display},
            {"pwm", reading.pwm},
            {"dac", reading.dac},
            {"uart_baud", reading.uart_baud},
            {"state", reading.state}};
}

std::string json_line(const nlohmann::json& value) {
    // The indent of -1 puts the value on one line, and line breaks inside strings come out
    // escaped. The default error handler would throw on bytes that are not UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestrevane::view
