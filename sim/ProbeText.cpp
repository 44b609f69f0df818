#include "sim/ProbeText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

struct Alias {
    const char* name;
    PinIndex pin;
};

constexpr PinIndex P(unsigned port, unsigned bit) { return port * 32 + bit; }

// The board's names of its pins (the firmware's alias table).
constexpr Alias kAliases[] = {
    {"p5", P(0, 9)},    {"p6", P(0, 8)},    {"p7", P(0, 7)},    {"p8", P(0, 6)},    {"p9", P(0, 0)},
    {"p10", P(0, 1)},   {"p11", P(0, 18)},  {"p12", P(0, 17)},  {"p13", P(0, 15)},  {"p14", P(0, 16)},
    {"p15", P(0, 23)},  {"p16", P(0, 24)},  {"p17", P(0, 25)},  {"p18", P(0, 26)},  {"p19", P(1, 30)},
    {"p20", P(1, 31)},  {"p21", P(2, 5)},   {"p22", P(2, 4)},   {"p23", P(2, 3)},   {"p24", P(2, 2)},
    {"p25", P(2, 1)},   {"p26", P(2, 0)},   {"p27", P(0, 11)},  {"p28", P(0, 10)},  {"p29", P(0, 5)},
    {"p30", P(0, 4)},   {"LED1", P(1, 18)}, {"LED2", P(1, 20)}, {"LED3", P(1, 21)}, {"LED4", P(1, 23)},
    {"USBTX", P(0, 2)}, {"USBRX", P(0, 3)},
};

}  // namespace

std::optional<unsigned long> parse_decimal(const std::string& text, unsigned long max) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > max) return std::nullopt;
    return value;
}

std::optional<PinIndex> parse_pin(const std::string& text) {
    for (const Alias& alias : kAliases) {
        if (text == alias.name) return alias.pin;
    }
    // Pp_b
    std::size_t underscore = text.find('_');
    if (text.size() < 4 || text[0] != 'P' || underscore != 2) return std::nullopt;
    auto port = parse_decimal(text.substr(1, 1), 4);
    auto bit = parse_decimal(text.substr(3), 31);
    if (!port || !bit) return std::nullopt;
    return P(static_cast<unsigned>(*port), static_cast<unsigned>(*bit));
}

std::string pin_text(PinIndex pin) {
    for (const Alias& alias : kAliases) {
        if (alias.pin == pin) return alias.name;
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
