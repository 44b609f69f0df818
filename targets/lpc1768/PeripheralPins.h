#ifndef KESTREVANE_TARGETS_LPC1768_PERIPHERALPINS_H
#define KESTREVANE_TARGETS_LPC1768_PERIPHERALPINS_H

// The board's pin maps, one per kind of signal of the board description (chip/board.h). A
// row's peripheral is the register block the pin reaches; for ADC and PWM pins it is the
// channel's own register (AD0DRn, MRn), which names the channel too.

#include "hal/pinmap.h"

namespace lpc1768 {

// The channel the analog and PWM init operations answer for NC.
constexpr uint8_t kNoChannel = 255;

extern const PinMap* const PinMap_ADC;
extern const PinMap* const PinMap_DAC;
extern const PinMap* const PinMap_PWM;
extern const PinMap* const PinMap_UART_TX;
extern const PinMap* const PinMap_UART_RX;
extern const PinMap* const PinMap_SPI_SCLK;
extern const PinMap* const PinMap_SPI_MOSI;
extern const PinMap* const PinMap_SPI_MISO;
extern const PinMap* const PinMap_SPI_SSEL;
extern const PinMap* const PinMap_I2C_SDA;
extern const PinMap* const PinMap_I2C_SCL;

}  // namespace lpc1768

#endif
