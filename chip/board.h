#ifndef KESTREVANE_CHIP_BOARD_H
#define KESTREVANE_CHIP_BOARD_H

/* The board, described once: the board's pin words and the port pins they name, the chip's
 * register blocks with their size, power bit and clock-select field, and the pin functions that
 * connect a block's signals to port pins. Only lists, as X-macros: the C pin names
 * (hal/PinNames.h) need the words as identifiers, the C++ tables (chip/blocks.h,
 * chip/pin_functions.h, chip/board_pins.h) need them as rows, and the host languages get them
 * from kv-board-facts, which prints these same tables. This file includes nothing. */

/* X(word, port, bit): the board's name of port pin P<port>_<bit>, in the board's order: the
 * numbered pins p5 to p30 (the module's pins of those numbers), the four LEDs, the console's
 * two pins (wired to the USB interface chip). */
#define KV_BOARD_PINS(X) KV_BOARD_NUMBERED_PINS(X) KV_BOARD_LED_PINS(X) KV_BOARD_CONSOLE_PINS(X)
#define KV_BOARD_NUMBERED_PINS(X)                                                             \
    X(p5, 0, 9) X(p6, 0, 8) X(p7, 0, 7) X(p8, 0, 6) X(p9, 0, 0) X(p10, 0, 1) X(p11, 0, 18)    \
    X(p12, 0, 17) X(p13, 0, 15) X(p14, 0, 16) X(p15, 0, 23) X(p16, 0, 24) X(p17, 0, 25)       \
    X(p18, 0, 26) X(p19, 1, 30) X(p20, 1, 31) X(p21, 2, 5) X(p22, 2, 4) X(p23, 2, 3)          \
    X(p24, 2, 2) X(p25, 2, 1) X(p26, 2, 0) X(p27, 0, 11) X(p28, 0, 10) X(p29, 0, 5)           \
    X(p30, 0, 4)
#define KV_BOARD_LED_PINS(X) X(LED1, 1, 18) X(LED2, 1, 20) X(LED3, 1, 21) X(LED4, 1, 23)
#define KV_BOARD_CONSOLE_PINS(X) X(USBTX, 0, 2) X(USBRX, 0, 3)

/* X(block, size, PCONP bit, PCLKSEL register, PCLKSEL field): the register blocks the firmware
 * and the model use, by the register map's names (the base is <block>_BASE there). A block
 * without a power bit names 0, one without a clock of its own 0 for register and field.
 * PCGPIO powers pin connect and GPIO alike. */
#define KV_BLOCKS(X)                                                                    \
    X(UART0, APB_SLOT_SIZE, PCONP_PCUART0, SC_PCLKSEL0, PCLKSEL0_UART0)                 \
    X(UART1, APB_SLOT_SIZE, PCONP_PCUART1, SC_PCLKSEL0, PCLKSEL0_UART1)                 \
    X(UART2, APB_SLOT_SIZE, PCONP_PCUART2, SC_PCLKSEL1, PCLKSEL1_UART2)                 \
    X(UART3, APB_SLOT_SIZE, PCONP_PCUART3, SC_PCLKSEL1, PCLKSEL1_UART3)                 \
    X(SSP0, APB_SLOT_SIZE, PCONP_PCSSP0, SC_PCLKSEL1, PCLKSEL1_SSP0)                    \
    X(SSP1, APB_SLOT_SIZE, PCONP_PCSSP1, SC_PCLKSEL0, PCLKSEL0_SSP1)                    \
    X(I2C0, APB_SLOT_SIZE, PCONP_PCI2C0, SC_PCLKSEL0, PCLKSEL0_I2C0)                    \
    X(I2C1, APB_SLOT_SIZE, PCONP_PCI2C1, SC_PCLKSEL1, PCLKSEL1_I2C1)                    \
    X(I2C2, APB_SLOT_SIZE, PCONP_PCI2C2, SC_PCLKSEL1, PCLKSEL1_I2C2)                    \
    X(PWM1, APB_SLOT_SIZE, PCONP_PCPWM1, SC_PCLKSEL0, PCLKSEL0_PWM1)                    \
    X(ADC, APB_SLOT_SIZE, PCONP_PCADC, SC_PCLKSEL0, PCLKSEL0_ADC)                       \
    X(DAC, APB_SLOT_SIZE, 0, SC_PCLKSEL0, PCLKSEL0_DAC)                                 \
    X(TIMER0, APB_SLOT_SIZE, PCONP_PCTIM0, SC_PCLKSEL0, PCLKSEL0_TIMER0)                \
    X(TIMER1, APB_SLOT_SIZE, PCONP_PCTIM1, SC_PCLKSEL0, PCLKSEL0_TIMER1)                \
    X(TIMER2, APB_SLOT_SIZE, PCONP_PCTIM2, SC_PCLKSEL1, PCLKSEL1_TIMER2)                \
    X(TIMER3, APB_SLOT_SIZE, PCONP_PCTIM3, SC_PCLKSEL1, PCLKSEL1_TIMER3)                \
    X(SC, APB_SLOT_SIZE, 0, 0, 0)                                                       \
    X(PINCON, APB_SLOT_SIZE, PCONP_PCGPIO, 0, 0)                                        \
    X(GPIO, GPIO_SIZE, PCONP_PCGPIO, 0, 0)                                              \
    X(SYSTEM_CONTROL_SPACE, SYSTEM_CONTROL_SPACE_SIZE, 0, 0, 0)

/* X(port, bit, function, block, signal): PINSEL value `function` connects the block's signal
 * to port pin P<port>.<bit>. Signals keep the manual's names, with '_' for its '.' (AD0_3 is
 * AD0.3); the digit that ends a name is its unit or channel. Value 0 is GPIO everywhere; on
 * P0.15-P0.18 value 3 selects the legacy SPI block and on P0.0/P0.1 value 1 selects CAN1,
 * neither of which is used here. */
#define KV_PIN_FUNCTIONS(X)                                                                   \
    X(0, 2, 1, UART0, TXD0) X(0, 3, 1, UART0, RXD0)                                           \
    X(0, 15, 1, UART1, TXD1) X(0, 16, 1, UART1, RXD1)                                         \
    X(2, 0, 2, UART1, TXD1) X(2, 1, 2, UART1, RXD1)                                           \
    X(0, 10, 1, UART2, TXD2) X(0, 11, 1, UART2, RXD2)                                         \
    X(2, 8, 2, UART2, TXD2) X(2, 9, 2, UART2, RXD2)                                           \
    X(0, 0, 2, UART3, TXD3) X(0, 1, 2, UART3, RXD3)                                           \
    X(0, 25, 3, UART3, TXD3) X(0, 26, 3, UART3, RXD3)                                         \
    X(4, 28, 3, UART3, TXD3) X(4, 29, 3, UART3, RXD3)                                         \
    X(0, 23, 1, ADC, AD0_0) X(0, 24, 1, ADC, AD0_1) X(0, 25, 1, ADC, AD0_2)                   \
    X(0, 26, 1, ADC, AD0_3) X(1, 30, 3, ADC, AD0_4) X(1, 31, 3, ADC, AD0_5)                   \
    X(0, 3, 2, ADC, AD0_6) X(0, 2, 2, ADC, AD0_7)                                             \
    X(0, 26, 2, DAC, AOUT)                                                                    \
    X(1, 18, 2, PWM1, PWM1_1) X(1, 20, 2, PWM1, PWM1_2) X(1, 21, 2, PWM1, PWM1_3)             \
    X(1, 23, 2, PWM1, PWM1_4) X(1, 24, 2, PWM1, PWM1_5) X(1, 26, 2, PWM1, PWM1_6)             \
    X(2, 0, 1, PWM1, PWM1_1) X(2, 1, 1, PWM1, PWM1_2) X(2, 2, 1, PWM1, PWM1_3)                \
    X(2, 3, 1, PWM1, PWM1_4) X(2, 4, 1, PWM1, PWM1_5) X(2, 5, 1, PWM1, PWM1_6)                \
    X(3, 25, 3, PWM1, PWM1_2) X(3, 26, 3, PWM1, PWM1_3)                                       \
    X(0, 15, 2, SSP0, SCK0) X(0, 16, 2, SSP0, SSEL0) X(0, 17, 2, SSP0, MISO0)                 \
    X(0, 18, 2, SSP0, MOSI0)                                                                  \
    X(1, 20, 3, SSP0, SCK0) X(1, 21, 3, SSP0, SSEL0) X(1, 23, 3, SSP0, MISO0)                 \
    X(1, 24, 3, SSP0, MOSI0)                                                                  \
    X(0, 6, 2, SSP1, SSEL1) X(0, 7, 2, SSP1, SCK1) X(0, 8, 2, SSP1, MISO1)                    \
    X(0, 9, 2, SSP1, MOSI1) X(1, 31, 2, SSP1, SCK1)                                           \
    X(0, 27, 1, I2C0, SDA0) X(0, 28, 1, I2C0, SCL0)                                           \
    X(0, 0, 3, I2C1, SDA1) X(0, 1, 3, I2C1, SCL1)                                             \
    X(0, 19, 3, I2C1, SDA1) X(0, 20, 3, I2C1, SCL1)                                           \
    X(0, 10, 2, I2C2, SDA2) X(0, 11, 2, I2C2, SCL2)

#endif
