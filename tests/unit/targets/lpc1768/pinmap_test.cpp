#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "chip/lpc1768.h"
#include "hal/gpio_api.h"
#include "hal/pinmap.h"
#include "hal/register_seam.h"
#include "targets/lpc1768/PeripheralPins.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t kUart1 = 0x40010000;
constexpr uint32_t kUart3 = 0x4009C000;

TEST(PinmapMerge, NcDropsOutAndEqualPeripheralsAgree) {
    struct Case {
        uint32_t a, b, merged;
    };
    const Case cases[] = {
        {PERIPHERAL_NC, PERIPHERAL_NC, PERIPHERAL_NC},
        {kUart1, PERIPHERAL_NC, kUart1},
        {PERIPHERAL_NC, kUart3, kUart3},
        {kUart3, kUart3, kUart3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pinmap_merge(c.a, c.b), c.merged) << std::hex << c.a << " " << c.b;
    }
}

TEST_F(HardwareLayerTest, PinmapPeripheralOfNcIsNoPeripheral) {
    EXPECT_EQ(pinmap_peripheral(NC, lpc1768::PinMap_UART_TX), PERIPHERAL_NC);
}

TEST_F(HardwareLayerTest, PinoutGivesTheMapsFunctionWithoutPull) {
    pinmap_pinout(p9, lpc1768::PinMap_I2C_SDA);
    EXPECT_EQ(probe("function p9"), "i2c1-sda");
    // No pull resistor: nothing drives the pin, so it floats.
    EXPECT_EQ(probe("level p9"), "z");
}

TEST_F(HardwareLayerTest, GpioInputPullsDownAndReadsOutsideDriver) {
    gpio_input(p21);
    EXPECT_EQ(probe("function p21"), "gpio-in");
    EXPECT_EQ(probe("level p21"), "0");
    probe("drive p21 1");
    EXPECT_EQ(probe("level p21"), "1");
}

TEST_F(HardwareLayerTest, GpioOutputDrivesTheLatchItFinds) {
    gpio_output(LED1);
    EXPECT_EQ(probe("function LED1"), "gpio-out");
    EXPECT_EQ(probe("level LED1"), "0");

    // A latch set while the pin was an input reaches the pin when it turns output.
    gpio_input(LED2);
    reg_write32(lpc1768::GPIO1_BASE + lpc1768::GPIO_FIOSET, 1u << 20);  // LED2 is P1.20
    EXPECT_EQ(probe("level LED2"), "0");
    gpio_output(LED2);
    EXPECT_EQ(probe("level LED2"), "1");

    // Switching back releases the pin to its pull-down.
    gpio_input(LED2);
    EXPECT_EQ(probe("level LED2"), "0");
}

TEST_F(HardwareLayerTest, PinCallsOnNoPortPinTouchNothing) {
    const PinName not_pins[] = {NC, static_cast<PinName>(PORT_PIN_BASE + PORT_PIN_COUNT), static_cast<PinName>(0)};
    for (PinName pin : not_pins) {
        gpio_input(pin);
        gpio_output(pin);
        pin_function(pin, 3);
        pin_mode(pin, PullDown);
    }
    pinmap_pinout(NC, lpc1768::PinMap_PWM);
    // The model halts the process on any access to an address it does not hold; reaching here
    // and finding the pins as at reset is the check.
    EXPECT_EQ(probe("function P0_0"), "gpio-in");
    EXPECT_EQ(probe("function P4_28"), "gpio-in");
}

}  // namespace
}  // namespace kestrevane::testing
