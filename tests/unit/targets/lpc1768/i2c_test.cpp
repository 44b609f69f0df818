#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/I2C.h"
#include "hal/gpio_api.h"
#include "hal/i2c_api.h"
#include "hal/pinmap.h"
#include "hal/register_seam.h"
#include "hal/serial_api.h"
#include "hal/us_ticker_api.h"
#include "hal/wait_api.h"

namespace kestrevane::testing {
namespace {

constexpr int kDisplayWrite = 0x7C;
constexpr int kCommand = 0x00;
constexpr int kData = 0x40;

class I2cTest : public HardwareLayerTest {
protected:
    // The display takes commands from 40 ms after power-on, as the LCD driver waits.
    void SetUp() override {
        HardwareLayerTest::SetUp();
        wait_ms(40);
    }

    // One display transfer as the LCD driver makes it: START, address, control, payload, STOP.
    void transfer(I2CName i2c, int control, int payload) {
        EXPECT_EQ(i2c_start(i2c), 0);
        EXPECT_EQ(i2c_byte_write(i2c, kDisplayWrite), 1);
        EXPECT_EQ(i2c_byte_write(i2c, control), 1);
        EXPECT_EQ(i2c_byte_write(i2c, payload), 1);
        EXPECT_EQ(i2c_stop(i2c), 0);
    }

    std::string first_line() { return probe("lcd").substr(0, probe("lcd").find('|')); }
};

TEST_F(I2cTest, PinsSelectTheirPeripheral) {
    const struct {
        PinName sda, scl;
        I2CName i2c;
    } buses[] = {{P0_27, P0_28, I2C_0}, {p9, p10, I2C_1}, {P0_19, P0_20, I2C_1}, {p28, p27, I2C_2}};
    for (const auto& bus : buses) {
        EXPECT_EQ(i2c_init(bus.sda, bus.scl), bus.i2c);
    }
    EXPECT_EQ(probe("function p28"), "i2c2-sda");
    EXPECT_EQ(probe("function p27"), "i2c2-scl");
}

TEST_F(I2cTest, CommandAndDataTransfersReachTheDisplay) {
    const I2CName i2c = i2c_init(p28, p27);
    const int commands[] = {0x38, 0x39, 0x14, 0x7F, 0x5F, 0x6A, 0x0C, 0x01, 0x06};
    for (int command : commands) {
        transfer(i2c, kCommand, command);
        wait_us(command == 0x01 ? 2000 : 30);
    }
    for (char c : std::string("Hi there")) {
        transfer(i2c, kData, c);
    }
    EXPECT_EQ(first_line().substr(0, 8), "Hi there");
}

TEST_F(I2cTest, AnUnansweredAddressIsNotAcknowledgedAndTheBusGoesOn) {
    const I2CName i2c = i2c_init(p28, p27);
    EXPECT_EQ(i2c_start(i2c), 0);
    EXPECT_EQ(i2c_byte_write(i2c, 0x70), 0);
    EXPECT_EQ(i2c_stop(i2c), 0);

    transfer(i2c, kCommand, 0x0C);
    transfer(i2c, kData, 'A');
    EXPECT_EQ(first_line().substr(0, 1), "A");
}

TEST_F(I2cTest, RepeatedStartBeginsANewTransfer) {
    const I2CName i2c = i2c_init(p28, p27);
    EXPECT_EQ(i2c_start(i2c), 0);
    EXPECT_EQ(i2c_byte_write(i2c, kDisplayWrite), 1);
    EXPECT_EQ(i2c_byte_write(i2c, kCommand), 1);
    EXPECT_EQ(i2c_byte_write(i2c, 0x0C), 1);
    EXPECT_EQ(i2c_start(i2c), 0);
    EXPECT_EQ(i2c_byte_write(i2c, kDisplayWrite), 1);
    EXPECT_EQ(i2c_byte_write(i2c, kData), 1);
    EXPECT_EQ(i2c_byte_write(i2c, 'R'), 1);
    EXPECT_EQ(i2c_stop(i2c), 0);
    EXPECT_EQ(first_line().substr(0, 1), "R");
}

TEST_F(I2cTest, MasterClassDrivesTheBusOnItsPins) {
    kestrevane::I2C bus(p28, p27);
    const int transfers[][2] = {{kCommand, 0x0C}, {kData, 'O'}, {kData, 'k'}};
    for (const auto& t : transfers) {
        bus.start();
        EXPECT_EQ(bus.write(kDisplayWrite), 1);
        EXPECT_EQ(bus.write(t[0]), 1);
        EXPECT_EQ(bus.write(t[1]), 1);
        bus.stop();
    }
    EXPECT_EQ(first_line().substr(0, 2), "Ok");
}

// PINMODE_OD0 (0x4002C068): one bit per pin of port 0, 1 = open-drain.
constexpr uint32_t kPinmodeOd0 = 0x4002C068;

TEST_F(I2cTest, LinesOfI2c1AndI2c2AreOpenDrainAndI2c0sPadsAreLeftAlone) {
    const struct {
        PinName sda, scl;
        uint32_t open_drain;
    } buses[] = {
        {p28, p27, (1u << 10) | (1u << 11)},  // I2C2, the display's bus
        {P0_19, P0_20, (1u << 19) | (1u << 20)},
        {p9, p10, (1u << 0) | (1u << 1)},
        {P0_27, P0_28, 0},  // I2C0: open-drain pads without the bit
    };
    for (const auto& bus : buses) {
        reg_write32(kPinmodeOd0, 0);
        i2c_init(bus.sda, bus.scl);
        EXPECT_EQ(reg_read32(kPinmodeOd0), bus.open_drain) << std::hex << bus.open_drain;
    }
}

TEST_F(I2cTest, APinTakenFromTheBusDrivesBothLevelsAgain) {
    i2c_init(p28, p27);
    gpio_output(p28);
    reg_write32(0x2009C018, 1u << 10);  // FIO0SET
    EXPECT_EQ(probe("level p28"), "1") << "pushed high, not released";
    serial_init(p28, p27);
    EXPECT_EQ(reg_read32(kPinmodeOd0) & ((1u << 10) | (1u << 11)), 0u) << "UART2's lines push-pull";
    EXPECT_EQ(probe("level p28"), "1") << "an idle transmitter drives high";
}

// A bare module: no display on the bus and no pull-ups but the chip's own.
class BareModuleI2cTest : public I2cTest {
protected:
    sim::BoardOptions options() const override {
        sim::BoardOptions bare;
        bare.display = false;
        return bare;
    }

    // Runs `step` and answers how long it took on the board's clock.
    template <typename Step>
    uint32_t took_us(Step step) {
        const uint32_t begun = us_ticker_read();
        step();
        return us_ticker_read() - begun;
    }

    bool holds_bus(I2CName i2c) { return reg_read32(static_cast<uint32_t>(i2c)) & 0x08; }  // I2CONSET.SI
};

// A step may take its bound, 1 ms, and what the ticker reads around it.
constexpr uint32_t kBoundUs = 1100;

TEST_F(BareModuleI2cTest, ThePinsOwnPullUpsHoldTheIdleBusHigh) {
    const I2CName i2c = i2c_init(p28, p27);
    EXPECT_EQ(probe("level p28"), "1");
    EXPECT_EQ(probe("level p27"), "1");
    EXPECT_EQ(i2c_start(i2c), 0);
    EXPECT_EQ(i2c_byte_write(i2c, kDisplayWrite), 0) << "nobody answers the address";
    EXPECT_EQ(i2c_byte_write(i2c, kCommand), 0);
    EXPECT_EQ(i2c_stop(i2c), 0);
    EXPECT_FALSE(holds_bus(i2c));
}

// Each way the bus can fail: the master gives up within its bound, lets the bus go and the
// rest of the transfer is sent nowhere; the next transfer on a sound bus goes through.
TEST_F(BareModuleI2cTest, AFailedBusIsGivenUpWithinTheBound) {
    const struct {
        const char* name;
        const char* before_start;  // a probe request before the START, or null
        const char* before_byte;   // one after it, before the address byte
        const char* after;         // what makes the bus sound again
        int start;                 // what i2c_start answers
    } cases[] = {
        {"no pull-up anywhere: the lines float", "drive p27 off", nullptr, nullptr, 1},
        {"SCL held low", "drive p27 0", nullptr, "drive p27 off", 1},
        {"SDA held low", "drive p28 0", nullptr, "drive p28 off", 1},
        {"SDA taken low under the address: arbitration lost", nullptr, "drive p28 0", "drive p28 off", 0},
        {"SCL taken low under the address: stretched without end", nullptr, "drive p27 0", "drive p27 off", 0},
    };
    for (const auto& c : cases) {
        const I2CName i2c = i2c_init(p28, p27);
        if (c.after == nullptr) {
            pin_mode(p28, PullNone);
            pin_mode(p27, PullNone);
        }
        if (c.before_start) probe(c.before_start);
        int started = -1;
        EXPECT_LE(took_us([&] { started = i2c_start(i2c); }), kBoundUs) << c.name;
        EXPECT_EQ(started, c.start) << c.name;
        if (c.before_byte) probe(c.before_byte);
        EXPECT_LE(took_us([&] {
                      EXPECT_EQ(i2c_byte_write(i2c, kDisplayWrite), 0) << c.name;
                      EXPECT_EQ(i2c_byte_write(i2c, kCommand), 0) << c.name;
                      i2c_stop(i2c);
                  }),
                  kBoundUs)
            << c.name;
        EXPECT_FALSE(holds_bus(i2c)) << c.name;
        EXPECT_EQ(reg_read32(static_cast<uint32_t>(i2c) + 0x04), 0xF8u) << c.name << ": idle";  // I2STAT
        if (c.after) probe(c.after);
        pin_mode(p28, PullUp);
        pin_mode(p27, PullUp);
        EXPECT_EQ(i2c_start(i2c), 0) << c.name << ": the next START";
        i2c_stop(i2c);
    }
}

// The display's writes go on without effect and without waiting longer than the bound each.
TEST_F(BareModuleI2cTest, TheDisplayDriverRunsOnABusWithoutPullUps) {
    kestrevane::I2C bus(p28, p27);
    pin_mode(p28, PullNone);
    pin_mode(p27, PullNone);
    EXPECT_LE(took_us([&] {
                  bus.start();
                  EXPECT_EQ(bus.write(kDisplayWrite), 0);
                  EXPECT_EQ(bus.write(kData), 0);
                  EXPECT_EQ(bus.write('x'), 0);
                  bus.stop();
              }),
              kBoundUs);
}

}  // namespace
}  // namespace kestrevane::testing
