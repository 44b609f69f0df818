#include "rpc/codecs.h"
#include "rpc/word_char.h"

namespace kestrevane {

namespace {

constexpr int kFirstBoardPin = 5;
constexpr int kLastBoardPin = 30;

// The alias table: p5 to p30 in order, from the board's pin words.
#define KV_BOARD_PIN_VALUE(word, port, bit) word,
const PinName kBoardPins[] = {KV_BOARD_NUMBERED_PINS(KV_BOARD_PIN_VALUE)};
#undef KV_BOARD_PIN_VALUE
static_assert(sizeof kBoardPins / sizeof kBoardPins[0] == kLastBoardPin - kFirstBoardPin + 1, "p5 to p30");

// The decoder looks at fixed positions, inside the word or not; a position past the text's
// NUL is out of reach, and a word too short for its form names no pin.
bool reaches(const char* text, int position) {
    for (int i = 0; i < position; ++i) {
        if (text[i] == '\0') {
            return false;
        }
    }
    return true;
}

// Read as unsigned bytes, so the host and the chip compute the same for any byte.
int char_at(const char* text, int position) { return static_cast<unsigned char>(text[position]); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

PinName port_pin(int offset) {
    return offset >= 0 && offset < PORT_PIN_COUNT ? static_cast<PinName>(PORT_PIN_BASE + offset)
                                                   : NC;
}

// P<port>_<bit>: characters 1, 3 and 4; only the resulting pin is checked.
PinName decode_port_pin(const char* text) {
    if (!reaches(text, 4)) {
        return NC;
    }
    const int port = char_at(text, 1) - '0';
    const int tens = char_at(text, 3) - '0';
    const int units = char_at(text, 4);
    const int bit = is_digit(units) ? 10 * tens + (units - '0') : tens;
    return port_pin(32 * port + bit);
}

// p<number>: characters 1 and 2; a third digit is not read (p301 is p30).
PinName decode_board_pin(const char* text) {
    if (!reaches(text, 2)) {
        return NC;
    }
    int number = char_at(text, 1) - '0';
    if (is_digit(char_at(text, 2))) {
        number = 10 * number + (char_at(text, 2) - '0');
    }
    if (number < kFirstBoardPin || number > kLastBoardPin) {
        return NC;
    }
    return kBoardPins[number - kFirstBoardPin];
}

// LED<n> and USB<TX|RX>: character 3 alone decides.
PinName decode_led(const char* text) {
    if (!reaches(text, 3)) {
        return NC;
    }
    switch (text[3]) {
        case '1': return LED1;
        case '2': return LED2;
        case '3': return LED3;
        case '4': return LED4;
        default: return NC;
    }
}

PinName decode_usb(const char* text) {
    if (!reaches(text, 3)) {
        return NC;
    }
    switch (text[3]) {
        case 'T': return USBTX;
        case 'R': return USBRX;
        default: return NC;
    }
}

}  // namespace

PinName parse_pins(const char* text) {
    switch (text[0]) {
        case 'P': return decode_port_pin(text);
        case 'p': return decode_board_pin(text);
        case 'L': return decode_led(text);
        case 'U': return decode_usb(text);
        default: return NC;
    }
}

template<>
PinName parse_arg<PinName>(const char* text, const char** next) {
    const char* end = text;
    while (is_word_char(*end)) {
        ++end;
    }
    if (next != nullptr) {
        *next = end;
    }
    return end == text ? NC : parse_pins(text);
}

}  // namespace kestrevane
