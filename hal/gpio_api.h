#ifndef KESTREVANE_HAL_GPIO_API_H
#define KESTREVANE_HAL_GPIO_API_H

#include <stdint.h>

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* GPIO function, pull-down on, direction input. NC and non-port values do nothing. */
void gpio_input(PinName pin);
/* GPIO function, no pull resistor, direction output; the output latch is left alone. */
void gpio_output(PinName pin);

/* One port pin as the digital pin classes hold it: the pin, its port's register block and its
 * bit there. Without a pin (NC, or a value that is no port pin) all are NC or 0. */
typedef struct {
    PinName pin;
    uint32_t port;
    uint32_t mask;
} gpio_pin_t;

/* Only computes the value: the pin's function and direction stay as they are. */
gpio_pin_t gpio_pin(PinName pin);
/* The level on the pin, 1 or 0 (0 without a pin): one load of the port's pin register. */
int gpio_read(gpio_pin_t pin);
/* Drives the latch low for 0, high for any other value: one store into the port's clear or
 * set register, never a read-modify-write. Nothing without a pin. */
void gpio_write(gpio_pin_t pin, int value);

#ifdef __cplusplus
}
#endif

#endif
