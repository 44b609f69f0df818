/*
 * Checks what the simulated pins carry as the firmware sets function, direction, pull and
 * open-drain mode, and as the probe drives nets from outside. The register writes go in through
 * the fixture's helpers, and the results come back through the probe requests `level` and
 * `function` or through FIOPIN. A level is "1", "0" or "z" for a net that nothing holds. Many
 * tables run on a single board, so their cases either undo their changes or build on the previous
 * one.
 */
#include <functional>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class PinsTest : public BoardModelTest {
public:  // the case tables call the helpers
    // P2.5 is p21.
    void output(bool on) {
        // The read keeps the direction of the port's other pins; FIOSET and FIOCLR need none,
        // since they act just on the bits written as 1.
        w32(GPIO2_BASE + GPIO_FIODIR, r32(GPIO2_BASE + GPIO_FIODIR) | (1u << 5));
        w32(GPIO2_BASE + (on ? GPIO_FIOSET : GPIO_FIOCLR), 1u << 5);
    }
    // The open-drain registers have one bit per pin and one register per port, so port 2 lies two
    // strides after port 0. The plain write returns the port's other pins to push-pull.
    void open_drain() { w32(PINCON_BASE + PINCON_PINMODE_OD0 + 2 * PINCON_REGISTER_STRIDE, 1u << 5); }
};

TEST_F(PinsTest, NetLevelComesFromOutputThenOutsideDriverThenPull) {
    // The open-drain case uses a pull-down to tell the two modes apart: a push-pull high would
    // read "1", while a released line falls to "0". In the voltage case 2.0 V lies above 1.65 V,
    // half of the 3.3 V supply.
    struct Case {
        const char* name;
        std::function<void(PinsTest&)> setup;
        const char* level;
    } cases[] = {
        {"pull-up after reset", [](PinsTest&) {}, "1"},
        {"pull-down", [](PinsTest& t) { t.select_mode(2, 5, PINMODE_PULLDOWN); }, "0"},
        {"no resistor floats", [](PinsTest& t) { t.select_mode(2, 5, PINMODE_NONE); }, "z"},
        {"driver beats the pull", [](PinsTest& t) { t.select_mode(2, 5, PINMODE_PULLUP); t.probe("drive p21 0"); }, "0"},
        {"driver on a floating pin", [](PinsTest& t) { t.select_mode(2, 5, PINMODE_NONE); t.probe("drive p21 1"); }, "1"},
        {"released driver leaves the pull",
         [](PinsTest& t) { t.select_mode(2, 5, PINMODE_PULLDOWN); t.probe("drive p21 1"); t.probe("drive p21 off"); }, "0"},
        {"output beats the driver", [](PinsTest& t) { t.probe("drive p21 0"); t.output(true); }, "1"},
        {"output low", [](PinsTest& t) { t.output(false); }, "0"},
        {"open-drain high lets go",
         [](PinsTest& t) { t.select_mode(2, 5, PINMODE_PULLDOWN); t.open_drain(); t.output(true); }, "0"},
        {"voltage above half supply reads high", [](PinsTest& t) { t.select_mode(2, 5, PINMODE_NONE); t.probe("voltage p21 2.0"); }, "1"},
    };
    for (const Case& c : cases) {
        c.setup(*this);
        EXPECT_EQ(probe("level p21"), c.level) << c.name;
        // Next case from a clean pin.
        probe("drive p21 off");
        // Turning the pin back into an input is enough to stop it driving. The output latch keeps
        // its value, which does no harm because output() writes it again whenever a case drives
        // the pin.
        w32(GPIO2_BASE + GPIO_FIODIR, 0);
        w32(PINCON_BASE + PINCON_PINMODE_OD0 + 2 * PINCON_REGISTER_STRIDE, 0);
        select_mode(2, 5, PINMODE_PULLUP);
    }
}

// P0.27/P0.28, I2C0's pads, are open-drain whatever PINMODE_OD0 says: as GPIO outputs they
// pull low or let the line go, with no pull resistor of their own.
TEST_F(PinsTest, I2c0PadsAsOutputsDriveLowOrLetGo) {
    struct Case {
        const char* name;
        bool high;
        const char* outside;  // the probe's drive, or null
        const char* level;
    } cases[] = {
        {"low is driven", false, nullptr, "0"},
        {"high lets the line float", true, nullptr, "z"},
        {"high lets an outside pull-up through", true, "1", "1"},
        {"low beats an outside source", false, "1", "0"},
    };
    for (unsigned bit : {27u, 28u}) {
        const std::string name = "P0_" + std::to_string(bit);
        for (const Case& c : cases) {
            if (c.outside) probe("drive " + name + " " + c.outside);
            // Writing the whole register also turns the other of the two pads back into an input.
            w32(GPIO0_BASE + GPIO_FIODIR, 1u << bit);
            w32(GPIO0_BASE + (c.high ? GPIO_FIOSET : GPIO_FIOCLR), 1u << bit);
            EXPECT_EQ(probe("level " + name), c.level) << name << ": " << c.name;
            // FIOPIN has no third state: a floating line, "z" to the probe, reads as 0.
            EXPECT_EQ((r32(GPIO0_BASE + GPIO_FIOPIN) >> bit) & 1, std::string(c.level) == "1" ? 1u : 0u)
                << name << ": " << c.name;
            probe("drive " + name + " off");
        }
    }
    // P0.26 beside them is an ordinary push-pull pin.
    w32(GPIO0_BASE + GPIO_FIODIR, 1u << 26);
    w32(GPIO0_BASE + GPIO_FIOSET, 1u << 26);
    EXPECT_EQ(probe("level P0_26"), "1");
}

TEST_F(PinsTest, FirmwareReadsTheNetsThroughFioPin) {
    select_mode(2, 4, PINMODE_PULLDOWN);  // p22
    probe("drive p21 0");
    uint32_t pins = r32(GPIO2_BASE + GPIO_FIOPIN);
    // 3u << 4 covers P2.4 and P2.5, which are p22 and p21. The first is low by its pull-down, the
    // second by the outside driver.
    EXPECT_EQ(pins & (3u << 4), 0u);
    probe("drive p22 1");
    EXPECT_EQ(r32(GPIO2_BASE + GPIO_FIOPIN) & (3u << 4), 1u << 4);
    w32(GPIO2_BASE + GPIO_FIOMASK, 1u << 4);
    EXPECT_EQ(r32(GPIO2_BASE + GPIO_FIOPIN) & (1u << 4), 0u) << "masked bits read 0";
}

TEST_F(PinsTest, PortRegistersTakeByteAndHalfwordAccesses) {
    // LED1 is P1.18: byte 2 of port 1, bit 2.
    board.write(GPIO1_BASE + GPIO_FIODIR + 2, 0x04, 1);
    board.write(GPIO1_BASE + GPIO_FIOSET + 2, 0x04, 1);
    EXPECT_EQ(probe("level LED1"), "1");
    EXPECT_EQ(r32(GPIO1_BASE + GPIO_FIODIR), 1u << 18);
    EXPECT_EQ(board.read(GPIO1_BASE + GPIO_FIOPIN + 2, 2) & 0x4, 0x4u);
    board.write(GPIO1_BASE + GPIO_FIOCLR + 2, 0x0004, 2);
    EXPECT_EQ(probe("level P1_18"), "0");
    // Masked pins ignore FIOPIN, FIOSET and FIOCLR writes.
    w32(GPIO1_BASE + GPIO_FIOMASK, 1u << 18);
    w32(GPIO1_BASE + GPIO_FIOPIN, 1u << 18);
    w32(GPIO1_BASE + GPIO_FIOSET, 1u << 18);
    // The latch was cleared before the mask was set, so a low level shows that neither masked
    // write reached it.
    EXPECT_EQ(probe("level LED1"), "0");
}

TEST_F(PinsTest, FunctionNamesFollowThePinSelection) {
    // The rows run on one board without a reset: p20 appears twice to show that the name follows
    // the latest selection. A function without a name of its own is reported as "alt" and its
    // number.
    struct Case {
        const char* pin;
        unsigned port, bit;
        uint32_t function;
        const char* name;
    } cases[] = {
        {"USBTX", 0, 2, FUNC_P0_2_TXD0, "uart0-tx"},
        {"USBRX", 0, 3, FUNC_P0_3_RXD0, "uart0-rx"},
        {"p20", 1, 31, FUNC_P1_31_AD0_5, "adc0.5"},
        {"p20", 1, 31, FUNC_P1_31_SCK1, "ssp1-sck"},
        {"LED1", 1, 18, FUNC_P1_18_PWM1_1, "pwm1.1"},
        {"p28", 0, 10, FUNC_P0_10_SDA2, "i2c2-sda"},
        {"p27", 0, 11, FUNC_P0_11_SCL2, "i2c2-scl"},
        {"p18", 0, 26, FUNC_P0_26_AOUT, "dac"},
        {"p12", 0, 17, FUNC_P0_17_MISO0, "ssp0-miso"},
        {"p14", 0, 16, FUNC_P0_16_SSEL0, "ssp0-ssel"},
        {"p13", 0, 15, 3, "alt3"},  // the legacy SPI block, unused here
        {"p21", 2, 5, FUNC_GPIO, "gpio-in"},
    };
    for (const Case& c : cases) {
        select_function(c.port, c.bit, c.function);
        EXPECT_EQ(probe(std::string("function ") + c.pin), c.name) << c.pin;
    }
    // For a GPIO pin the name also depends on the direction bit, so it changes without a new pin
    // selection.
    w32(GPIO2_BASE + GPIO_FIODIR, 1u << 5);
    EXPECT_EQ(probe("function p21"), "gpio-out");
}

// TXD1 can leave on P0.15 or on P2.0: UART1 sends while either pin carries it, whichever way
// PINSEL was written (P2.0's field by a byte write).
TEST_F(PinsTest, ASignalIsRoutedWhileAnyOfItsPinsCarriesIt) {
    // P2.0 has the lowest two bits of its PINSEL register, so the register's first byte holds its
    // field along with those of P2.1 to P2.3. Being constexpr, the address can be used in the
    // lambdas without a capture, which they need to convert to function pointers.
    constexpr uint32_t p2_0_byte = PINCON_BASE + PINCON_PINSEL0 + PINCON_REGISTER_STRIDE * pincon_register_index(2, 0);
    struct Case {
        const char* step;
        void (*select)(BoardModelTest& test);
        const char* sent;
    } cases[] = {
        {"neither pin", [](BoardModelTest&) {}, ""},
        {"P0.15", [](BoardModelTest& test) { test.select_function(0, 15, FUNC_P0_15_TXD1); }, "b"},
        {"P0.15 and P2.0", [](BoardModelTest& test) { test.board.write(p2_0_byte, FUNC_P2_0_TXD1, 1); }, "c"},
        {"P2.0 alone", [](BoardModelTest& test) { test.select_function(0, 15, FUNC_GPIO); }, "d"},
        {"neither again", [](BoardModelTest& test) { test.board.write(p2_0_byte, FUNC_GPIO, 1); }, ""},
    };
    w32(UART1_BASE + UART_LCR, LCR_WLS_8BIT);
    // The character advances at each step, sent or not: 'a' and 'e' meet no routed pin and are
    // lost. The second step expects "b" and not "ab", so a lost character is not sent later, and
    // the third expects "c" because the probe returns just what is new.
    char byte = 'a';
    for (const Case& c : cases) {
        c.select(*this);
        w32(UART1_BASE + UART_THR, static_cast<uint8_t>(byte++));
        EXPECT_EQ(probe("uart 1 sent"), c.sent) << c.step;
    }
}

TEST_F(PinsTest, OutputFunctionsDriveTheirNets) {
    // The pull-down would give "0" if the transmitter did not drive the net, so the "1" below must
    // come from TXD0.
    select_mode(0, 2, PINMODE_PULLDOWN);
    select_function(0, 2, FUNC_P0_2_TXD0);
    EXPECT_EQ(probe("level USBTX"), "1") << "an idle transmitter is high";
    // Without a resistor the net is held by nothing but a driver, so "z" shows that RXD0 is not
    // one.
    select_mode(0, 3, PINMODE_NONE);
    select_function(0, 3, FUNC_P0_3_RXD0);
    EXPECT_EQ(probe("level USBRX"), "z") << "a receiver drives nothing";
}

}  // namespace
}  // namespace kestrevane::testing
