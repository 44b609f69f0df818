// The register map the hardware layer and the board model share, checked against numbers typed
// from NXP's UM10360 (LPC176x/5x user manual) and its register description: a typing error in
// chip/ would otherwise agree with itself in every other test.

#include <gtest/gtest.h>

#include <cstdint>

#include "chip/lpc1768.h"

namespace kestrevane::testing {
namespace {

using namespace lpc1768;

// One constant under test. The manual's number has to stay a typed literal: computed from another
// chip/ constant, it would follow that constant's error and the comparison would still pass.
struct Fact {
    const char* name;
    uint32_t in_chip;
    uint32_t in_manual;
};

// Stringizing keeps the argument as it is written, so a failure names the constant or the call,
// such as pwm_mr_offset(4), and not its value. The cast brings constants of other integer types to
// the field's type, while the manual's number goes in uncast, so a negative one would not compile.
#define FACT(name, manual) \
    Fact { #name, static_cast<uint32_t>(name), manual }

// Absolute addresses, apart from the port stride and the debug-enable bit. The tables below hold
// offsets to add to these bases: FIOSET of port 1 is 0x2009C000 + 0x20 + 0x18 = 0x2009C038. A
// wrong base would therefore move every register of its block at once.
const Fact kBlocks[] = {
    FACT(SC_BASE, 0x400FC000),     FACT(PINCON_BASE, 0x4002C000), FACT(GPIO_BASE, 0x2009C000),
    FACT(GPIO_PORT_STRIDE, 0x20),  FACT(UART0_BASE, 0x4000C000),  FACT(UART1_BASE, 0x40010000),
    FACT(UART2_BASE, 0x40098000),  FACT(UART3_BASE, 0x4009C000),  FACT(ADC_BASE, 0x40034000),
    FACT(DAC_BASE, 0x4008C000),    FACT(PWM1_BASE, 0x40018000),   FACT(SSP0_BASE, 0x40088000),
    FACT(SSP1_BASE, 0x40030000),   FACT(I2C0_BASE, 0x4001C000),   FACT(I2C1_BASE, 0x4005C000),
    FACT(I2C2_BASE, 0x400A0000),   FACT(TIMER0_BASE, 0x40004000), FACT(TIMER1_BASE, 0x40008000),
    FACT(TIMER2_BASE, 0x40090000), FACT(TIMER3_BASE, 0x40094000), FACT(DHCSR_ADDR, 0xE000EDF0),
    FACT(DHCSR_C_DEBUGEN, 1u << 0), FACT(FLASH_BASE, 0x00000000), FACT(LOCAL_SRAM_BASE, 0x10000000),
};

// Register offsets, bit masks, field positions and whole register values stand side by side here.
// The two FLASHCFG values differ only in the field at bit 12: 100 MHz at 20 MHz per clock needs 5
// clocks, stored as 5 - 1 = 4, hence 0x403A. PCONP_RESET has bits 12 and 22 to 25 clear, so the
// ADC, timers 2 and 3, UART2 and UART3 are without power after reset until their bit is set.
// PCLKSEL fields are two bits wide, so their lowest bits are even numbers.
const Fact kSystemControl[] = {
    FACT(SC_FLASHCFG, 0x000),         FACT(SC_PLL0CON, 0x080),          FACT(SC_PLL0CFG, 0x084),
    FACT(SC_PLL0STAT, 0x088),         FACT(SC_PLL0FEED, 0x08C),         FACT(SC_PCONP, 0x0C4),
    FACT(SC_CCLKCFG, 0x104),          FACT(SC_CLKSRCSEL, 0x10C),        FACT(SC_SCS, 0x1A0),
    FACT(SC_PCLKSEL0, 0x1A8),         FACT(SC_PCLKSEL1, 0x1AC),         FACT(FLASHCFG_RESET, 0x303A),
    FACT(FLASHCFG_FLASHTIM_SHIFT, 12), FACT(FLASHCFG_100MHZ, 0x403A),   FACT(PLL0CON_PLLE0, 1u << 0),
    FACT(PLL0CON_PLLC0, 1u << 1),     FACT(PLL0CFG_NSEL0_SHIFT, 16),    FACT(PLL0STAT_PLLE0_STAT, 1u << 24),
    FACT(PLL0STAT_PLLC0_STAT, 1u << 25), FACT(PLL0STAT_PLOCK0, 1u << 26), FACT(PLLFEED_FIRST, 0xAA),
    FACT(PLLFEED_SECOND, 0x55),       FACT(CLKSRCSEL_MAIN_OSC, 1),      FACT(SCS_OSCEN, 1u << 5),
    FACT(SCS_OSCSTAT, 1u << 6),       FACT(PCONP_RESET, 0x042887DE),    FACT(CCLK_MAX_HZ, 100000000),
    FACT(FLASHTIM_HZ_PER_CLOCK, 20000000),
    // PCONP bits
    FACT(PCONP_PCTIM0, 1u << 1), FACT(PCONP_PCTIM1, 1u << 2), FACT(PCONP_PCUART0, 1u << 3),
    FACT(PCONP_PCUART1, 1u << 4), FACT(PCONP_PCPWM1, 1u << 6), FACT(PCONP_PCI2C0, 1u << 7),
    FACT(PCONP_PCSSP1, 1u << 10), FACT(PCONP_PCADC, 1u << 12), FACT(PCONP_PCI2C1, 1u << 19),
    FACT(PCONP_PCSSP0, 1u << 21), FACT(PCONP_PCTIM2, 1u << 22), FACT(PCONP_PCTIM3, 1u << 23),
    FACT(PCONP_PCUART2, 1u << 24), FACT(PCONP_PCUART3, 1u << 25), FACT(PCONP_PCI2C2, 1u << 26),
    // PCLKSEL fields: their lowest bit, and the codes
    FACT(PCLKSEL0_TIMER0, 2), FACT(PCLKSEL0_UART0, 6), FACT(PCLKSEL0_UART1, 8), FACT(PCLKSEL0_PWM1, 12),
    FACT(PCLKSEL0_I2C0, 14), FACT(PCLKSEL0_SSP1, 20), FACT(PCLKSEL0_DAC, 22), FACT(PCLKSEL0_ADC, 24),
    FACT(PCLKSEL1_I2C1, 6), FACT(PCLKSEL1_SSP0, 10), FACT(PCLKSEL1_TIMER2, 12), FACT(PCLKSEL1_TIMER3, 14),
    FACT(PCLKSEL1_UART2, 16), FACT(PCLKSEL1_UART3, 18), FACT(PCLKSEL1_I2C2, 20),
    FACT(PCLKSEL_CCLK_DIV4, 0), FACT(PCLKSEL_CCLK, 1), FACT(PCLKSEL_CCLK_DIV2, 2), FACT(PCLKSEL_CCLK_DIV8, 3),
};

// A port has two PINSEL registers of 16 pins, two bits per pin. For P1.30 the index is 1 * 2 + 30
// / 16 = 3 and the shift (30 % 16) * 2 = 28. The registers lie 4 bytes apart, so PINMODE9 is 0x40
// + 9 * 4 = 0x64. The open-drain registers have one bit per pin and so one register per port: OD4
// is 0x68 + 4 * 4 = 0x78.
const Fact kPinConnect[] = {
    FACT(PINCON_PINSEL0, 0x00),   FACT(PINCON_PINSEL10, 0x28),  FACT(PINCON_PINMODE0, 0x40),
    FACT(PINCON_PINMODE9, 0x64),  FACT(PINCON_PINMODE_OD0, 0x68), FACT(PINCON_PINMODE_OD4, 0x78),
    FACT(PINCON_I2CPADCFG, 0x7C), FACT(PINMODE_PULLUP, 0),      FACT(PINMODE_REPEATER, 1),
    FACT(PINMODE_NONE, 2),        FACT(PINMODE_PULLDOWN, 3),
    // Worked examples of the index and field rule: P0.2 in PINSEL0 5:4, P1.30 in PINSEL3 29:28,
    // P3.25 in PINSEL7 19:18, P4.28 in PINSEL9 25:24.
    FACT(pincon_register_index(0, 2), 0), FACT(pincon_field_shift(2), 4),
    FACT(pincon_register_index(1, 30), 3), FACT(pincon_field_shift(30), 28),
    FACT(pincon_register_index(3, 25), 7), FACT(pincon_field_shift(25), 18),
    FACT(pincon_register_index(4, 28), 9), FACT(pincon_field_shift(28), 24),
};

// The code for a pin's two-bit PINSEL field. It belongs to the pin and signal together, so neither
// alone gives it: TXD1 is 1 on P0.15 but 2 on P2.0, and P0.26 is AD0.3 with 1, AOUT with 2 and
// RXD3 with 3. AOUT on P0.26 thus means 2 << 20 in PINSEL1.
const Fact kPinFunctions[] = {
    FACT(FUNC_P0_2_TXD0, 1),    FACT(FUNC_P0_3_RXD0, 1),    FACT(FUNC_P0_15_TXD1, 1),
    FACT(FUNC_P0_16_RXD1, 1),   FACT(FUNC_P2_0_TXD1, 2),    FACT(FUNC_P2_1_RXD1, 2),
    FACT(FUNC_P0_10_TXD2, 1),   FACT(FUNC_P0_11_RXD2, 1),   FACT(FUNC_P2_8_TXD2, 2),
    FACT(FUNC_P2_9_RXD2, 2),    FACT(FUNC_P0_0_TXD3, 2),    FACT(FUNC_P0_1_RXD3, 2),
    FACT(FUNC_P0_25_TXD3, 3),   FACT(FUNC_P0_26_RXD3, 3),   FACT(FUNC_P4_28_TXD3, 3),
    FACT(FUNC_P4_29_RXD3, 3),   FACT(FUNC_P0_23_AD0_0, 1),  FACT(FUNC_P0_24_AD0_1, 1),
    FACT(FUNC_P0_25_AD0_2, 1),  FACT(FUNC_P0_26_AD0_3, 1),  FACT(FUNC_P1_30_AD0_4, 3),
    FACT(FUNC_P1_31_AD0_5, 3),  FACT(FUNC_P0_3_AD0_6, 2),   FACT(FUNC_P0_2_AD0_7, 2),
    FACT(FUNC_P0_26_AOUT, 2),   FACT(FUNC_P1_18_PWM1_1, 2), FACT(FUNC_P1_20_PWM1_2, 2),
    FACT(FUNC_P1_21_PWM1_3, 2), FACT(FUNC_P1_23_PWM1_4, 2), FACT(FUNC_P1_24_PWM1_5, 2),
    FACT(FUNC_P1_26_PWM1_6, 2), FACT(FUNC_P2_0_PWM1_1, 1),  FACT(FUNC_P2_1_PWM1_2, 1),
    FACT(FUNC_P2_2_PWM1_3, 1),  FACT(FUNC_P2_3_PWM1_4, 1),  FACT(FUNC_P2_4_PWM1_5, 1),
    FACT(FUNC_P2_5_PWM1_6, 1),  FACT(FUNC_P3_25_PWM1_2, 3), FACT(FUNC_P3_26_PWM1_3, 3),
    FACT(FUNC_P0_15_SCK0, 2),   FACT(FUNC_P0_16_SSEL0, 2),  FACT(FUNC_P0_17_MISO0, 2),
    FACT(FUNC_P0_18_MOSI0, 2),  FACT(FUNC_P1_20_SCK0, 3),   FACT(FUNC_P1_21_SSEL0, 3),
    FACT(FUNC_P1_23_MISO0, 3),  FACT(FUNC_P1_24_MOSI0, 3),  FACT(FUNC_P0_6_SSEL1, 2),
    FACT(FUNC_P0_7_SCK1, 2),    FACT(FUNC_P0_8_MISO1, 2),   FACT(FUNC_P0_9_MOSI1, 2),
    FACT(FUNC_P1_31_SCK1, 2),   FACT(FUNC_P0_27_SDA0, 1),   FACT(FUNC_P0_28_SCL0, 1),
    FACT(FUNC_P0_0_SDA1, 3),    FACT(FUNC_P0_1_SCL1, 3),    FACT(FUNC_P0_19_SDA1, 3),
    FACT(FUNC_P0_20_SCL1, 3),   FACT(FUNC_P0_10_SDA2, 2),   FACT(FUNC_P0_11_SCL2, 2),
};

// Equal offsets are intended: RBR, THR and DLL share 0x00, and IER and DLM share 0x04. LCR_DLAB
// chooses between them, so it must be set to reach the divisor and cleared again before data is
// sent or read. The LSR reset value 0x60 is THRE and TEMT together, an empty transmitter; the FDR
// reset value 0x10 is MULVAL 1 with DIVADDVAL 0.
const Fact kGpioAndUart[] = {
    FACT(GPIO_FIODIR, 0x00), FACT(GPIO_FIOMASK, 0x10), FACT(GPIO_FIOPIN, 0x14), FACT(GPIO_FIOSET, 0x18),
    FACT(GPIO_FIOCLR, 0x1C), FACT(UART_RBR, 0x00),     FACT(UART_THR, 0x00),    FACT(UART_DLL, 0x00),
    FACT(UART_DLM, 0x04),    FACT(UART_IER, 0x04),     FACT(UART_FCR, 0x08),    FACT(UART_LCR, 0x0C),
    FACT(UART_LSR, 0x14),    FACT(UART_FDR, 0x28),     FACT(UART_TER, 0x30),    FACT(FCR_FIFO_ENABLE, 1u << 0),
    FACT(FCR_RX_FIFO_RESET, 1u << 1), FACT(FCR_TX_FIFO_RESET, 1u << 2), FACT(LCR_WLS_8BIT, 3),
    FACT(LCR_STOP_2BIT, 1u << 2), FACT(LCR_PARITY_ENABLE, 1u << 3), FACT(LCR_PARITY_SELECT_SHIFT, 4),
    FACT(LCR_DLAB, 1u << 7), FACT(LSR_RDR, 1u << 0), FACT(LSR_THRE, 1u << 5), FACT(LSR_TEMT, 1u << 6),
    FACT(UART_LSR_RESET, 0x60), FACT(UART_FDR_RESET, 0x10), FACT(FDR_DIVADDVAL_SHIFT, 0),
    FACT(FDR_MULVAL_SHIFT, 4), FACT(FDR_MULVAL_MIN, 1), FACT(FDR_MULVAL_MAX, 15), FACT(TER_TXEN, 1u << 7),
};

// The match registers are not evenly spaced: channels 1 to 3 follow MR0, but channel 4 jumps from
// 0x24 to 0x40, so all six offsets are checked. The enable bit of channel n is 8 + n, checked at
// both ends, 9 and 14. The ADC result is 12 bits from bit 4 (0xFFF << 4 = 0xFFF0), the DAC value
// 10 bits from bit 6 (0x3FF << 6 = 0xFFC0).
const Fact kAnalogAndPwm[] = {
    FACT(AD0CR, 0x00), FACT(AD0GDR, 0x04), FACT(AD0DR0, 0x10), FACT(AD0DR_STRIDE, 4),
    FACT(AD0CR_CLKDIV_SHIFT, 8), FACT(AD0CR_PDN, 1u << 21), FACT(AD0CR_START_SHIFT, 24),
    FACT(AD0CR_START_NOW, 1u << 24), FACT(ADDR_RESULT_SHIFT, 4), FACT(ADDR_RESULT_MASK, 0xFFF0),
    FACT(ADDR_DONE, 1u << 31), FACT(ADDR_OVERRUN, 1u << 30), FACT(AD0GDR_CHN_SHIFT, 24),
    FACT(ADC_CLOCK_MAX_HZ, 13000000), FACT(DACR, 0x00), FACT(DACR_VALUE_SHIFT, 6),
    FACT(DACR_VALUE_MASK, 0xFFC0), FACT(DACR_BIAS, 1u << 16),
    FACT(PWM_TCR, 0x04), FACT(PWM_PR, 0x0C), FACT(PWM_MCR, 0x14), FACT(PWM_MR0, 0x18),
    FACT(pwm_mr_offset(1), 0x1C), FACT(pwm_mr_offset(2), 0x20), FACT(pwm_mr_offset(3), 0x24),
    FACT(pwm_mr_offset(4), 0x40), FACT(pwm_mr_offset(5), 0x44), FACT(pwm_mr_offset(6), 0x48),
    FACT(PWM_PCR, 0x4C), FACT(PWM_LER, 0x50), FACT(PWM_TCR_COUNTER_ENABLE, 1u << 0),
    FACT(PWM_TCR_COUNTER_RESET, 1u << 1), FACT(PWM_TCR_PWM_ENABLE, 1u << 3), FACT(mcr_reset_bit(0), 1u << 1),
    FACT(pcr_pwmena_bit(1), 1u << 9), FACT(pcr_pwmena_bit(6), 1u << 14), FACT(ler_bit(6), 1u << 6),
};

// I2C control bits are set through CONSET and cleared through CONCLR, at the same bit position: SI
// and SIC are both 0x08. Writing 0 to a bit of either changes nothing. The low three bits of
// I2STAT carry no status, which gives the mask 0xF8, and the idle code happens to be that same
// number.
const Fact kSerialBuses[] = {
    FACT(SSP_CR0, 0x00), FACT(SSP_CR1, 0x04), FACT(SSP_DR, 0x08), FACT(SSP_SR, 0x0C), FACT(SSP_CPSR, 0x10),
    FACT(SSP_CR0_DSS_SHIFT, 0), FACT(SSP_CR0_FRF_SHIFT, 4), FACT(SSP_CR0_CPOL, 1u << 6),
    FACT(SSP_CR0_CPHA, 1u << 7), FACT(SSP_CR0_SCR_SHIFT, 8), FACT(SSP_CR1_SSE, 1u << 1),
    FACT(SSP_CR1_MS, 1u << 2), FACT(SSP_SR_TNF, 1u << 1), FACT(SSP_SR_RNE, 1u << 2),
    FACT(SSP_CPSDVSR_MIN, 2), FACT(SSP_CPSDVSR_MAX, 254),
    FACT(I2C_CONSET, 0x00), FACT(I2C_STAT, 0x04), FACT(I2C_DAT, 0x08), FACT(I2C_SCLH, 0x10),
    FACT(I2C_SCLL, 0x14), FACT(I2C_CONCLR, 0x18), FACT(I2CONSET_AA, 0x04), FACT(I2CONSET_SI, 0x08),
    FACT(I2CONSET_STO, 0x10), FACT(I2CONSET_STA, 0x20), FACT(I2CONSET_I2EN, 0x40), FACT(I2CONCLR_AAC, 0x04),
    FACT(I2CONCLR_SIC, 0x08), FACT(I2CONCLR_STAC, 0x20), FACT(I2CONCLR_I2ENC, 0x40), FACT(I2STAT_MASK, 0xF8),
    FACT(I2STAT_START, 0x08), FACT(I2STAT_REPEATED_START, 0x10), FACT(I2STAT_SLAW_ACK, 0x18),
    FACT(I2STAT_DATA_TX_ACK, 0x28), FACT(I2STAT_SLAR_ACK, 0x40), FACT(I2STAT_IDLE, 0xF8),
    FACT(TIMER_TCR, 0x04), FACT(TIMER_TC, 0x08), FACT(TIMER_PR, 0x0C), FACT(TIMER_TCR_CEN, 1u << 0),
    FACT(TIMER_TCR_CRST, 1u << 1),
};

#undef FACT

// Takes a half-open range, so tables of different lengths share one loop.
void expect_manual(const Fact* begin, const Fact* end) {
    for (const Fact* fact = begin; fact != end; ++fact) {
        // EXPECT instead of ASSERT, so one run reports every wrong constant. The name is needed
        // because the compared expressions read the same for each entry.
        EXPECT_EQ(fact->in_chip, fact->in_manual) << fact->name;
    }
}

// Needs no board, as it compares constants only. A table is checked only if it is passed here, so
// a new one needs its own call.
TEST(RegisterMap, AgreesWithTheManual) {
    expect_manual(std::begin(kBlocks), std::end(kBlocks));
    expect_manual(std::begin(kSystemControl), std::end(kSystemControl));
    expect_manual(std::begin(kPinConnect), std::end(kPinConnect));
    expect_manual(std::begin(kPinFunctions), std::end(kPinFunctions));
    expect_manual(std::begin(kGpioAndUart), std::end(kGpioAndUart));
    expect_manual(std::begin(kAnalogAndPwm), std::end(kAnalogAndPwm));
    expect_manual(std::begin(kSerialBuses), std::end(kSerialBuses));
}

}  // namespace
}  // namespace kestrevane::testing
