#ifndef KESTREVANE_CHIP_PIN_FUNCTIONS_H
#define KESTREVANE_CHIP_PIN_FUNCTIONS_H

// Pin-function numbers (PINSEL values) of the peripheral signals this firmware routes.
// FUNC_Pp_b_SIGNAL is the value that connects SIGNAL to port pin Pp.b; 0 is GPIO everywhere.
// On P0.15-P0.18 value 3 selects the legacy SPI block and on P0.0/P0.1 value 1 selects CAN1;
// neither is used here.

#include <cstdint>

#include "chip/adc.h"
#include "chip/dac.h"
#include "chip/i2c.h"
#include "chip/pwm.h"
#include "chip/ssp.h"
#include "chip/uart.h"

namespace lpc1768 {

constexpr uint32_t FUNC_GPIO = 0;

constexpr uint32_t FUNC_P0_2_TXD0 = 1;
constexpr uint32_t FUNC_P0_3_RXD0 = 1;
constexpr uint32_t FUNC_P0_15_TXD1 = 1;
constexpr uint32_t FUNC_P0_16_RXD1 = 1;
constexpr uint32_t FUNC_P2_0_TXD1 = 2;
constexpr uint32_t FUNC_P2_1_RXD1 = 2;
constexpr uint32_t FUNC_P0_10_TXD2 = 1;
constexpr uint32_t FUNC_P0_11_RXD2 = 1;
constexpr uint32_t FUNC_P2_8_TXD2 = 2;
constexpr uint32_t FUNC_P2_9_RXD2 = 2;
constexpr uint32_t FUNC_P0_0_TXD3 = 2;
constexpr uint32_t FUNC_P0_1_RXD3 = 2;
constexpr uint32_t FUNC_P0_25_TXD3 = 3;
constexpr uint32_t FUNC_P0_26_RXD3 = 3;
constexpr uint32_t FUNC_P4_28_TXD3 = 3;
constexpr uint32_t FUNC_P4_29_RXD3 = 3;
constexpr uint32_t FUNC_P0_23_AD0_0 = 1;
constexpr uint32_t FUNC_P0_24_AD0_1 = 1;
constexpr uint32_t FUNC_P0_25_AD0_2 = 1;
constexpr uint32_t FUNC_P0_26_AD0_3 = 1;
constexpr uint32_t FUNC_P1_30_AD0_4 = 3;
constexpr uint32_t FUNC_P1_31_AD0_5 = 3;
constexpr uint32_t FUNC_P0_3_AD0_6 = 2;
constexpr uint32_t FUNC_P0_2_AD0_7 = 2;
constexpr uint32_t FUNC_P0_26_AOUT = 2;
constexpr uint32_t FUNC_P1_18_PWM1_1 = 2;
constexpr uint32_t FUNC_P1_20_PWM1_2 = 2;
constexpr uint32_t FUNC_P1_21_PWM1_3 = 2;
constexpr uint32_t FUNC_P1_23_PWM1_4 = 2;
constexpr uint32_t FUNC_P1_24_PWM1_5 = 2;
constexpr uint32_t FUNC_P1_26_PWM1_6 = 2;
constexpr uint32_t FUNC_P2_0_PWM1_1 = 1;
constexpr uint32_t FUNC_P2_1_PWM1_2 = 1;
constexpr uint32_t FUNC_P2_2_PWM1_3 = 1;
constexpr uint32_t FUNC_P2_3_PWM1_4 = 1;
constexpr uint32_t FUNC_P2_4_PWM1_5 = 1;
constexpr uint32_t FUNC_P2_5_PWM1_6 = 1;
constexpr uint32_t FUNC_P3_25_PWM1_2 = 3;
constexpr uint32_t FUNC_P3_26_PWM1_3 = 3;
constexpr uint32_t FUNC_P0_15_SCK0 = 2;
constexpr uint32_t FUNC_P0_16_SSEL0 = 2;
constexpr uint32_t FUNC_P0_17_MISO0 = 2;
constexpr uint32_t FUNC_P0_18_MOSI0 = 2;
constexpr uint32_t FUNC_P1_20_SCK0 = 3;
constexpr uint32_t FUNC_P1_21_SSEL0 = 3;
constexpr uint32_t FUNC_P1_23_MISO0 = 3;
constexpr uint32_t FUNC_P1_24_MOSI0 = 3;
// UNVERIFIED: P0.12 and P0.13 are absent on the LQFP100 package; the firmware's SPI pin map
// still lists them (as MISO1 and MOSI1 on function 2).
constexpr uint32_t FUNC_P0_12_MISO1 = 2;
constexpr uint32_t FUNC_P0_13_MOSI1 = 2;
constexpr uint32_t FUNC_P0_6_SSEL1 = 2;
constexpr uint32_t FUNC_P0_7_SCK1 = 2;
constexpr uint32_t FUNC_P0_8_MISO1 = 2;
constexpr uint32_t FUNC_P0_9_MOSI1 = 2;
constexpr uint32_t FUNC_P1_31_SCK1 = 2;
constexpr uint32_t FUNC_P0_27_SDA0 = 1;
constexpr uint32_t FUNC_P0_28_SCL0 = 1;
constexpr uint32_t FUNC_P0_0_SDA1 = 3;
constexpr uint32_t FUNC_P0_1_SCL1 = 3;
constexpr uint32_t FUNC_P0_19_SDA1 = 3;
constexpr uint32_t FUNC_P0_20_SCL1 = 3;
constexpr uint32_t FUNC_P0_10_SDA2 = 2;
constexpr uint32_t FUNC_P0_11_SCL2 = 2;

// The same facts as a table, for code that looks a pin's function up at run time.
struct PinFunction {
    uint8_t port;
    uint8_t pin;
    uint8_t function;
    uint32_t peripheral;  // base address of the block the signal belongs to
    const char* signal;   // the manual's signal name
};

constexpr PinFunction PIN_FUNCTIONS[] = {
    {0, 2, FUNC_P0_2_TXD0, UART0_BASE, "TXD0"},
    {0, 3, FUNC_P0_3_RXD0, UART0_BASE, "RXD0"},
    {0, 15, FUNC_P0_15_TXD1, UART1_BASE, "TXD1"},
    {0, 16, FUNC_P0_16_RXD1, UART1_BASE, "RXD1"},
    {2, 0, FUNC_P2_0_TXD1, UART1_BASE, "TXD1"},
    {2, 1, FUNC_P2_1_RXD1, UART1_BASE, "RXD1"},
    {0, 10, FUNC_P0_10_TXD2, UART2_BASE, "TXD2"},
    {0, 11, FUNC_P0_11_RXD2, UART2_BASE, "RXD2"},
    {2, 8, FUNC_P2_8_TXD2, UART2_BASE, "TXD2"},
    {2, 9, FUNC_P2_9_RXD2, UART2_BASE, "RXD2"},
    {0, 0, FUNC_P0_0_TXD3, UART3_BASE, "TXD3"},
    {0, 1, FUNC_P0_1_RXD3, UART3_BASE, "RXD3"},
    {0, 25, FUNC_P0_25_TXD3, UART3_BASE, "TXD3"},
    {0, 26, FUNC_P0_26_RXD3, UART3_BASE, "RXD3"},
    {4, 28, FUNC_P4_28_TXD3, UART3_BASE, "TXD3"},
    {4, 29, FUNC_P4_29_RXD3, UART3_BASE, "RXD3"},
    {0, 23, FUNC_P0_23_AD0_0, ADC_BASE, "AD0.0"},
    {0, 24, FUNC_P0_24_AD0_1, ADC_BASE, "AD0.1"},
    {0, 25, FUNC_P0_25_AD0_2, ADC_BASE, "AD0.2"},
    {0, 26, FUNC_P0_26_AD0_3, ADC_BASE, "AD0.3"},
    {1, 30, FUNC_P1_30_AD0_4, ADC_BASE, "AD0.4"},
    {1, 31, FUNC_P1_31_AD0_5, ADC_BASE, "AD0.5"},
    {0, 3, FUNC_P0_3_AD0_6, ADC_BASE, "AD0.6"},
    {0, 2, FUNC_P0_2_AD0_7, ADC_BASE, "AD0.7"},
    {0, 26, FUNC_P0_26_AOUT, DAC_BASE, "AOUT"},
    {1, 18, FUNC_P1_18_PWM1_1, PWM1_BASE, "PWM1.1"},
    {1, 20, FUNC_P1_20_PWM1_2, PWM1_BASE, "PWM1.2"},
    {1, 21, FUNC_P1_21_PWM1_3, PWM1_BASE, "PWM1.3"},
    {1, 23, FUNC_P1_23_PWM1_4, PWM1_BASE, "PWM1.4"},
    {1, 24, FUNC_P1_24_PWM1_5, PWM1_BASE, "PWM1.5"},
    {1, 26, FUNC_P1_26_PWM1_6, PWM1_BASE, "PWM1.6"},
    {2, 0, FUNC_P2_0_PWM1_1, PWM1_BASE, "PWM1.1"},
    {2, 1, FUNC_P2_1_PWM1_2, PWM1_BASE, "PWM1.2"},
    {2, 2, FUNC_P2_2_PWM1_3, PWM1_BASE, "PWM1.3"},
    {2, 3, FUNC_P2_3_PWM1_4, PWM1_BASE, "PWM1.4"},
    {2, 4, FUNC_P2_4_PWM1_5, PWM1_BASE, "PWM1.5"},
    {2, 5, FUNC_P2_5_PWM1_6, PWM1_BASE, "PWM1.6"},
    {3, 25, FUNC_P3_25_PWM1_2, PWM1_BASE, "PWM1.2"},
    {3, 26, FUNC_P3_26_PWM1_3, PWM1_BASE, "PWM1.3"},
    {0, 15, FUNC_P0_15_SCK0, SSP0_BASE, "SCK0"},
    {0, 16, FUNC_P0_16_SSEL0, SSP0_BASE, "SSEL0"},
    {0, 17, FUNC_P0_17_MISO0, SSP0_BASE, "MISO0"},
    {0, 18, FUNC_P0_18_MOSI0, SSP0_BASE, "MOSI0"},
    {1, 20, FUNC_P1_20_SCK0, SSP0_BASE, "SCK0"},
    {1, 21, FUNC_P1_21_SSEL0, SSP0_BASE, "SSEL0"},
    {1, 23, FUNC_P1_23_MISO0, SSP0_BASE, "MISO0"},
    {1, 24, FUNC_P1_24_MOSI0, SSP0_BASE, "MOSI0"},
    {0, 6, FUNC_P0_6_SSEL1, SSP1_BASE, "SSEL1"},
    {0, 7, FUNC_P0_7_SCK1, SSP1_BASE, "SCK1"},
    {0, 8, FUNC_P0_8_MISO1, SSP1_BASE, "MISO1"},
    {0, 9, FUNC_P0_9_MOSI1, SSP1_BASE, "MOSI1"},
    {1, 31, FUNC_P1_31_SCK1, SSP1_BASE, "SCK1"},
    {0, 27, FUNC_P0_27_SDA0, I2C0_BASE, "SDA0"},
    {0, 28, FUNC_P0_28_SCL0, I2C0_BASE, "SCL0"},
    {0, 0, FUNC_P0_0_SDA1, I2C1_BASE, "SDA1"},
    {0, 1, FUNC_P0_1_SCL1, I2C1_BASE, "SCL1"},
    {0, 19, FUNC_P0_19_SDA1, I2C1_BASE, "SDA1"},
    {0, 20, FUNC_P0_20_SCL1, I2C1_BASE, "SCL1"},
    {0, 10, FUNC_P0_10_SDA2, I2C2_BASE, "SDA2"},
    {0, 11, FUNC_P0_11_SCL2, I2C2_BASE, "SCL2"},
};

}  // namespace lpc1768

#endif
