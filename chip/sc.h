#ifndef KESTREVANE_CHIP_SC_H
#define KESTREVANE_CHIP_SC_H

// System control: clocks, PLL0, power control and peripheral clock dividers.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t SC_BASE = 0x400FC000;

constexpr uint32_t SC_FLASHCFG = 0x000;
constexpr uint32_t SC_PLL0CON = 0x080;
constexpr uint32_t SC_PLL0CFG = 0x084;
constexpr uint32_t SC_PLL0STAT = 0x088;
constexpr uint32_t SC_PLL0FEED = 0x08C;
constexpr uint32_t SC_PLL1CON = 0x0A0;
constexpr uint32_t SC_PLL1CFG = 0x0A4;
constexpr uint32_t SC_PLL1STAT = 0x0A8;
constexpr uint32_t SC_PLL1FEED = 0x0AC;
constexpr uint32_t SC_PCON = 0x0C0;
constexpr uint32_t SC_PCONP = 0x0C4;
constexpr uint32_t SC_CCLKCFG = 0x104;
constexpr uint32_t SC_USBCLKCFG = 0x108;
constexpr uint32_t SC_CLKSRCSEL = 0x10C;
constexpr uint32_t SC_EXTINT = 0x140;
constexpr uint32_t SC_EXTMODE = 0x148;
constexpr uint32_t SC_EXTPOLAR = 0x14C;
constexpr uint32_t SC_RSID = 0x180;
constexpr uint32_t SC_SCS = 0x1A0;
constexpr uint32_t SC_PCLKSEL0 = 0x1A8;
constexpr uint32_t SC_PCLKSEL1 = 0x1AC;
constexpr uint32_t SC_CLKOUTCFG = 0x1C8;

// FLASHCFG: FLASHTIM in 15:12, the low 12 bits keep their reset value.
constexpr uint32_t FLASHCFG_RESET = 0x0000303A;
constexpr uint32_t FLASHCFG_FLASHTIM_SHIFT = 12;
constexpr uint32_t FLASHCFG_FLASHTIM_MASK = 0xFu << FLASHCFG_FLASHTIM_SHIFT;
constexpr uint32_t FLASHCFG_LOW_BITS = 0x03A;
constexpr uint32_t FLASHCFG_LOW_BITS_MASK = 0xFFF;
constexpr uint32_t FLASHCFG_100MHZ = (4u << FLASHCFG_FLASHTIM_SHIFT) | FLASHCFG_LOW_BITS;  // 0x403A
// FLASHTIM n serves a core clock up to (n + 1) x 20 MHz; 5 and above serve any clock.
constexpr uint32_t FLASHTIM_HZ_PER_CLOCK = 20000000;
constexpr uint32_t FLASHTIM_ANY_CLOCK = 5;
constexpr uint32_t flashtim_needed(uint32_t cclk_hz) {
    return cclk_hz == 0 ? 0 : (cclk_hz - 1) / FLASHTIM_HZ_PER_CLOCK;
}

// PLL0's current-controlled oscillator, Fcco = 2 x M x Fin / N, must stay in this range while
// PLL0 is enabled.
constexpr uint32_t PLL0_FCCO_MIN_HZ = 275000000;
constexpr uint32_t PLL0_FCCO_MAX_HZ = 550000000;

// The core clock limit of the LPC1768.
constexpr uint32_t CCLK_MAX_HZ = 100000000;

// PLL0
constexpr uint32_t PLL0CON_PLLE0 = 1u << 0;
constexpr uint32_t PLL0CON_PLLC0 = 1u << 1;
constexpr uint32_t PLL0CFG_MSEL0_SHIFT = 0;   // M - 1
constexpr uint32_t PLL0CFG_MSEL0_MASK = 0x7FFFu;
constexpr uint32_t PLL0CFG_NSEL0_SHIFT = 16;  // N - 1
constexpr uint32_t PLL0CFG_NSEL0_MASK = 0xFFu << PLL0CFG_NSEL0_SHIFT;
constexpr uint32_t PLL0STAT_MSEL0_MASK = 0x7FFFu;
constexpr uint32_t PLL0STAT_NSEL0_SHIFT = 16;
constexpr uint32_t PLL0STAT_NSEL0_MASK = 0xFFu << PLL0STAT_NSEL0_SHIFT;
constexpr uint32_t PLL0STAT_PLLE0_STAT = 1u << 24;
constexpr uint32_t PLL0STAT_PLLC0_STAT = 1u << 25;
constexpr uint32_t PLL0STAT_PLOCK0 = 1u << 26;
constexpr uint32_t PLL1STAT_PLOCK1 = 1u << 10;
constexpr uint32_t PLLFEED_FIRST = 0xAA;
constexpr uint32_t PLLFEED_SECOND = 0x55;

// CCLKCFG: CCLK = PLL0 output / (CCLKSEL + 1); 0 and 1 are not allowed while PLL0 is connected.
constexpr uint32_t CCLKCFG_CCLKSEL_MASK = 0xFF;

// CLKSRCSEL
constexpr uint32_t CLKSRCSEL_IRC = 0;
constexpr uint32_t CLKSRCSEL_MAIN_OSC = 1;
constexpr uint32_t CLKSRCSEL_RTC_OSC = 2;
constexpr uint32_t CLKSRCSEL_MASK = 0x3;

// SCS
constexpr uint32_t SCS_OSCRANGE = 1u << 4;  // 0: 1-20 MHz crystal
constexpr uint32_t SCS_OSCEN = 1u << 5;
constexpr uint32_t SCS_OSCSTAT = 1u << 6;

// Clock sources of this board.
constexpr uint32_t IRC_HZ = 4000000;
constexpr uint32_t MAIN_OSC_HZ = 12000000;
constexpr uint32_t RTC_OSC_HZ = 32768;

// PCONP: one power bit per peripheral.
constexpr uint32_t PCONP_PCTIM0 = 1u << 1;
constexpr uint32_t PCONP_PCTIM1 = 1u << 2;
constexpr uint32_t PCONP_PCUART0 = 1u << 3;
constexpr uint32_t PCONP_PCUART1 = 1u << 4;
constexpr uint32_t PCONP_PCPWM1 = 1u << 6;
constexpr uint32_t PCONP_PCI2C0 = 1u << 7;
constexpr uint32_t PCONP_PCSPI = 1u << 8;
constexpr uint32_t PCONP_PCRTC = 1u << 9;
constexpr uint32_t PCONP_PCSSP1 = 1u << 10;
constexpr uint32_t PCONP_PCADC = 1u << 12;
constexpr uint32_t PCONP_PCCAN1 = 1u << 13;
constexpr uint32_t PCONP_PCCAN2 = 1u << 14;
constexpr uint32_t PCONP_PCGPIO = 1u << 15;
constexpr uint32_t PCONP_PCRIT = 1u << 16;
constexpr uint32_t PCONP_PCMCPWM = 1u << 17;
constexpr uint32_t PCONP_PCQEI = 1u << 18;
constexpr uint32_t PCONP_PCI2C1 = 1u << 19;
constexpr uint32_t PCONP_PCSSP0 = 1u << 21;
constexpr uint32_t PCONP_PCTIM2 = 1u << 22;
constexpr uint32_t PCONP_PCTIM3 = 1u << 23;
constexpr uint32_t PCONP_PCUART2 = 1u << 24;
constexpr uint32_t PCONP_PCUART3 = 1u << 25;
constexpr uint32_t PCONP_PCI2C2 = 1u << 26;
constexpr uint32_t PCONP_PCI2S = 1u << 27;
constexpr uint32_t PCONP_PCGPDMA = 1u << 29;
constexpr uint32_t PCONP_PCENET = 1u << 30;
constexpr uint32_t PCONP_PCUSB = 1u << 31;
constexpr uint32_t PCONP_RESERVED_MASK = 0x10100821;
// UNVERIFIED: the register file says 0x3BE (with reserved bit 5 set), the vendor driver's
// default configuration writes 0x042887DE. The firmware sets every bit it needs itself.
constexpr uint32_t PCONP_RESET = 0x042887DE;

// PCLKSEL0/1: a 2-bit field per peripheral; the constant is the field's bit position.
constexpr uint32_t PCLKSEL_FIELD_MASK = 0x3;
constexpr uint32_t PCLKSEL_CCLK_DIV4 = 0;  // reset
constexpr uint32_t PCLKSEL_CCLK = 1;
constexpr uint32_t PCLKSEL_CCLK_DIV2 = 2;
constexpr uint32_t PCLKSEL_CCLK_DIV8 = 3;  // CCLK/6 for the CAN blocks

constexpr uint32_t PCLKSEL0_WDT = 0;
constexpr uint32_t PCLKSEL0_TIMER0 = 2;
constexpr uint32_t PCLKSEL0_TIMER1 = 4;
constexpr uint32_t PCLKSEL0_UART0 = 6;
constexpr uint32_t PCLKSEL0_UART1 = 8;
constexpr uint32_t PCLKSEL0_PWM1 = 12;
constexpr uint32_t PCLKSEL0_I2C0 = 14;
constexpr uint32_t PCLKSEL0_SPI = 16;
constexpr uint32_t PCLKSEL0_SSP1 = 20;
constexpr uint32_t PCLKSEL0_DAC = 22;
constexpr uint32_t PCLKSEL0_ADC = 24;
constexpr uint32_t PCLKSEL0_CAN1 = 26;
constexpr uint32_t PCLKSEL0_CAN2 = 28;
constexpr uint32_t PCLKSEL0_ACF = 30;

constexpr uint32_t PCLKSEL1_QEI = 0;
constexpr uint32_t PCLKSEL1_GPIOINT = 2;
constexpr uint32_t PCLKSEL1_PCB = 4;
constexpr uint32_t PCLKSEL1_I2C1 = 6;
constexpr uint32_t PCLKSEL1_SSP0 = 10;
constexpr uint32_t PCLKSEL1_TIMER2 = 12;
constexpr uint32_t PCLKSEL1_TIMER3 = 14;
constexpr uint32_t PCLKSEL1_UART2 = 16;
constexpr uint32_t PCLKSEL1_UART3 = 18;
constexpr uint32_t PCLKSEL1_I2C2 = 20;
constexpr uint32_t PCLKSEL1_I2S = 22;
constexpr uint32_t PCLKSEL1_RIT = 26;
constexpr uint32_t PCLKSEL1_SYSCON = 28;
constexpr uint32_t PCLKSEL1_MC = 30;

}  // namespace lpc1768

#endif
