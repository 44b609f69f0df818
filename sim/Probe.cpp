/*
 * Answers one text request about the simulated board with one line of text, errors included.
 * answer_probe splits the request into words and picks a helper by the first one; the helper
 * checks the remaining words, acts on the Board::Model it is given and formats the result. Nothing
 * is kept here between requests: the state lives in the model, and the engine's measurements
 * arrive ready-made in EngineReadings. probe_changes_inputs splits a request the same way but
 * touches no board; it judges by the words alone whether the request acts on the firmware's inputs
 * or the clock.
 */
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "sim/BoardModel.h"
#include "sim/ProbeText.h"

namespace sim {

namespace {

// One line, as every answer is; docs/probe.md says what each request answers.
constexpr const char* kHelp =
    "requests: level PIN; drive PIN 0|1|off; function PIN; voltage PIN VOLTS; dac; pwm; lcd; "
    "uart N baud; uart N send TEXT; uart N sent; uart N arrived; uart N transmitted; uart N lost; uart N fault framing|parity|break|lost|noise [BYTE]|overrun; "
    "spi N reply HEX...; spi N log; time; time advance US; fault hard|bus|usage|nmi; trace start [PINS]; trace stop; state; changed [COUNT]; instructions; heap; stack; help";

// Splits at any run of whitespace, so no word is empty or holds a space. Blank text gives an empty
// vector, which callers must test for before they read w[0].
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::string level_text(Level level) {
    switch (level) {
    case Level::High: return "1";
    case Level::Low: return "0";
    default: return "z";
    }
}

// What the display shows, safe for one probe line: the separator and unprintable codes as '?'.
std::string printable(const std::string& line) {
    std::string out = line;
    for (char& c : out) {
        unsigned char code = static_cast<unsigned char>(c);
        if (code < 0x20 || code >= 0x7F || c == '|') c = '?';
    }
    return out;
}

std::optional<double> parse_volts(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double volts = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "1.65V" stops strtod at the V and is refused. The range
    // test is written as a negated "inside" because strtod also accepts "nan", for which both
    // comparisons are false.
    if (*end != '\0' || !(volts >= 0.0 && volts <= Nets::kSupplyVolts)) return std::nullopt;
    return volts;
}

std::optional<std::vector<uint32_t>> parse_frames(const std::vector<std::string>& texts, std::size_t first) {
    std::vector<uint32_t> frames;
    for (std::size_t i = first; i < texts.size(); ++i) {
        std::string digits = texts[i];
        // The prefix goes before the length is checked, so 0x9F3A counts as four digits, the most
        // a frame may have; that keeps each frame within 0xFFFF.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
        if (digits.empty() || digits.size() > 4) return std::nullopt;
        char* end = nullptr;
        unsigned long frame = std::strtoul(digits.c_str(), &end, 16);
        // strtoul accepts a sign and would wrap "-1" to a huge value, so signs are refused by
        // hand.
        if (*end != '\0' || digits[0] == '-' || digits[0] == '+') return std::nullopt;
        frames.push_back(static_cast<uint32_t>(frame));
    }
    if (frames.empty()) return std::nullopt;
    return frames;
}

// The text after the first `count` words, as typed (for `uart N send TEXT`).
std::string rest_after_words(const std::string& text, unsigned count) {
    // Each round skips the spaces before a word and stops at the space after it. Just that one
    // space is dropped at the end, so "uart 0 send  hi" with two spaces keeps one in front of
    // "hi". A request that ends with the last counted word gives an empty string.
    std::size_t at = 0;
    for (unsigned i = 0; i < count; ++i) {
        at = text.find_first_not_of(' ', at);
        at = text.find(' ', at);
        if (at == std::string::npos) return "";
    }
    return text.substr(at + 1);
}

struct FaultName {
    const char* name;
    LineFault fault;
};

constexpr FaultName kFaultNames[] = {
    {"framing", LineFault::framing}, {"parity", LineFault::parity},   {"break", LineFault::brk},
    {"lost", LineFault::lost},       {"noise", LineFault::noise},     {"overrun", LineFault::overrun},
};

constexpr const char* kFaultUsage = "error: usage: uart N fault framing|parity|break|lost|noise [BYTE]|overrun";
constexpr unsigned long kNoiseByte = 0xFF;  // a glitch on the idle (high) line: a start bit, then ones

// `uart N fault KIND [BYTE]`: w[3] is the kind, w[4] the noise byte.
std::string answer_fault(Uart& uart, const std::vector<std::string>& w) {
    if (w.size() < 4) return kFaultUsage;
    for (const FaultName& entry : kFaultNames) {
        if (w[3] != entry.name) continue;
        // The byte doubles as the validity flag. "noise" alone keeps 0xFF and "noise 65" gives 65,
        // while "noise 300", "parity 1" or a sixth word leave it empty and answer the usage text,
        // with nothing injected.
        std::optional<unsigned long> byte = kNoiseByte;
        if (w.size() == 5 && entry.fault == LineFault::noise) byte = parse_decimal(w[4], 255);
        else if (w.size() != 4) byte.reset();
        if (!byte) return kFaultUsage;
        uart.inject(entry.fault, static_cast<uint8_t>(*byte));
        return "ok";
    }
    return kFaultUsage;
}

std::string answer_uart(Board::Model& board, const std::vector<std::string>& w, const std::string& request) {
    // The highest valid index is the limit, so an index that parses can be used on the array
    // directly. A missing number becomes an empty text, which parse_decimal refuses.
    auto index = parse_decimal(w.size() > 1 ? w[1] : "", board.uarts.size() - 1);
    if (!index || w.size() < 3) return "error: usage: uart N baud|send TEXT|sent|arrived|transmitted|lost|fault KIND";
    Uart& uart = board.uarts[*index];
    if (w[2] == "baud" && w.size() == 3) return std::to_string(uart.baud());
    if (w[2] == "arrived" && w.size() == 3) return std::to_string(uart.arrived());
    if (w[2] == "transmitted" && w.size() == 3) return std::to_string(uart.transmitted());
    if (w[2] == "sent" && w.size() == 3) {
        std::string bytes;
        for (const SentByte& sent : uart.take_sent()) bytes += static_cast<char>(sent.value);
        // Escaping keeps the answer on one line even when the firmware sent line ends: the bytes
        // "OK", CR, LF are answered as OK\r\n in six printable characters.
        return c_escape(bytes);
    }
    if (w[2] == "send") {
        // The text is taken from the raw request, since the split words have lost the spacing. It
        // is decoded as a whole before the first byte arrives, so a bad escape delivers nothing.
        // An empty text delivers no bytes and still answers ok.
        auto text = c_unescape(rest_after_words(request, 3));
        if (!text) return "error: bad escape";
        for (char c : *text) uart.arrive(static_cast<uint8_t>(c));
        return "ok";
    }
    if (w[2] == "lost" && w.size() == 3) return std::to_string(uart.lost());
    if (w[2] == "fault") return answer_fault(uart, w);
    return "error: usage: uart N baud|send TEXT|sent|arrived|transmitted|lost|fault KIND";
}

std::string answer_spi(Board::Model& board, const std::vector<std::string>& w) {
    auto index = parse_decimal(w.size() > 1 ? w[1] : "", board.spi_devices.size() - 1);
    if (!index || w.size() < 3) return "error: usage: spi N reply HEX...|log";
    SpiDevice& device = board.spi_devices[*index];
    if (w[2] == "reply") {
        // Frames start at the fourth word. One bad frame, or none at all, refuses the request
        // before the device's script is touched.
        auto frames = parse_frames(w, 3);
        if (!frames) return "error: bad frame";
        device.script(*frames);
        return "ok";
    }
    if (w[2] == "log" && w.size() == 3) {
        std::string out;
        // Each frame is five decimal numbers, bits, mode, hz, mosi and miso, although `reply`
        // takes hex: an 8-bit frame in mode 0 at 1 MHz that sent 0x9F and got 0x00 reads "8 0
        // 1000000 159 0". No frames give an empty answer.
        for (const SpiFrame& frame : device.take_log()) {
            if (!out.empty()) out += "; ";
            out += std::to_string(frame.bits) + " " + std::to_string(frame.mode) + " " + std::to_string(frame.hz) +
                   " " + std::to_string(frame.mosi) + " " + std::to_string(frame.miso);
        }
        return out;
    }
    return "error: usage: spi N reply HEX...|log";
}

std::string answer_pin(Board::Model& board, const std::vector<std::string>& w) {
    // The pin is checked before the verb's word count, so a request with both wrong answers "bad
    // pin".
    auto pin = parse_pin(w.size() > 1 ? w[1] : "");
    if (!pin) return "error: bad pin";
    const std::string& verb = w[0];
    if (verb == "level" && w.size() == 2) return level_text(board.nets.level(*pin));
    if (verb == "function" && w.size() == 2) return board.nets.function_name(*pin);
    if (verb == "drive" && w.size() == 3) {
        if (w[2] == "off") {
            // No value stands for "not driven", which differs from driving 0.0 volts. The digits
            // go through the same call as `voltage`, as the two ends of the supply range.
            board.nets.drive(*pin, std::nullopt);
        } else if (w[2] == "0" || w[2] == "1") {
            board.nets.drive(*pin, w[2] == "1" ? Nets::kSupplyVolts : 0.0);
        } else {
            return "error: usage: drive PIN 0|1|off";
        }
        return "ok";
    }
    if (verb == "voltage" && w.size() == 3) {
        auto volts = parse_volts(w[2]);
        if (!volts) return "error: voltage must be 0 to 3.3";
        board.nets.drive(*pin, *volts);
        return "ok";
    }
    return "error: usage: " + verb + " PIN" + (verb == "drive" ? " 0|1|off" : verb == "voltage" ? " VOLTS" : "");
}

// "0x10001A30 4656": the break as the chip's address, the bytes in use in decimal.
std::string heap_answer(const std::optional<HeapMark>& heap) {
    if (!heap) return "error: not measured";
    if (!heap->error.empty()) return "error: " + heap->error;
    char text[40];
    // The longest text is 21 characters (0x, eight hex digits, a space, ten decimal digits), so it
    // fits the buffer. The casts match the types that %08X and %u expect.
    std::snprintf(text, sizeof text, "0x%08X %u", static_cast<unsigned>(heap->break_address),
                  static_cast<unsigned>(heap->bytes_in_use));
    return text;
}

// "1480 6144": the deepest use and the region's size, in bytes.
std::string stack_answer(const std::optional<StackMark>& stack) {
    if (!stack) return "error: not measured";
    if (!stack->error.empty()) return "error: " + stack->error;
    return std::to_string(stack->deepest) + " " + std::to_string(stack->size);
}

}  // namespace

std::string answer_probe(Board::Model& board, const std::string& request, const EngineReadings& readings) {
    std::vector<std::string> w = words(request);
    if (w.empty()) return "error: empty request";
    const std::string& verb = w[0];
    if (verb == "level" || verb == "drive" || verb == "function" || verb == "voltage") return answer_pin(board, w);
    if (verb == "uart") return answer_uart(board, w, request);
    if (verb == "spi") return answer_spi(board, w);
    if (verb == "trace") return answer_trace(board, w);
    // This form must come before the one-word check below, which would refuse its arguments. The
    // limit, 4294967295, has ten digits, just within what parse_decimal reads.
    if (verb == "time" && w.size() == 3 && w[1] == "advance") {
        auto us = parse_decimal(w[2], 0xFFFFFFFFul);
        if (!us) return "error: usage: time advance MICROSECONDS";
        board.clock.advance(*us);
        return "ok";
    }
    // From here on each request is a single word, so the branches below compare the verb alone.
    if (w.size() != 1) return "error: " + verb + " takes no arguments";
    if (verb == "help") return kHelp;
    if (verb == "dac") return std::to_string(board.dac.value());
    if (verb == "pwm") {
        // MR0, the period, comes first, then the match value of each channel in order, all in
        // timer ticks.
        std::string out = std::to_string(board.pwm.match(0));
        for (unsigned n = 1; n <= lpc1768::PWM_CHANNEL_COUNT; ++n) out += " " + std::to_string(board.pwm.match(n));
        return out;
    }
    if (verb == "lcd") return printable(board.shown.first) + "|" + printable(board.shown.second);
    // The answer is cut to 32 bits, so it starts again from 0 after 4294967295 microseconds, about
    // 71.6 minutes.
    if (verb == "time") return std::to_string(static_cast<uint32_t>(board.clock.now_us()));
    if (verb == "state") return state_text(board);
    // The socket's server waits with `changed COUNT`; asked here, it answers at once.
    if (verb == "changed") return std::to_string(board.changes.count());
    if (verb == "instructions") {
        return readings.instructions ? std::to_string(*readings.instructions) : "error: not counted";
    }
    if (verb == "heap") return heap_answer(readings.heap);
    if (verb == "stack") return stack_answer(readings.stack);
    return "error: unknown request " + verb + " (help lists the requests)";
}

// Arguments are not validated: a `drive` with a bad pin counts as a change too. Plain `time` just
// reads the clock and does not count, while `time advance` does.
bool probe_changes_inputs(const std::string& request) {
    std::vector<std::string> w = words(request);
    if (w.empty()) return false;
    if (w[0] == "drive" || w[0] == "voltage") return true;
    if (w[0] == "time") return w.size() > 1 && w[1] == "advance";
    return w[0] == "uart" && w.size() > 2 && (w[2] == "send" || w[2] == "fault");
}

}  // namespace sim
