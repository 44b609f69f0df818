#ifndef KESTREVANE_CHIP_PIN_FUNCTIONS_H
#define KESTREVANE_CHIP_PIN_FUNCTIONS_H

// The pin functions of the board description (chip/board.h): FUNC_Pp_b_SIGNAL, the PINSEL
// value that connects SIGNAL to port pin Pp.b, and the same facts as a table for code that
// looks a pin's function up.

#include <cstddef>
#include <cstdint>

#include "chip/blocks.h"
#include "chip/gpio.h"

namespace lpc1768 {

constexpr uint32_t FUNC_GPIO = 0;

#define KV_FUNCTION_CONSTANT(port, bit, function, block, signal) \
    constexpr uint32_t FUNC_P##port##_##bit##_##signal = function;
KV_PIN_FUNCTIONS(KV_FUNCTION_CONSTANT)
#undef KV_FUNCTION_CONSTANT

// What a signal does, read from its name; the host tools offer pins by it.
enum class SignalKind : uint8_t { tx, rx, adc, dac, pwm, sck, ssel, miso, mosi, sda, scl };

struct SignalPrefix {
    const char* prefix;
    SignalKind kind;
    const char* name;  // the kind as the host tools write it
};
constexpr SignalPrefix SIGNAL_PREFIXES[] = {
    {"TXD", SignalKind::tx, "tx"},     {"RXD", SignalKind::rx, "rx"},     {"AD0_", SignalKind::adc, "adc"},
    {"AOUT", SignalKind::dac, "dac"},  {"PWM1_", SignalKind::pwm, "pwm"}, {"SCK", SignalKind::sck, "sck"},
    {"SSEL", SignalKind::ssel, "ssel"}, {"MISO", SignalKind::miso, "miso"}, {"MOSI", SignalKind::mosi, "mosi"},
    {"SDA", SignalKind::sda, "sda"},   {"SCL", SignalKind::scl, "scl"},
};

namespace detail {
constexpr bool starts_with(const char* text, const char* prefix) {
    while (*prefix != '\0') {
        if (*text++ != *prefix++) return false;
    }
    return true;
}
constexpr const SignalPrefix* prefix_of(const char* signal) {
    for (const SignalPrefix& p : SIGNAL_PREFIXES) {
        if (starts_with(signal, p.prefix)) return &p;
    }
    return nullptr;
}
constexpr SignalKind kind_of(const char* signal) { return prefix_of(signal)->kind; }
// The digit that ends a signal's name (the unit of TXD2, the channel of PWM1_3); 0 if none.
constexpr uint8_t unit_of(const char* signal) {
    const char* last = signal;
    while (last[1] != '\0') ++last;
    return *last >= '0' && *last <= '9' ? static_cast<uint8_t>(*last - '0') : 0;
}
}  // namespace detail

constexpr const char* signal_kind_name(SignalKind kind) {
    for (const SignalPrefix& p : SIGNAL_PREFIXES) {
        if (p.kind == kind) return p.name;
    }
    return "";
}

struct PinFunction {
    uint8_t port;
    uint8_t pin;
    uint8_t function;
    uint32_t peripheral;  // base address of the block the signal belongs to
    const char* signal;   // the manual's signal name, '_' for its '.'
    BlockId block;
    SignalKind kind;
    uint8_t unit;  // the unit or channel the name ends with
};

constexpr PinFunction PIN_FUNCTIONS[] = {
#define KV_FUNCTION_ROW(port, bit, function, block_name, signal)                                    \
    {port, bit, function, block(BlockId::block_name).base, #signal, BlockId::block_name, \
     detail::kind_of(#signal), detail::unit_of(#signal)},
    KV_PIN_FUNCTIONS(KV_FUNCTION_ROW)
#undef KV_FUNCTION_ROW
};

namespace checks {
constexpr bool functions_fit_the_chip() {
    for (const PinFunction& f : PIN_FUNCTIONS) {
        if (f.port >= GPIO_PORT_COUNT || f.pin >= 32 || f.function < 1 || f.function > 3) return false;
        if (detail::prefix_of(f.signal) == nullptr) return false;
        for (const PinFunction& other : PIN_FUNCTIONS) {
            // One pin, one signal per PINSEL value.
            if (&other != &f && other.port == f.port && other.pin == f.pin && other.function == f.function) return false;
        }
    }
    return true;
}
static_assert(functions_fit_the_chip(),
              "each row: a port pin of the chip, a PINSEL value 1-3 of its own, a signal of a known kind");
}  // namespace checks

}  // namespace lpc1768

#endif
