#include <vector>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t I2C = I2C2_BASE;
constexpr uint8_t kDisplayWrite = 0x7C;  // 0x3E and the write bit
constexpr uint8_t kCommand = 0x00, kData = 0x40;

class I2cTest : public BoardModelTest {
public:  // the case tables call the helpers
    void SetUp() override {
        select_function(0, 10, FUNC_P0_10_SDA2);
        select_function(0, 11, FUNC_P0_11_SCL2);
        open_drain(0, 10);
        open_drain(0, 11);
        w32(I2C + I2C_CONSET, I2CONSET_I2EN);
    }
    uint32_t status() { return r32(I2C + I2C_STAT); }
    bool pending() { return r32(I2C + I2C_CONSET) & I2CONSET_SI; }
    uint32_t start() {
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        w32(I2C + I2C_CONSET, I2CONSET_STA);
        w32(I2C + I2C_CONCLR, I2CONCLR_STAC);
        return status();
    }
    uint32_t send(uint8_t byte) {
        w32(I2C + I2C_DAT, byte);
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        return status();
    }
    uint32_t stop() {
        w32(I2C + I2C_CONSET, I2CONSET_STO);
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        return status();
    }
    // One transfer as the display driver makes it.
    void transfer(uint8_t control, uint8_t byte) {
        start();
        send(kDisplayWrite);
        send(control);
        send(byte);
        stop();
    }
    void command(uint8_t code) { transfer(kCommand, code); }
    void text(const std::string& characters) {
        for (char c : characters) transfer(kData, static_cast<uint8_t>(c));
    }
    void init() {
        for (uint8_t code : {0x38, 0x39, 0x14, 0x7F, 0x5F, 0x6A, 0x0C, 0x01, 0x06}) command(code);
    }
};

TEST_F(I2cTest, MasterStatusCodesFollowTheBus) {
    EXPECT_EQ(status(), I2STAT_IDLE);
    EXPECT_EQ(start(), I2STAT_START);
    EXPECT_TRUE(pending());
    EXPECT_EQ(send(kDisplayWrite), I2STAT_SLAW_ACK);
    EXPECT_EQ(send(kCommand), I2STAT_DATA_TX_ACK);
    EXPECT_EQ(send(0x01), I2STAT_DATA_TX_ACK);
    EXPECT_EQ(stop(), I2STAT_IDLE);
    EXPECT_FALSE(pending());
    EXPECT_FALSE(r32(I2C + I2C_CONSET) & I2CONSET_STO) << "STO clears itself";
}

TEST_F(I2cTest, UnansweredAddressesAreNotAcknowledged) {
    struct Case {
        uint8_t address_byte;
        uint32_t status;
    } cases[] = {
        {0x70, I2STAT_SLAW_NACK},  // no device at 0x38
        {0x7D, I2STAT_SLAR_NACK},  // the display cannot be read
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(send(c.address_byte), c.status) << int(c.address_byte);
        stop();
    }
}

TEST_F(I2cTest, RepeatedStartHasItsOwnCode) {
    start();
    send(kDisplayWrite);
    w32(I2C + I2C_CONSET, I2CONSET_STA);
    w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
    EXPECT_EQ(status(), I2STAT_REPEATED_START);
}

TEST_F(I2cTest, NothingHappensWhileSiIsSet) {
    start();
    w32(I2C + I2C_DAT, kDisplayWrite);
    w32(I2C + I2C_CONSET, I2CONSET_AA);  // SI still set: the byte waits
    EXPECT_EQ(status(), I2STAT_START);
}

TEST_F(I2cTest, DisplayShowsTwoLinesOfItsMemory) {
    std::vector<std::pair<std::string, std::string>> changes;
    board.on_display_change([&](const std::string& a, const std::string& b) { changes.emplace_back(a, b); });
    EXPECT_EQ(probe("lcd"), std::string(16, ' ') + "|" + std::string(16, ' ')) << "off after power-up";
    init();
    text("Kestrevane mode");
    command(0xC0);
    text("wait for command");
    EXPECT_EQ(probe("lcd"), "Kestrevane mode |wait for command");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), std::make_pair(std::string("Kestrevane mode "), std::string("wait for command")));
}

TEST_F(I2cTest, DisplayAddressingCases) {
    const std::string blank(16, ' ');
    struct Case {
        const char* name;
        std::function<void(I2cTest&)> steps;
        std::string shown;
    } cases[] = {
        {"past the 16th column is out of view",
         [](I2cTest& t) { t.text("ABCDEFGHIJKLMNOPQRST"); }, "ABCDEFGHIJKLMNOP|" + blank},
        {"line 1 runs on to line 2 after 40 positions",
         [](I2cTest& t) { t.text(std::string(40, '.') + "second"); },
         "................|second          "},
        {"the second line starts at 0x40",
         [](I2cTest& t) { t.command(0x80 | 0x45); t.text("x"); }, blank + "|     x          "},
        {"clear empties both lines and homes the cursor",
         [](I2cTest& t) { t.text("junk"); t.command(0xC0); t.text("more"); t.command(0x01); t.text("a"); },
         "a               |" + blank},
        {"return home keeps the text",
         [](I2cTest& t) { t.text("abc"); t.command(0x02); t.text("X"); }, "Xbc             |" + blank},
        {"entry mode decrementing writes leftwards",
         [](I2cTest& t) { t.command(0x85); t.command(0x04); t.text("ab"); }, "    ba          |" + blank},
        {"display off hides the text",
         [](I2cTest& t) { t.text("hidden"); t.command(0x08); }, blank + "|" + blank},
        {"extended-table commands change nothing visible",
         [](I2cTest& t) { t.text("a"); for (uint8_t c : {0x39, 0x14, 0x70, 0x5F, 0x6A, 0x38}) t.command(c); t.text("b"); },
         "ab              |" + blank},
        {"glyph data after a CGRAM address stays off the display",
         [](I2cTest& t) { t.command(0x40); t.text("zz"); t.command(0x80); t.text("ok"); }, "ok              |" + blank},
    };
    for (const Case& c : cases) {
        init();
        c.steps(*this);
        EXPECT_EQ(probe("lcd"), c.shown) << c.name;
    }
}

TEST_F(I2cTest, ControlByteWithContinuationAlternatesKinds) {
    init();
    start();
    send(kDisplayWrite);
    // one data byte, one command, then data to the end
    for (uint8_t byte : std::vector<uint8_t>{0xC0, 'h', 0x80, 0xC0, 0x40, 'i', 'j'}) send(byte);
    stop();
    EXPECT_EQ(probe("lcd"), "h               |ij              ");
}

TEST_F(I2cTest, DisplayIsOffTheBusWhileItsPinsCarryAnotherFunction) {
    init();
    text("kept");
    select_function(0, 10, FUNC_P0_10_TXD2);
    select_function(0, 11, FUNC_P0_11_RXD2);
    start();
    EXPECT_EQ(send(kDisplayWrite), I2STAT_SLAW_NACK);
    stop();
    command(0x01);
    EXPECT_EQ(probe("lcd"), "kept            |" + std::string(16, ' '));
}

}  // namespace
}  // namespace kestrevane::testing
