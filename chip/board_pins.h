#ifndef KESTREVANE_CHIP_BOARD_PINS_H
#define KESTREVANE_CHIP_BOARD_PINS_H

// The board's pin words of the board description (chip/board.h) as a table, in the board's
// order, with what each can carry.

#include <cstdint>

#include "chip/board.h"
#include "chip/gpio.h"
#include "chip/pin_functions.h"

namespace lpc1768 {

enum class BoardPinKind : uint8_t { numbered, led, console };

struct BoardPin {
    const char* word;
    uint8_t port;
    uint8_t bit;
    BoardPinKind kind;
};

constexpr BoardPin BOARD_PINS[] = {
#define KV_NUMBERED_PIN_ROW(word, port, bit) {#word, port, bit, BoardPinKind::numbered},
#define KV_LED_PIN_ROW(word, port, bit) {#word, port, bit, BoardPinKind::led},
#define KV_CONSOLE_PIN_ROW(word, port, bit) {#word, port, bit, BoardPinKind::console},
    KV_BOARD_NUMBERED_PINS(KV_NUMBERED_PIN_ROW) KV_BOARD_LED_PINS(KV_LED_PIN_ROW)
    KV_BOARD_CONSOLE_PINS(KV_CONSOLE_PIN_ROW)
#undef KV_NUMBERED_PIN_ROW
#undef KV_LED_PIN_ROW
#undef KV_CONSOLE_PIN_ROW
};

// The numbered pins are p5 to p30 in order, each the module's pin of its number.
constexpr unsigned FIRST_NUMBERED_PIN = 5;

// True when port pin P<port>_<bit> has a function of `kind`.
constexpr bool carries(uint8_t port, uint8_t bit, SignalKind kind) {
    for (const PinFunction& f : PIN_FUNCTIONS) {
        if (f.port == port && f.pin == bit && f.kind == kind) return true;
    }
    return false;
}

namespace checks {
constexpr bool board_pins_fit_the_chip() {
    for (const BoardPin& p : BOARD_PINS) {
        if (p.port >= GPIO_PORT_COUNT || p.bit >= 32) return false;
        for (const BoardPin& other : BOARD_PINS) {
            if (&other != &p && other.port == p.port && other.bit == p.bit) return false;
        }
    }
    return true;
}
static_assert(board_pins_fit_the_chip(), "each board pin word names a port pin of its own");
constexpr bool numbered_in_order() {
    unsigned number = FIRST_NUMBERED_PIN;
    for (const BoardPin& p : BOARD_PINS) {
        if (p.kind != BoardPinKind::numbered) continue;
        const char* w = p.word;
        unsigned read = 0;
        if (*w++ != 'p') return false;
        while (*w >= '0' && *w <= '9') read = read * 10 + static_cast<unsigned>(*w++ - '0');
        if (*w != '\0' || read != number++) return false;
    }
    return true;
}
static_assert(numbered_in_order(), "the numbered pins run p5, p6, ... without a gap");
}  // namespace checks

}  // namespace lpc1768

#endif
