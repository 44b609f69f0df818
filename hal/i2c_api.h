#ifndef KESTREVANE_HAL_I2C_API_H
#define KESTREVANE_HAL_I2C_API_H

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An I2C peripheral, named by the address of its register block. */
typedef enum { I2C_0 = 0x4001C000, I2C_1 = 0x4005C000, I2C_2 = 0x400A0000 } I2CName;

I2CName i2c_init(PinName sda, PinName scl);
void i2c_frequency(I2CName i2c, int hz);
/* START condition, waits until sent. */
int i2c_start(I2CName i2c);
/* Sends the low 8 bits, waits for the acknowledge: 1 when acknowledged, else 0. */
int i2c_byte_write(I2CName i2c, int data);
/* STOP condition, waits until sent. */
int i2c_stop(I2CName i2c);

#ifdef __cplusplus
}
#endif

#endif
