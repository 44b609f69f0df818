#ifndef KESTREVANE_CHIP_LPC1768_H
#define KESTREVANE_CHIP_LPC1768_H

// The LPC1768's register map with the manual's names, shared by the hardware layer and the
// board model: block bases (X_BASE), register offsets prefixed by the block kind (UART_LSR),
// bit fields prefixed by the register (LSR_THRE), reset values (UART_LSR_RESET). A value the
// sources could not confirm sits in one named constant, marked UNVERIFIED.

#include "chip/adc.h"
#include "chip/core.h"
#include "chip/dac.h"
#include "chip/gpio.h"
#include "chip/i2c.h"
#include "chip/board_pins.h"
#include "chip/pin_functions.h"
#include "chip/pincon.h"
#include "chip/pwm.h"
#include "chip/sc.h"
#include "chip/ssp.h"
#include "chip/timer.h"
#include "chip/uart.h"

#endif
