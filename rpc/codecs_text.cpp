#include <cstddef>
#include <cstdlib>

#include "rpc/codecs.h"
#include "rpc/word_char.h"

namespace kestrevane {

namespace {

constexpr std::size_t kLongestEscape = 4;  // \x41 and \101

// A fixed-width numeric field of an escape, taken alone: it ends early at the bound.
char numeric_field(const char* digits, std::size_t count, int base) {
    char field[kLongestEscape] = {};
    for (std::size_t i = 0; i < count; ++i) {
        field[i] = digits[i];
    }
    return static_cast<char>(std::strtol(field, nullptr, base) & 0xFF);
}

// One plain or escaped character from the `available` characters at `text` (the text's end
// or a closing quote bounds them); `*next` never moves beyond them.
char decode_char(const char* text, std::size_t available, const char** next) {
    if (available == 0) {
        *next = text;
        return '\0';
    }
    if (text[0] != '\\') {
        *next = text + 1;
        return text[0];
    }
    if (available == 1) {
        *next = text + 1;
        return '\0';
    }
    const std::size_t width = available < kLongestEscape ? available : kLongestEscape;
    const char selector = text[1];
    if (selector == 'x') {
        *next = text + width;
        return numeric_field(text + 2, width - 2, 16);
    }
    if (selector >= '0' && selector <= '9') {
        *next = text + width;
        return numeric_field(text + 1, width - 1, 8);
    }
    *next = text + 2;
    switch (selector) {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        default: return selector;
    }
}

char* new_string(std::size_t length) {
    char* value = new char[length + 1];
    value[length] = '\0';
    return value;
}

// The line's end: the CR and LF characters that the text ends with.
bool at_line_end(const char* text) {
    while (*text == '\r' || *text == '\n') {
        ++text;
    }
    return *text == '\0';
}

// A quote left open ends where the line ends: the line's CR/LF are no part of the string.
const char* parse_quoted(const char* text, const char** next) {
    const char* begin = text + 1;
    const char* end = begin;
    std::size_t count = 0;
    while (*end != '"' && !at_line_end(end)) {
        end += (end[0] == '\\' && !at_line_end(end + 1)) ? 2 : 1;
        ++count;
    }
    if (next != nullptr) {
        *next = *end == '"' ? end + 1 : end;
    }
    if (count == 0) {
        return nullptr;
    }
    // Decoding yields at most `count` characters: an escape never takes fewer characters
    // than the scan counted for it, and a numeric one stops at the closing quote.
    char* value = new_string(count);
    std::size_t length = 0;
    for (const char* cursor = begin; cursor < end && length < count;) {
        value[length++] = decode_char(cursor, static_cast<std::size_t>(end - cursor), &cursor);
    }
    value[length] = '\0';
    return value;
}

const char* parse_bare_word(const char* text, const char** next) {
    std::size_t length = 0;
    while (is_word_char(text[length])) {
        ++length;
    }
    if (next != nullptr) {
        *next = text + length;
    }
    if (length == 0) {
        return nullptr;
    }
    char* value = new_string(length);
    for (std::size_t i = 0; i < length; ++i) {
        value[i] = text[i];
    }
    return value;
}

}  // namespace

const char* next_arg(const char* text) {
    while (*text == ' ') {
        ++text;
    }
    if (*text == ',' || *text == '?') {
        ++text;
        while (*text == ' ') {
            ++text;
        }
    }
    return text;
}

char parse_char(const char* text, const char** next) {
    std::size_t available = 0;
    while (available < kLongestEscape && text[available] != '\0') {
        ++available;
    }
    const char* behind = text;
    const char value = decode_char(text, available, &behind);
    if (next != nullptr) {
        *next = behind;
    }
    return value;
}

template<>
const char* parse_arg<const char*>(const char* text, const char** next) {
    return *text == '"' ? parse_quoted(text, next) : parse_bare_word(text, next);
}

}  // namespace kestrevane
