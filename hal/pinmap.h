#ifndef KESTREVANE_HAL_PINMAP_H
#define KESTREVANE_HAL_PINMAP_H

#include <stdint.h>

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One row of a pin map: the pin, the peripheral it reaches (a register-block address) and the
 * pin-function number that connects it. A map ends with a row whose pin is NC. */
typedef struct {
    PinName pin;
    uint32_t peripheral;
    int function;
} PinMap;

/* Peripheral value of "no peripheral": what NC pins map to. */
#define PERIPHERAL_NC ((uint32_t)NC)

/* The peripheral `pin` reaches in `map`; PERIPHERAL_NC for NC. Fatal "pinmap not found for
 * peripheral" for a pin that is not in the map. */
uint32_t pinmap_peripheral(PinName pin, const PinMap* map);

/* The peripheral two pins agree on; an NC side drops out. Fatal "pinmap mis-match" when both
 * name different peripherals. */
uint32_t pinmap_merge(uint32_t a, uint32_t b);

/* Give `pin` the function it has in `map`, without pull resistor. NC does nothing; a pin that
 * is not in the map is fatal: "pinmap not found for peripheral". */
void pinmap_pinout(PinName pin, const PinMap* map);

/* Pin connect block: function number 0..3 and pull mode of one port pin (NC does nothing). */
typedef enum { PullUp = 0, Repeater = 1, PullNone = 2, PullDown = 3 } PinMode;
void pin_function(PinName pin, int function);
void pin_mode(PinName pin, PinMode mode);

#ifdef __cplusplus
}
#endif

#endif
