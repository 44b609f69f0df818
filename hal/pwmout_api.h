#ifndef KESTREVANE_HAL_PWMOUT_API_H
#define KESTREVANE_HAL_PWMOUT_API_H

#include <stdint.h>

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* PWM1 channel 1..6 of the pin, 255 for NC. Restarts the shared period at 20 ms. */
uint8_t pwmout_init(PinName pin);
void pwmout_period(uint8_t channel, float seconds);
void pwmout_period_ms(uint8_t channel, int ms);
void pwmout_period_us(uint8_t channel, int us);
void pwmout_pulsewidth(uint8_t channel, float seconds);
void pwmout_pulsewidth_ms(uint8_t channel, int ms);
void pwmout_pulsewidth_us(uint8_t channel, int us);
void pwmout_write(uint8_t channel, float value);
float pwmout_read(uint8_t channel);

#ifdef __cplusplus
}
#endif

#endif
