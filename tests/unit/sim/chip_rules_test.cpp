// What the chip forbids halts the model as a fault, with the access that broke the rule and the
// rule in its report: each case plays a wrong register sequence. The near misses beside them
// show that each rule stops exactly at the chip's limit.

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

// One case of the table below. play receives the running fixture itself, so it works through the
// same register helpers as any other test. report is compared as a whole, so the access kind, its
// size, the address and the rule's wording all have to match.
struct Sequence {
    const char* name;
    std::function<void(BoardModelTest&)> play;
    const char* report;  // empty: the chip allows it and the board keeps running
};

// googletest finds this overload by argument-dependent lookup and prints the case's name;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

constexpr uint32_t kUart0Fdr = UART0_BASE + UART_FDR;

void console_divisors(BoardModelTest& t, uint32_t divisor, uint32_t fdr) {
    t.route_console();
    // DLAB swaps the divisor latches in at the addresses of the data and interrupt enable
    // registers. It is cleared again below so that a later write to THR sends a character. A
    // divisor of 625 (0x271) is split into DLL 0x71 and DLM 0x02.
    t.w32(UART0_BASE + UART_LCR, LCR_DLAB | LCR_WLS_8BIT);
    t.w32(UART0_BASE + UART_DLL, divisor & 0xFF);
    t.w32(UART0_BASE + UART_DLM, divisor >> 8);
    t.w32(UART0_BASE + UART_LCR, LCR_WLS_8BIT);
    // The low four bits are DIVADDVAL and the next four MULVAL: 0x21 adds a fraction of 1/2, while
    // 0x10 adds none.
    t.w32(kUart0Fdr, fdr);
}

// I2C2 on P0.10/P0.11 (the display's bus), enabled, each line open-drain or not.
void display_bus(BoardModelTest& t, bool sda_open_drain, bool scl_open_drain) {
    t.select_function(0, 10, FUNC_P0_10_SDA2);
    t.select_function(0, 11, FUNC_P0_11_SCL2);
    if (sda_open_drain) t.open_drain(0, 10);
    if (scl_open_drain) t.open_drain(0, 11);
    // The interface is enabled in a write of its own, so in the cases below the later write of STA
    // is the access that gets reported.
    t.w32(I2C2_BASE + I2C_CONSET, I2CONSET_I2EN);
}

// One conversion of AD0.5 with the given CLKDIV, the ADC clocked from CCLK/4 = 24 MHz.
void convert_at_96mhz(BoardModelTest& t, uint32_t clkdiv) {
    t.clock_at_96mhz();
    t.power_on(PCONP_PCADC);
    t.select_function(1, 31, FUNC_P1_31_AD0_5);
    // The converter runs at 24 MHz / (clkdiv + 1): 24 MHz for 0, which is over the limit, and 12
    // MHz for 1, which is within it. Starting the conversion is the write that the fault names.
    t.w32(ADC_BASE + AD0CR, (1u << 5) | (clkdiv << AD0CR_CLKDIV_SHIFT) | AD0CR_PDN | AD0CR_START_NOW);
}

// PLL0 enabled for 384 MHz, its lock not yet seen.
void enable_pll(BoardModelTest& t) {
    // The wait states are raised first, so that a case which goes on to connect the PLL cannot
    // trip over the flash rule instead of the one it is about.
    t.w32(SC_BASE + SC_FLASHCFG, FLASHCFG_100MHZ);
    t.w32(SC_BASE + SC_SCS, SCS_OSCEN);
    t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
    // The divider is the value plus one: 384 MHz / 4 = 96 MHz once connected.
    t.w32(SC_BASE + SC_CCLKCFG, 3);
    // M = 15 + 1 = 16 and N = 1, so Fcco = 2 x 16 x 12 MHz = 384 MHz. The value takes effect only
    // with the feed that follows, as does the one in PLL0CON.
    t.w32(SC_BASE + SC_PLL0CFG, 15);
    t.pll_feed();
    t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
    t.pll_feed();
}

// PLL0 enabled from the 12 MHz crystal with multiplier m and pre-divider n, not connected.
void enable_pll_at(BoardModelTest& t, uint32_t m, uint32_t n) {
    t.w32(SC_BASE + SC_SCS, SCS_OSCEN);
    t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
    // Both fields hold their value minus one. With n = 24 the formula 2 x m x 12 MHz / 24 reduces
    // to m MHz, so the callers pass the wanted Fcco directly as m.
    t.w32(SC_BASE + SC_PLL0CFG, ((m - 1) << PLL0CFG_MSEL0_SHIFT) | ((n - 1) << PLL0CFG_NSEL0_SHIFT));
    t.pll_feed();
    t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
    t.pll_feed();
}

// Cases that expect a fault stand next to ones that come close to the same limit without crossing
// it. A sequence should break one rule only, and only with its last access, since the test expects
// a single halt with exactly the given report.
const Sequence kSequences[] = {
    // PCLKSEL after PLL0 is connected: the errata say the value may not take effect.
    {"PclkselChangeWhilePll0IsConnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         t.pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
     },
     "fault: write of 4 bytes at 0x400FC1A8 (PCLKSEL changed while PLL0 is connected)"},
    {"Pclksel1ChangeWhilePll0IsConnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         t.pclk_full(SC_PCLKSEL1, PCLKSEL1_SSP0);
     },
     "fault: write of 4 bytes at 0x400FC1AC (PCLKSEL changed while PLL0 is connected)"},
    {"PclkselRewrittenUnchangedWhilePll0IsConnected",
     [](BoardModelTest& t) {
         // Selecting the divider before the PLL is connected makes the call after it a rewrite of
         // the same value, which the rule lets through: it looks for a change, not for a write.
         t.pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
         t.clock_at_96mhz();
         t.pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
     },
     ""},
    {"PclkselChangeWhilePll0IsEnabledButNotConnected",
     [](BoardModelTest& t) {
         // enable_pll never sets the connect bit, so PCLKSEL may still change.
         enable_pll(t);
         t.pclk_full(SC_PCLKSEL0, PCLKSEL0_UART0);
     },
     ""},

    // PCONP: a block whose bit is 0 has no clock; its registers cannot be used.
    {"AdcBeforeItsPowerBit", [](BoardModelTest& t) { t.r32(ADC_BASE + AD0CR); },
     "fault: read of 4 bytes at 0x40034000 (block powered off in PCONP)"},
    {"Uart2BeforeItsPowerBit", [](BoardModelTest& t) { t.w32(UART2_BASE + UART_LCR, LCR_WLS_8BIT); },
     "fault: write of 4 bytes at 0x4009800C (block powered off in PCONP)"},
    {"Uart3BeforeItsPowerBit", [](BoardModelTest& t) { t.r32(UART3_BASE + UART_LSR); },
     "fault: read of 4 bytes at 0x4009C014 (block powered off in PCONP)"},
    {"Timer3BeforeItsPowerBit", [](BoardModelTest& t) { t.r32(TIMER3_BASE + TIMER_TCR); },
     "fault: read of 4 bytes at 0x40094004 (block powered off in PCONP)"},
    {"Timer2BeforeItsPowerBit", [](BoardModelTest& t) { t.w32(TIMER2_BASE + TIMER_PR, 23); },
     "fault: write of 4 bytes at 0x4009000C (block powered off in PCONP)"},
    {"Uart0AfterItsPowerBitIsCleared",
     [](BoardModelTest& t) {
         // Clears a single bit and keeps the others, so the fault can only come from UART0 losing
         // its clock.
         t.w32(SC_BASE + SC_PCONP, t.r32(SC_BASE + SC_PCONP) & ~PCONP_PCUART0);
         t.r32(UART0_BASE + UART_LSR);
     },
     "fault: read of 4 bytes at 0x4000C014 (block powered off in PCONP)"},
    {"AdcOnceItsPowerBitIsSet",
     [](BoardModelTest& t) {
         t.power_on(PCONP_PCADC);
         t.w32(ADC_BASE + AD0CR, AD0CR_PDN);
     },
     ""},
    {"BlocksWithoutAPowerBit",
     [](BoardModelTest& t) {
         // With every bit at 0, the DAC and the core's debug register still answer, as does the
         // system control block that holds PCONP.
         t.w32(SC_BASE + SC_PCONP, 0);
         t.w32(DAC_BASE + DACR, 0);
         t.r32(DHCSR_ADDR);
     },
     ""},
    // GPIO and pin connect share PCGPIO.
    {"GpioWithPcgpioClear",
     [](BoardModelTest& t) {
         t.w32(SC_BASE + SC_PCONP, t.r32(SC_BASE + SC_PCONP) & ~PCONP_PCGPIO);
         t.r32(GPIO0_BASE + GPIO_FIOPIN);
     },
     "fault: read of 4 bytes at 0x2009C014 (block powered off in PCONP)"},
    {"PinConnectWithPcgpioClear",
     [](BoardModelTest& t) {
         t.w32(SC_BASE + SC_PCONP, t.r32(SC_BASE + SC_PCONP) & ~PCONP_PCGPIO);
         // The report names a read although a function is being set: the helper reads the register
         // before it writes it back, and that read already faults.
         t.select_function(0, 2, FUNC_P0_2_TXD0);
     },
     "fault: read of 4 bytes at 0x4002C000 (block powered off in PCONP)"},
    {"GpioAndPinConnectWithOnlyPcgpioSet",
     [](BoardModelTest& t) {
         // The reverse of the two cases above: this one bit is enough for both GPIO and pin
         // connect, with all other blocks off.
         t.w32(SC_BASE + SC_PCONP, PCONP_PCGPIO);
         t.r32(GPIO0_BASE + GPIO_FIOPIN);
         t.w32(GPIO1_BASE + GPIO_FIODIR, 1u << 18);
         t.select_function(0, 2, FUNC_P0_2_TXD0);
         t.select_mode(0, 2, PINMODE_NONE);
         t.open_drain(0, 2);
     },
     ""},

    // PINMODE1 bits 31:22 (P0.27-P0.31) are reserved: those pads have no pull control.
    {"PinmodeWrittenForP0_27", [](BoardModelTest& t) { t.select_mode(0, 27, PINMODE_NONE); },
     "fault: write of 4 bytes at 0x4002C044 (reserved PINMODE bits written)"},
    {"PinmodeWrittenForP0_30", [](BoardModelTest& t) { t.select_mode(0, 30, PINMODE_PULLDOWN); },
     "fault: write of 4 bytes at 0x4002C044 (reserved PINMODE bits written)"},
    {"PinmodeByteWrittenOverP0_28",
     [](BoardModelTest& t) { t.board.write(PINCON_BASE + PINCON_PINMODE1 + 3, 0x01, 1); },
     "fault: write of 1 bytes at 0x4002C047 (reserved PINMODE bits written)"},
    {"PinmodeWrittenForP0_26AndZerosOverTheReservedBits",
     [](BoardModelTest& t) {
         // P0.26 uses bits 21:20, directly below the reserved range.
         t.select_mode(0, 26, PINMODE_PULLDOWN);
         // This byte covers bits 31:24, all of them reserved. Zeros are accepted there; the
         // byte-write case above faults because it sets one of these bits.
         t.board.write(PINCON_BASE + PINCON_PINMODE1 + 3, 0x00, 1);
         // Sets every bit that may be set, in a single word write.
         t.w32(PINCON_BASE + PINCON_PINMODE1, ~PINMODE1_RESERVED_MASK);
     },
     ""},

    // The fractional divider is not changed while a character is on its way out.
    {"UartFdrChangedWhileTransmitting",
     [](BoardModelTest& t) {
         // At the 1 MHz peripheral clock after reset, a divisor of 625 gives 1000000 / (16 x 625)
         // = 100 baud. A character then takes about a tenth of a second, so it is still on its way
         // when the next write comes.
         console_divisors(t, 625, 0x10);
         t.w32(UART0_BASE + UART_THR, 'x');
         // The value is the one already in the register; during transmission the write itself is
         // refused, whether or not it changes anything.
         t.w32(kUart0Fdr, 0x10);
     },
     "fault: write of 4 bytes at 0x4000C028 (UART fractional divider changed while transmitting)"},
    {"UartFdrChangedOnceTheTransmitterIsEmpty",
     [](BoardModelTest& t) {
         console_divisors(t, 625, 0x10);
         t.w32(UART0_BASE + UART_THR, 'x');
         // TEMT is set only when the shift register is empty as well as the holding register, so
         // the loop ends after the last bit has gone out.
         while (!(t.r32(UART0_BASE + UART_LSR) & LSR_TEMT)) {
         }
         t.w32(kUart0Fdr, 0x10);
     },
     ""},

    // I2C1/I2C2 on standard port pins want open-drain mode.
    {"I2c2StartOnPushPullPins",
     [](BoardModelTest& t) {
         display_bus(t, false, false);
         t.w32(I2C2_BASE + I2C_CONSET, I2CONSET_STA);
     },
     "fault: write of 4 bytes at 0x400A0000 (I2C start on a pin that is not open-drain)"},
    {"I2c2StartWithOnlySdaOpenDrain",
     [](BoardModelTest& t) {
         // SCL stays push-pull, which shows that one wrong line is enough.
         display_bus(t, true, false);
         t.w32(I2C2_BASE + I2C_CONSET, I2CONSET_STA);
     },
     "fault: write of 4 bytes at 0x400A0000 (I2C start on a pin that is not open-drain)"},
    {"I2c1StartOnPushPullPins",
     [](BoardModelTest& t) {
         t.select_function(0, 19, FUNC_P0_19_SDA1);
         t.select_function(0, 20, FUNC_P0_20_SCL1);
         // The mirror of the I2C2 case: only SDA1 is made open-drain, so SCL1 is the line that
         // breaks the rule.
         t.open_drain(0, 19);
         t.w32(I2C1_BASE + I2C_CONSET, I2CONSET_I2EN);
         t.w32(I2C1_BASE + I2C_CONSET, I2CONSET_STA);
     },
     "fault: write of 4 bytes at 0x4005C000 (I2C start on a pin that is not open-drain)"},
    {"I2c2StartOnOpenDrainPins",
     [](BoardModelTest& t) {
         display_bus(t, true, true);
         t.w32(I2C2_BASE + I2C_CONSET, I2CONSET_STA);
     },
     ""},
    {"I2c0StartOnItsOpenDrainPads",
     [](BoardModelTest& t) {
         // These two pads are open-drain by construction, so no open_drain call is needed before
         // the start.
         t.select_function(0, 27, FUNC_P0_27_SDA0);
         t.select_function(0, 28, FUNC_P0_28_SCL0);
         t.w32(I2C0_BASE + I2C_CONSET, I2CONSET_I2EN);
         t.w32(I2C0_BASE + I2C_CONSET, I2CONSET_STA);
     },
     ""},

    // The converter's clock, PCLK / (CLKDIV + 1), at most 13 MHz.
    {"ConversionAt24MHz", [](BoardModelTest& t) { convert_at_96mhz(t, 0); },
     "fault: write of 4 bytes at 0x40034000 (A/D converter clock above 13 MHz)"},
    {"ConversionAt12MHz", [](BoardModelTest& t) { convert_at_96mhz(t, 1); }, ""},

    // SSP prescaler CPSDVSR: even, 2 to 254.
    {"SspPrescalerOdd", [](BoardModelTest& t) { t.w32(SSP1_BASE + SSP_CPSR, 3); },
     "fault: write of 4 bytes at 0x40030010 (SSP prescaler odd or outside 2-254)"},
    {"SspPrescalerZero", [](BoardModelTest& t) { t.w32(SSP0_BASE + SSP_CPSR, 0); },
     "fault: write of 4 bytes at 0x40088010 (SSP prescaler odd or outside 2-254)"},
    {"SspPrescaler255", [](BoardModelTest& t) { t.w32(SSP1_BASE + SSP_CPSR, 255); },
     "fault: write of 4 bytes at 0x40030010 (SSP prescaler odd or outside 2-254)"},
    {"SspPrescalerAtItsBounds",
     [](BoardModelTest& t) {
         // The lowest and the highest permitted value. The SSP cases need no power_on because both
         // ports have their power bits set after reset.
         t.w32(SSP1_BASE + SSP_CPSR, 2);
         t.w32(SSP1_BASE + SSP_CPSR, 254);
     },
     ""},

    // SSP's master/slave bit is written only while the port is disabled.
    {"SspMadeSlaveWhileEnabled",
     [](BoardModelTest& t) {
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE);
         // The port was enabled by the write before, so adding MS now is a change of mode on a
         // running port.
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE | SSP_CR1_MS);
     },
     "fault: write of 4 bytes at 0x40030004 (SSP master/slave bit changed while the port is enabled)"},
    {"SspMadeMasterWhileDisablingIt",
     [](BoardModelTest& t) {
         t.w32(SSP0_BASE + SSP_CR1, SSP_CR1_MS);
         t.w32(SSP0_BASE + SSP_CR1, SSP_CR1_MS | SSP_CR1_SSE);
         // This write clears SSE and MS together. The rule goes by the state before the write, in
         // which the port is still enabled, so the mode has to be changed in a later write.
         t.w32(SSP0_BASE + SSP_CR1, 0);
     },
     "fault: write of 4 bytes at 0x40088004 (SSP master/slave bit changed while the port is enabled)"},
    {"SspModeChangedOnlyWhileDisabled",
     [](BoardModelTest& t) {
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE);
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_SSE | SSP_CR1_LBM);  // other bits may change
         t.w32(SSP1_BASE + SSP_CR1, 0);
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_MS);
         // MS already holds its new value here, so enabling the port changes no mode.
         t.w32(SSP1_BASE + SSP_CR1, SSP_CR1_MS | SSP_CR1_SSE);  // enabled with the new mode at once
     },
     ""},

    // The converter is powered down with START at 0 in the same write.
    {"AdcPoweredDownWhileStarting",
     [](BoardModelTest& t) {
         t.power_on(PCONP_PCADC);
         t.w32(ADC_BASE + AD0CR, AD0CR_PDN | (1u << AD0CR_CLKDIV_SHIFT));
         // Leaving out PDN powers the converter down, while START in the same write is not 0.
         t.w32(ADC_BASE + AD0CR, (1u << AD0CR_CLKDIV_SHIFT) | AD0CR_START_NOW);
     },
     "fault: write of 4 bytes at 0x40034000 (A/D converter powered down with START not 0)"},
    {"AdcPoweredDownWithAnEdgeStart",
     [](BoardModelTest& t) {
         t.power_on(PCONP_PCADC);
         // A START of 7 only waits for an edge, so no conversion is under way; the next write
         // shows that the field alone decides.
         t.w32(ADC_BASE + AD0CR, AD0CR_PDN | (7u << AD0CR_START_SHIFT));
         t.w32(ADC_BASE + AD0CR, 7u << AD0CR_START_SHIFT);
     },
     "fault: write of 4 bytes at 0x40034000 (A/D converter powered down with START not 0)"},
    {"AdcPoweredDownWithStartClearedInTheSameWrite",
     [](BoardModelTest& t) {
         t.power_on(PCONP_PCADC);
         t.w32(ADC_BASE + AD0CR, AD0CR_PDN | (7u << AD0CR_START_SHIFT));
         // PDN and START both go to 0 in one write, which is the permitted way down.
         t.w32(ADC_BASE + AD0CR, 1u << AD0CR_CLKDIV_SHIFT);
         t.w32(ADC_BASE + AD0CR, 1u << AD0CR_CLKDIV_SHIFT);  // already down
     },
     ""},

    // UART fractional divider, checked when a byte is carried at the setting.
    {"UartMulvalZero",
     [](BoardModelTest& t) {
         // Writing the bad divider raises nothing by itself. The fault comes with the byte written
         // next, which is why its address is that of the data register and not that of FDR.
         console_divisors(t, 52, 0x00);
         t.w32(UART0_BASE + UART_THR, 'x');
     },
     "fault: write of 4 bytes at 0x4000C000 (UART fractional divider with MULVAL 0)"},
    {"UartDivaddvalNotBelowMulval",
     [](BoardModelTest& t) {
         // DIVADDVAL and MULVAL are both 5: equal is already too much, as the first must be
         // strictly smaller.
         console_divisors(t, 52, 0x55);
         t.w32(UART0_BASE + UART_THR, 'x');
     },
     "fault: write of 4 bytes at 0x4000C000 (UART fractional divider with DIVADDVAL not below MULVAL)"},
    {"UartFractionWithDivisor2",
     [](BoardModelTest& t) {
         // A fraction of 1/2 with a divisor of 2, one below the smallest divisor allowed with a
         // fraction.
         console_divisors(t, 2, 0x21);
         t.w32(UART0_BASE + UART_THR, 'x');
     },
     "fault: write of 4 bytes at 0x4000C000 (UART fractional divider with a divisor below 3)"},
    {"UartFractionWithDivisor2OnReceive",
     [](BoardModelTest& t) {
         console_divisors(t, 2, 0x21);
         // The byte arrives from outside through the probe, so the setting is checked on the
         // receiving side and the report names a read.
         t.probe("uart 0 send x");
         t.r32(UART0_BASE + UART_RBR);
     },
     "fault: read of 4 bytes at 0x4000C000 (UART fractional divider with a divisor below 3)"},
    {"UartFractionWithDivisor3AndNoFractionWithDivisor1",
     [](BoardModelTest& t) {
         console_divisors(t, 3, 0x21);
         t.w32(UART0_BASE + UART_THR, 'x');
         // The next console_divisors call writes FDR, which would fault if the first character
         // were still being sent.
         while (!(t.r32(UART0_BASE + UART_LSR) & LSR_TEMT)) {
         }
         // With DIVADDVAL 0 there is no fraction, so the lower bound of 3 does not apply.
         console_divisors(t, 1, 0x10);
         t.w32(UART0_BASE + UART_THR, 'y');
     },
     ""},
    {"UartSettingPassesThroughForbiddenStatesBetweenBytes",
     [](BoardModelTest& t) {
         console_divisors(t, 52, 0x21);
         t.w32(UART0_BASE + UART_LCR, LCR_DLAB | LCR_WLS_8BIT);
         // Divisor 2 with the fraction 1/2 is a forbidden pair, but no byte moves before FDR is
         // set to 0x10 below, so nothing is reported.
         t.w32(UART0_BASE + UART_DLL, 2);  // with the old fraction for a moment
         t.w32(UART0_BASE + UART_LCR, LCR_WLS_8BIT);
         t.w32(kUart0Fdr, 0x10);
         t.w32(UART0_BASE + UART_THR, 'x');
     },
     ""},

    // PLL0: connect only once it has locked.
    {"Pll0EnabledAndConnectedInOneFeed",
     [](BoardModelTest& t) {
         t.w32(SC_BASE + SC_SCS, SCS_OSCEN);
         t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
         t.w32(SC_BASE + SC_PLL0CFG, 15);
         // Enable and connect reach the PLL with the same feed, so it has had no time to lock. The
         // fault names the feed register, because PLL0CON has no effect until it is fed.
         t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0 | PLL0CON_PLLC0);
         t.pll_feed();
     },
     "fault: write of 4 bytes at 0x400FC08C (PLL0 connected before it locked)"},
    {"Pll0ConnectedWithoutWaitingForLock",
     [](BoardModelTest& t) {
         enable_pll(t);
         // enable_pll returns without waiting for the lock, so this connects too early.
         t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0 | PLL0CON_PLLC0);
         t.pll_feed();
     },
     "fault: write of 4 bytes at 0x400FC08C (PLL0 connected before it locked)"},

    // The core clock: at most 100 MHz, and no faster than FLASHCFG's wait states serve.
    {"CoreClockAt120MHz",
     [](BoardModelTest& t) {
         // Rules out the wait-state fault, leaving the 100 MHz limit as the only rule this
         // sequence breaks.
         t.w32(SC_BASE + SC_FLASHCFG, FLASHCFG_100MHZ);
         t.run_from_pll(20, 4);  // 480 MHz / 4
     },
     "fault: write of 4 bytes at 0x400FC08C (core clock above 100 MHz)"},
    {"CpuDividerLoweredWhileConnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         // CCLKCFG needs no feed, so the clock would rise to 128 MHz at this write and the report
         // gives its address.
         t.w32(SC_BASE + SC_CCLKCFG, 2);  // 384 MHz / 3
     },
     "fault: write of 4 bytes at 0x400FC104 (core clock above 100 MHz)"},
    {"CoreClockAt96MHzWithTheResetWaitStates",
     [](BoardModelTest& t) { t.run_from_pll(16, 4); },
     "fault: write of 4 bytes at 0x400FC08C (too few flash wait states in FLASHCFG for the core clock)"},
    {"WaitStatesLoweredAt96MHz",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         t.w32(SC_BASE + SC_FLASHCFG, FLASHCFG_RESET);
     },
     "fault: write of 4 bytes at 0x400FC000 (too few flash wait states in FLASHCFG for the core clock)"},
    {"CoreClockAt80MHzWithTheResetWaitStates", [](BoardModelTest& t) { t.run_from_pll(20, 6); }, ""},

    // FLASHCFG: only FLASHTIM (15:12) is the user's; bits 11:0 keep 0x03A.
    {"FlashcfgLowBitsCleared", [](BoardModelTest& t) { t.w32(SC_BASE + SC_FLASHCFG, 0x4000); },
     "fault: write of 4 bytes at 0x400FC000 (FLASHCFG bits 11:0 changed from 0x03A)"},
    {"FlashcfgLowBitsOneOff", [](BoardModelTest& t) { t.w32(SC_BASE + SC_FLASHCFG, 0x303B); },
     "fault: write of 4 bytes at 0x400FC000 (FLASHCFG bits 11:0 changed from 0x03A)"},
    {"FlashcfgOnlyFlashtimChanged",
     [](BoardModelTest& t) {
         // Both values end in 0x03A and differ only in bits 15:12, which go from 0 to 5.
         t.w32(SC_BASE + SC_FLASHCFG, 0x003A);  // one clock serves the 4 MHz oscillator
         t.w32(SC_BASE + SC_FLASHCFG, 0x503A);
     },
     ""},

    // PLL0CFG is written only while PLL0 is disabled: disconnect and disable feeds first.
    {"Pll0cfgWrittenWhileConnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         // Refused at the write to PLL0CFG itself; no feed is needed to trigger it.
         t.w32(SC_BASE + SC_PLL0CFG, 15);
     },
     "fault: write of 4 bytes at 0x400FC084 (PLL0CFG written while PLL0 is enabled)"},
    {"Pll0cfgWrittenBeforeTheDisablingFeed",
     [](BoardModelTest& t) {
         enable_pll(t);
         // Without a feed this 0 stays pending and the PLL is still enabled when PLL0CFG is
         // written.
         t.w32(SC_BASE + SC_PLL0CON, 0);
         t.w32(SC_BASE + SC_PLL0CFG, 11);
     },
     "fault: write of 4 bytes at 0x400FC084 (PLL0CFG written while PLL0 is enabled)"},
    {"Pll0cfgWrittenOnceDisconnectedAndDisabled",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         // Taking the PLL down needs two steps, each with its own feed: first drop the connection
         // while it stays enabled, then disable it. Only after the second feed may PLL0CFG change.
         t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
         t.pll_feed();
         t.w32(SC_BASE + SC_PLL0CON, 0);
         t.pll_feed();
         t.w32(SC_BASE + SC_PLL0CFG, 11);
         t.pll_feed();
     },
     ""},

    // CLKSRCSEL is changed only while PLL0 is disconnected.
    {"ClocksourceChangedWhileConnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_IRC);
     },
     "fault: write of 4 bytes at 0x400FC10C (CLKSRCSEL changed while PLL0 is connected)"},
    {"ClocksourceRewrittenWhileConnectedOrChangedOnceDisconnected",
     [](BoardModelTest& t) {
         t.clock_at_96mhz();
         // Rewriting the source already in use is no change and passes even while the PLL is
         // connected.
         t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
         t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
         t.pll_feed();
         t.w32(SC_BASE + SC_PLL0CON, 0);
         t.pll_feed();
         t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_IRC);
     },
     ""},

    // An enabled PLL0 keeps Fcco = 2 x M x Fin / N within 275-550 MHz.
    {"FccoAt274MHz", [](BoardModelTest& t) { enable_pll_at(t, 274, 24); },
     "fault: write of 4 bytes at 0x400FC08C (PLL0 Fcco outside 275-550 MHz)"},
    {"FccoAt551MHz", [](BoardModelTest& t) { enable_pll_at(t, 551, 24); },
     "fault: write of 4 bytes at 0x400FC08C (PLL0 Fcco outside 275-550 MHz)"},
    {"FccoAt275And550MHz",
     [](BoardModelTest& t) {
         enable_pll_at(t, 275, 24);
         // PLL0CFG may not be written while the PLL is enabled, so it is disabled and fed between
         // the two bounds.
         t.w32(SC_BASE + SC_PLL0CON, 0);
         t.pll_feed();
         // M = 550 and N = 24 give 550 MHz. No feed follows directly: the one after PLL0CON takes
         // up both registers.
         t.w32(SC_BASE + SC_PLL0CFG, ((550 - 1) << PLL0CFG_MSEL0_SHIFT) | ((24 - 1) << PLL0CFG_NSEL0_SHIFT));
         t.w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
         t.pll_feed();
     },
     ""},
    {"FccoOutOfRangeWhileDisabled",
     [](BoardModelTest& t) {
         // 16 MHz is far below 275 MHz, yet allowed: the range counts only for an enabled PLL.
         t.w32(SC_BASE + SC_PLL0CFG, 1);  // M = 2: 16 MHz from the internal oscillator
         t.pll_feed();
     },
     ""},
    {"FccoLeavesItsRangeWithTheSource",
     [](BoardModelTest& t) {
         enable_pll(t);  // 384 MHz from the 12 MHz crystal
         // The PLL is enabled but not connected, so the source may be switched as such. With 4 MHz
         // instead of 12 MHz, however, Fcco falls to 2 x 16 x 4 = 128 MHz, below the range.
         t.w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_IRC);
     },
     "fault: write of 4 bytes at 0x400FC10C (PLL0 Fcco outside 275-550 MHz)"},
    {"CoreClockAt96MHzWithTheSafeWaitStates",
     [](BoardModelTest& t) {
         // The same 96 MHz that faults with the reset wait states is accepted once these are
         // raised beforehand.
         t.w32(SC_BASE + SC_FLASHCFG, 0x503A);
         t.run_from_pll(16, 4);
     },
     ""},
};

class ChipRuleTest : public BoardModelTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(ChipRuleTest, FaultsExactlyWhereTheChipDoes) {
    std::vector<std::pair<int, std::string>> halts;
    // Halts are collected rather than checked in the callback, so that the test can also tell that
    // there was none or more than one. The callback must be in place before the sequence plays.
    board.on_halt([&](int status, const std::string& report) { halts.emplace_back(status, report); });
    GetParam().play(*this);
    const std::string expected = GetParam().report;
    if (expected.empty()) {
        // googletest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(halts.empty()) << halts.front().second;
        EXPECT_EQ(probe("state"), "running");
        return;
    }
    // Must be an ASSERT: the lines below index the first element.
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].first, 3);
    EXPECT_EQ(halts[0].second, expected);
    EXPECT_EQ(probe("state"), "halted 3");
}

// The case's name becomes the last part of the test's name, so the names in the table have to be
// unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Model, ChipRuleTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// The sequences above build on this state: those that use the ADC properly call power_on first,
// while UART0, SSP and I2C are used straight away.
TEST_F(BoardModelTest, PowerBitsStartAtTheManualsResetValue) {
    // UM10360's PCONP table: TIM0/1, UART0/1, PWM1, I2C0, SPI, RTC, SSP1, GPIO, I2C1, SSP0 and
    // I2C2 on; the ADC, TIMER2/3 and UART2/3 off.
    EXPECT_EQ(r32(SC_BASE + SC_PCONP), 0x042887DEu);
}

}  // namespace
}  // namespace kestrevane::testing
