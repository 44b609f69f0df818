#ifndef KESTREVANE_HAL_GPIO_API_H
#define KESTREVANE_HAL_GPIO_API_H

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* GPIO function, pull-down on, direction input. NC and non-port values do nothing. */
void gpio_input(PinName pin);
/* GPIO function, no pull resistor, direction output; the output latch is left alone. */
void gpio_output(PinName pin);

#ifdef __cplusplus
}
#endif

#endif
