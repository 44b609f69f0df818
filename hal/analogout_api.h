#ifndef KESTREVANE_HAL_ANALOGOUT_API_H
#define KESTREVANE_HAL_ANALOGOUT_API_H

#include <stdint.h>

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* DAC on p18: channel 0; NC gives 255. Both reset the shared DAC value to 0. */
uint8_t analogout_init(PinName pin);
/* The one DAC; the channel argument is ignored. */
void analogout_write(uint8_t channel, float value);
void analogout_write_u16(uint8_t channel, uint16_t value);
float analogout_read(uint8_t channel);

#ifdef __cplusplus
}
#endif

#endif
