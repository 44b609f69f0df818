// The clock start-up selects every peripheral clock once, before PLL0 runs, and no driver
// touches them afterwards: the chip may ignore a later change (errata PCLKSELx.1), leaving
// UART0 at a quarter of its rate. The values are the manual's bit positions, written out.

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/analogin_api.h"
#include "hal/analogout_api.h"
#include "hal/i2c_api.h"
#include "hal/pwmout_api.h"
#include "hal/register_seam.h"
#include "hal/serial_api.h"
#include "hal/spi_api.h"
#include "hal/us_ticker_api.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t kFlashcfg = 0x400FC000;
constexpr uint32_t kPll0stat = 0x400FC088;
constexpr uint32_t kPclksel0 = 0x400FC1A8;
constexpr uint32_t kPclksel1 = 0x400FC1AC;
// 01 (CCLK) in UART0 7:6, UART1 9:8 and SSP1 21:20; everything else 00 (CCLK/4).
constexpr uint32_t kPclksel0Full = (1u << 6) | (1u << 8) | (1u << 20);
// 01 in SSP0 11:10, UART2 17:16 and UART3 19:18.
constexpr uint32_t kPclksel1Full = (1u << 10) | (1u << 16) | (1u << 18);

TEST_F(HardwareLayerTest, StartUpRunsAt96MHzWithEveryPeripheralClockChosen) {
    EXPECT_EQ(SystemCoreClock, 96000000u);
    EXPECT_EQ(reg_read32(kPclksel0), kPclksel0Full);
    EXPECT_EQ(reg_read32(kPclksel1), kPclksel1Full);
    EXPECT_EQ(reg_read32(kFlashcfg), 0x403Au) << "five flash clocks, for up to 100 MHz";
    const uint32_t pll = reg_read32(kPll0stat);
    EXPECT_EQ(pll & 0x7FFFu, 15u) << "M = 16";
    EXPECT_EQ(pll & (7u << 24), 7u << 24) << "enabled, connected and locked";
}

TEST_F(HardwareLayerTest, DriversLeaveThePeripheralClocksAsTheStartUpChoseThem) {
    serial_baud(serial_init(USBTX, USBRX), 115200);
    serial_baud(serial_init(p13, p14), 9600);
    serial_baud(serial_init(p28, p27), 57600);
    serial_baud(serial_init(p9, p10), 300);
    spi_frequency(spi_init(p5, p6, p7, NC), 4000000);
    spi_frequency(spi_init(p11, p12, p13, NC), 100000);
    i2c_init(p28, p27);
    analogin_read(analogin_init(p20));
    analogout_init(p18);
    pwmout_init(p21);
    us_ticker_read();
    EXPECT_EQ(reg_read32(kPclksel0), kPclksel0Full);
    EXPECT_EQ(reg_read32(kPclksel1), kPclksel1Full);
    // The rates the drivers compute for those clocks.
    EXPECT_EQ(probe("uart 1 baud"), "9600");
    EXPECT_EQ(probe("uart 3 baud"), "300");
}

}  // namespace
}  // namespace kestrevane::testing
