#ifndef KESTREVANE_HAL_ANALOGIN_API_H
#define KESTREVANE_HAL_ANALOGIN_API_H

#include <stdint.h>

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Channel 0..7 of the pin; 255 for NC (nothing configured). Fatal for a pin without ADC. */
uint8_t analogin_init(PinName pin);
/* One conversion: R * (float nearest 1/4095). Channel 255 answers 0 without converting. */
float analogin_read(uint8_t channel);
/* One conversion: (R << 4) | (R >> 8). Channel 255 answers 0. */
uint16_t analogin_read_u16(uint8_t channel);

#ifdef __cplusplus
}
#endif

#endif
