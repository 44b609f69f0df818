/*
 * Rewrites text for comparing and for reports, each function in one pass from left to right into a
 * new string.
 */
#include "tests/soak/normalize.h"

#include <cctype>
#include <cstdio>

namespace soak {
namespace {

constexpr std::size_t kHexDigits = 8;

bool upper_hex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); }

bool generated_name_at(const std::string& text, std::size_t at) {
    // compare() stops at the end of the text, so a short tail simply differs; the length test
    // keeps the digit loop in range.
    if (text.compare(at, 3, "obj") != 0 || at + 3 + kHexDigits > text.size()) return false;
    for (std::size_t i = at + 3; i < at + 3 + kHexDigits; ++i) {
        if (!upper_hex(text[i])) return false;
    }
    return true;
}

}  // namespace

std::string normalize_names(const std::string& answer) {
    std::string out;
    for (std::size_t i = 0; i < answer.size();) {
        if (generated_name_at(answer, i)) {
            out += "obj%08X";
            // Skips 11 characters, so a ninth hex digit is copied as ordinary text.
            i += 3 + kHexDigits;
        } else {
            out += answer[i++];
        }
    }
    return out;
}

std::string shown(const std::string& text) {
    std::string out;
    // Unsigned, so byte 0xE9 gives \xE9 where a signed char would sign-extend to \xFFFFFFE9.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace soak
