#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "rpc/codecs.h"

namespace kestrevane {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool minus_leads(const char* text) {
    while (is_space(*text)) {
        ++text;
    }
    return *text == '-';
}

// The conversions behave as with a 32-bit long, as on the chip, also where long is wider.

// Out-of-range values saturate at the 32-bit limits.
std::int32_t to_int32(const char* text, char** end) {
    const long long value = std::strtoll(text, end, 0);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

// A magnitude beyond 32 bits gives 0xFFFFFFFF; otherwise a minus sign negates modulo 2^32.
std::uint32_t to_uint32(const char* text, char** end) {
    errno = 0;
    const unsigned long long value = std::strtoull(text, end, 0);
    if (errno == ERANGE) {
        return UINT32_MAX;
    }
    const bool negative = minus_leads(text);
    const unsigned long long magnitude = negative ? 0 - value : value;
    if (magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    const auto low = static_cast<std::uint32_t>(magnitude);
    return negative ? 0 - low : low;
}

// 'c' (or an escape) gives the character code; the closing quote is skipped untested.
bool is_char_literal(const char* text) { return *text == '\''; }

unsigned char char_literal(const char* text, const char** next) {
    const char* behind = nullptr;
    const auto value = static_cast<unsigned char>(parse_char(text + 1, &behind));
    if (*behind != '\0') {
        ++behind;
    }
    if (next != nullptr) {
        *next = behind;
    }
    return value;
}

template<class T, class Convert>
T convert(const char* text, const char** next, Convert conversion) {
    char* end = nullptr;
    const T value = conversion(text, &end);
    if (next != nullptr) {
        *next = end;
    }
    return value;
}

}  // namespace

template<>
int parse_arg<int>(const char* text, const char** next) {
    if (is_char_literal(text)) {
        return char_literal(text, next);
    }
    return convert<int>(text, next, to_int32);
}

template<>
unsigned short parse_arg<unsigned short>(const char* text, const char** next) {
    if (is_char_literal(text)) {
        return char_literal(text, next);
    }
    return static_cast<unsigned short>(convert<std::uint32_t>(text, next, to_uint32) & 0xFFFFu);
}

template<>
float parse_arg<float>(const char* text, const char** next) {
    return convert<float>(text, next, [](const char* t, char** end) { return std::strtof(t, end); });
}

}  // namespace kestrevane
