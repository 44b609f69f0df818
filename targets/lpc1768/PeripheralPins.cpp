#include "targets/lpc1768/PeripheralPins.h"

#include "chip/lpc1768.h"

namespace lpc1768 {

namespace {
constexpr uint32_t adc_channel(uint32_t n) { return ADC_BASE + AD0DR0 + AD0DR_STRIDE * n; }
constexpr uint32_t pwm_channel(uint32_t n) { return PWM1_BASE + pwm_mr_offset(n); }
constexpr int fn(uint32_t function) { return static_cast<int>(function); }
}  // namespace

const PinMap PinMap_ADC[] = {
    {P0_23, adc_channel(0), fn(FUNC_P0_23_AD0_0)},
    {P0_24, adc_channel(1), fn(FUNC_P0_24_AD0_1)},
    {P0_25, adc_channel(2), fn(FUNC_P0_25_AD0_2)},
    {P0_26, adc_channel(3), fn(FUNC_P0_26_AD0_3)},
    {P1_30, adc_channel(4), fn(FUNC_P1_30_AD0_4)},
    {P1_31, adc_channel(5), fn(FUNC_P1_31_AD0_5)},
    {P0_3, adc_channel(6), fn(FUNC_P0_3_AD0_6)},
    {P0_2, adc_channel(7), fn(FUNC_P0_2_AD0_7)},
    {NC, 0, 0},
};

const PinMap PinMap_DAC[] = {
    {P0_26, DAC_BASE, fn(FUNC_P0_26_AOUT)},
    {NC, 0, 0},
};

const PinMap PinMap_PWM[] = {
    {P1_18, pwm_channel(1), fn(FUNC_P1_18_PWM1_1)},
    {P1_20, pwm_channel(2), fn(FUNC_P1_20_PWM1_2)},
    {P1_21, pwm_channel(3), fn(FUNC_P1_21_PWM1_3)},
    {P1_23, pwm_channel(4), fn(FUNC_P1_23_PWM1_4)},
    {P1_24, pwm_channel(5), fn(FUNC_P1_24_PWM1_5)},
    {P1_26, pwm_channel(6), fn(FUNC_P1_26_PWM1_6)},
    {P2_0, pwm_channel(1), fn(FUNC_P2_0_PWM1_1)},
    {P2_1, pwm_channel(2), fn(FUNC_P2_1_PWM1_2)},
    {P2_2, pwm_channel(3), fn(FUNC_P2_2_PWM1_3)},
    {P2_3, pwm_channel(4), fn(FUNC_P2_3_PWM1_4)},
    {P2_4, pwm_channel(5), fn(FUNC_P2_4_PWM1_5)},
    {P2_5, pwm_channel(6), fn(FUNC_P2_5_PWM1_6)},
    {P3_25, pwm_channel(2), fn(FUNC_P3_25_PWM1_2)},
    {P3_26, pwm_channel(3), fn(FUNC_P3_26_PWM1_3)},
    {NC, 0, 0},
};

const PinMap PinMap_UART_TX[] = {
    {P0_2, UART0_BASE, fn(FUNC_P0_2_TXD0)},
    {P0_15, UART1_BASE, fn(FUNC_P0_15_TXD1)},
    {P2_0, UART1_BASE, fn(FUNC_P2_0_TXD1)},
    {P0_10, UART2_BASE, fn(FUNC_P0_10_TXD2)},
    {P2_8, UART2_BASE, fn(FUNC_P2_8_TXD2)},
    {P0_0, UART3_BASE, fn(FUNC_P0_0_TXD3)},
    {P0_25, UART3_BASE, fn(FUNC_P0_25_TXD3)},
    {P4_28, UART3_BASE, fn(FUNC_P4_28_TXD3)},
    {NC, 0, 0},
};

const PinMap PinMap_UART_RX[] = {
    {P0_3, UART0_BASE, fn(FUNC_P0_3_RXD0)},
    {P0_16, UART1_BASE, fn(FUNC_P0_16_RXD1)},
    {P2_1, UART1_BASE, fn(FUNC_P2_1_RXD1)},
    {P0_11, UART2_BASE, fn(FUNC_P0_11_RXD2)},
    {P2_9, UART2_BASE, fn(FUNC_P2_9_RXD2)},
    {P0_1, UART3_BASE, fn(FUNC_P0_1_RXD3)},
    {P0_26, UART3_BASE, fn(FUNC_P0_26_RXD3)},
    {P4_29, UART3_BASE, fn(FUNC_P4_29_RXD3)},
    {NC, 0, 0},
};

const PinMap PinMap_SPI_SCLK[] = {
    {P0_7, SSP1_BASE, fn(FUNC_P0_7_SCK1)},
    {P1_31, SSP1_BASE, fn(FUNC_P1_31_SCK1)},
    {P0_15, SSP0_BASE, fn(FUNC_P0_15_SCK0)},
    {P1_20, SSP0_BASE, fn(FUNC_P1_20_SCK0)},
    {NC, 0, 0},
};

const PinMap PinMap_SPI_MOSI[] = {
    {P0_9, SSP1_BASE, fn(FUNC_P0_9_MOSI1)},
    {P0_13, SSP1_BASE, fn(FUNC_P0_13_MOSI1)},
    {P0_18, SSP0_BASE, fn(FUNC_P0_18_MOSI0)},
    {P1_24, SSP0_BASE, fn(FUNC_P1_24_MOSI0)},
    {NC, 0, 0},
};

const PinMap PinMap_SPI_MISO[] = {
    {P0_8, SSP1_BASE, fn(FUNC_P0_8_MISO1)},
    {P0_12, SSP1_BASE, fn(FUNC_P0_12_MISO1)},
    {P0_17, SSP0_BASE, fn(FUNC_P0_17_MISO0)},
    {P1_23, SSP0_BASE, fn(FUNC_P1_23_MISO0)},
    {NC, 0, 0},
};

const PinMap PinMap_SPI_SSEL[] = {
    {P0_6, SSP1_BASE, fn(FUNC_P0_6_SSEL1)},
    {P0_16, SSP0_BASE, fn(FUNC_P0_16_SSEL0)},
    {P1_21, SSP0_BASE, fn(FUNC_P1_21_SSEL0)},
    {NC, 0, 0},
};

const PinMap PinMap_I2C_SDA[] = {
    {P0_27, I2C0_BASE, fn(FUNC_P0_27_SDA0)},
    {P0_0, I2C1_BASE, fn(FUNC_P0_0_SDA1)},
    {P0_19, I2C1_BASE, fn(FUNC_P0_19_SDA1)},
    {P0_10, I2C2_BASE, fn(FUNC_P0_10_SDA2)},
    {NC, 0, 0},
};

const PinMap PinMap_I2C_SCL[] = {
    {P0_28, I2C0_BASE, fn(FUNC_P0_28_SCL0)},
    {P0_1, I2C1_BASE, fn(FUNC_P0_1_SCL1)},
    {P0_20, I2C1_BASE, fn(FUNC_P0_20_SCL1)},
    {P0_11, I2C2_BASE, fn(FUNC_P0_11_SCL2)},
    {NC, 0, 0},
};

}  // namespace lpc1768
