/*
 * Converts between the probe's text and pin indices, numbers and raw bytes. The parsers take a
 * text whole or return nullopt, never a partial value, so callers can refuse a request before
 * acting on it. Pins are flat indices, 32 per port, and both pin functions try the board's own
 * words before the port form.
 */
#include "sim/ProbeText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "chip/board_pins.h"

namespace sim {

namespace {

constexpr PinIndex P(unsigned port, unsigned bit) { return port * 32 + bit; }

}  // namespace

std::optional<unsigned long> parse_decimal(const std::string& text, unsigned long max) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text) {
        // Checked before strtoul, which would skip leading spaces, take a sign and stop quietly at
        // the first other character. The cast is needed because isdigit is undefined for negative
        // char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > max) return std::nullopt;
    return value;
}

std::optional<PinIndex> parse_pin(const std::string& text) {
    for (const lpc1768::BoardPin& board_pin : lpc1768::BOARD_PINS) {
        if (text == board_pin.word) return P(board_pin.port, board_pin.bit);
    }
    // Pp_b
    std::size_t underscore = text.find('_');
    // The underscore must be the third character, so the port is one digit. P1_19 gives 1 * 32 +
    // 19 = 51; P5_0 and P1_32 are out of range.
    if (text.size() < 4 || text[0] != 'P' || underscore != 2) return std::nullopt;
    auto port = parse_decimal(text.substr(1, 1), 4);
    auto bit = parse_decimal(text.substr(3), 31);
    if (!port || !bit) return std::nullopt;
    return P(static_cast<unsigned>(*port), static_cast<unsigned>(*bit));
}

std::string pin_text(PinIndex pin) {
    for (const lpc1768::BoardPin& board_pin : lpc1768::BOARD_PINS) {
        if (P(board_pin.port, board_pin.bit) == pin) return board_pin.word;
    }
    return "P" + std::to_string(pin / 32) + "_" + std::to_string(pin % 32);
}

std::optional<std::string> c_unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the whole text malformed.
        if (++i == text.size()) return std::nullopt;
        char c = text[i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': case '"': case '\'': case '?': out += c; break;
        case 'x': {
            std::size_t digits = 0;
            unsigned value = 0;
            // At most two digits are read, unlike in C, so "\x01A" is byte 1 followed by the
            // letter A. c_escape relies on this, as it writes exactly two.
            while (digits < 2 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                value = value * 16 + static_cast<unsigned>(std::stoi(text.substr(++i, 1), nullptr, 16));
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            out += static_cast<char>(value);
            break;
        }
        default: {
            if (c < '0' || c > '7') return std::nullopt;
            unsigned value = static_cast<unsigned>(c - '0');
            // Up to three octal digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65, and \400 would be
            // 256, too big for a byte.
            for (int more = 0; more < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++more) {
                value = value * 8 + static_cast<unsigned>(text[++i] - '0');
            }
            if (value > 0xFF) return std::nullopt;
            out += static_cast<char>(value);
        }
        }
    }
    return out;
}

std::string c_escape(const std::string& bytes) {
    std::string out;
    // Taken as unsigned so that byte 0xFF prints as \xff; a negative char would be widened to
    // eight hex digits and cut off by the buffer.
    for (unsigned char c : bytes) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
    }
    return out;
}

}  // namespace sim
