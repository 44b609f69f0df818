#ifndef KESTREVANE_HAL_PINNAMES_H
#define KESTREVANE_HAL_PINNAMES_H

/* Pin identifiers of the LPC1768 board.
 * Port pin Pp_b has the value 0x2009C000 + 32 * p + b: the address of port p's GPIO
 * register block plus the bit number. Clearing the low five bits gives the port block,
 * 1 << (value & 31) the pin's mask. */

#include "chip/board.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Port pins are counted from the first port's GPIO block, one block of PORT_PIN_STRIDE bytes
 * a port; the hardware layer checks these numbers against the chip's register map. */
enum { PORT_PIN_BASE = 0x2009C000, PORT_PIN_STRIDE = 32, PORT_PIN_COUNT = 5 * 32 };

#define KV_PORT_PIN(port, bit) P##port##_##bit = PORT_PIN_BASE + PORT_PIN_STRIDE * (port) + (bit)
#define KV_PORT_PINS(port) \
    KV_PORT_PIN(port, 0), KV_PORT_PIN(port, 1), KV_PORT_PIN(port, 2), KV_PORT_PIN(port, 3), \
    KV_PORT_PIN(port, 4), KV_PORT_PIN(port, 5), KV_PORT_PIN(port, 6), KV_PORT_PIN(port, 7), \
    KV_PORT_PIN(port, 8), KV_PORT_PIN(port, 9), KV_PORT_PIN(port, 10), KV_PORT_PIN(port, 11), \
    KV_PORT_PIN(port, 12), KV_PORT_PIN(port, 13), KV_PORT_PIN(port, 14), KV_PORT_PIN(port, 15), \
    KV_PORT_PIN(port, 16), KV_PORT_PIN(port, 17), KV_PORT_PIN(port, 18), KV_PORT_PIN(port, 19), \
    KV_PORT_PIN(port, 20), KV_PORT_PIN(port, 21), KV_PORT_PIN(port, 22), KV_PORT_PIN(port, 23), \
    KV_PORT_PIN(port, 24), KV_PORT_PIN(port, 25), KV_PORT_PIN(port, 26), KV_PORT_PIN(port, 27), \
    KV_PORT_PIN(port, 28), KV_PORT_PIN(port, 29), KV_PORT_PIN(port, 30), KV_PORT_PIN(port, 31)

typedef enum {
    KV_PORT_PINS(0),
    KV_PORT_PINS(1),
    KV_PORT_PINS(2),
    KV_PORT_PINS(3),
    KV_PORT_PINS(4),

    /* the board's pin words (chip/board.h) */
#define KV_BOARD_PIN_NAME(word, port, bit) word = P##port##_##bit,
    KV_BOARD_PINS(KV_BOARD_PIN_NAME)
#undef KV_BOARD_PIN_NAME

    NC = -1
} PinName;

#undef KV_PORT_PINS
#undef KV_PORT_PIN

/* True for P0_0 .. P4_31; every other value (NC included) names no port pin. */
static inline int pin_is_port_pin(PinName pin) {
    return (unsigned)pin - (unsigned)PORT_PIN_BASE < (unsigned)PORT_PIN_COUNT;
}

/* Only port pins reach the hardware layer's pin set-up; any other value is taken as no pin. */
static inline PinName port_pin_or_nc(PinName pin) { return pin_is_port_pin(pin) ? pin : NC; }

#ifdef __cplusplus
}
#endif

#endif
