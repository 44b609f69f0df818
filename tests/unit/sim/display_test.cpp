/*
 * Drives the modelled I2C2 master register by register and checks what the text display behind it
 * ends up showing. The fixture waits out the display's power-on time, routes P0.10 and P0.11 to
 * the bus and enables the interface. Its helpers build on each other, from start(), send() and
 * stop() through transfer() to command(), text() and init(). Results come back as status codes
 * from I2C_STAT or as the two lines the probe request `lcd` returns. Simulated time moves with bus
 * transfers and with wait_us(), so a test must let enough of it pass before the display accepts
 * the next byte.
 */
#include <vector>

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t I2C = I2C2_BASE;
constexpr uint8_t kDisplayWrite = 0x7C;  // 0x3E and the write bit
// Control bytes: bit 6 marks what follows as character data rather than a command. Bit 7 is clear
// in both, so the same kind applies up to the STOP.
constexpr uint8_t kCommand = 0x00, kData = 0x40;

// The display's timings as the model has them (UNVERIFIED there: the ST7036's figures).
struct St7032Timing {
    static constexpr uint64_t kPowerOnUs = 40000;
    static constexpr uint64_t kClearUs = 1080;
};

class I2cTest : public BoardModelTest {
public:  // the case tables call the helpers
    // How long the firmware waits for the display after power-on.
    virtual uint64_t power_on_wait_us() const { return St7032Timing::kPowerOnUs; }
    void SetUp() override {
        // The wait comes from a virtual call so that a derived fixture can shorten it. That works
        // here because GoogleTest calls SetUp() on the fully constructed object.
        wait_us(power_on_wait_us());
        select_function(0, 10, FUNC_P0_10_SDA2);
        select_function(0, 11, FUNC_P0_11_SCL2);
        // P0.10 and P0.11 are ordinary pads, so open-drain mode is what lets the display or a
        // probe pull a line low while the master releases it.
        open_drain(0, 10);
        open_drain(0, 11);
        w32(I2C + I2C_CONSET, I2CONSET_I2EN);
    }
    void wait_us(uint64_t us) { probe("time advance " + std::to_string(us)); }
    uint32_t status() { return r32(I2C + I2C_STAT); }
    // SI set means that the master has finished a step and waits for the next instruction.
    bool pending() { return r32(I2C + I2C_CONSET) & I2CONSET_SI; }
    uint32_t start() {
        // CONSET and CONCLR act on the bits written as 1 and leave the others alone. STA is
        // dropped again right after the request, so that the next clearing of SI sends a byte and
        // not a repeated START.
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        w32(I2C + I2C_CONSET, I2CONSET_STA);
        w32(I2C + I2C_CONCLR, I2CONCLR_STAC);
        return status();
    }
    uint32_t send(uint8_t byte) {
        // The byte has to be in DAT before SI is cleared, because clearing SI is what sets the
        // master going.
        w32(I2C + I2C_DAT, byte);
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        return status();
    }
    uint32_t stop() {
        // STO goes in while SI still holds the master, so that clearing SI leads to a STOP and not
        // to another byte.
        w32(I2C + I2C_CONSET, I2CONSET_STO);
        w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
        return status();
    }
    // One transfer as the display driver makes it.
    void transfer(uint8_t control, uint8_t byte) {
        // The status codes are dropped on purpose: a transfer the display ignores or does not
        // acknowledge runs through to its STOP, which the tests for lost commands rely on.
        start();
        send(kDisplayWrite);
        send(control);
        send(byte);
        stop();
    }
    // Waits as the firmware does after the two long instructions.
    void command(uint8_t code) {
        transfer(kCommand, code);
        // 2000 us leaves 920 us to spare over the model's 1080 us for a clear.
        if (code == 0x01 || code == 0x02) wait_us(2000);
    }
    void text(const std::string& characters) {
        for (char c : characters) transfer(kData, static_cast<uint8_t>(c));
    }
    void init() {
        // 0x0C turns the display on, 0x01 clears it and homes the cursor, and 0x06 makes the
        // cursor move right. A repeated init() therefore undoes whatever an earlier case left
        // behind.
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

// The low bit of the address byte chooses between the SLA+W and SLA+R codes: 0x70 is address 0x38
// for writing, 0x7D is 0x3E for reading. Each round ends in a STOP, since the following start()
// would otherwise be a repeated START.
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
    // STA is set while SI still holds the bus, the reverse of start(), so that the master finds
    // the request as soon as SI is cleared.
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
    // The callback is registered before init() so that it sees all the changes. Just the last one
    // is compared, which leaves the number of intermediate updates open.
    board.on_display_change([&](const std::string& a, const std::string& b) { changes.emplace_back(a, b); });
    EXPECT_EQ(probe("lcd"), std::string(16, ' ') + "|" + std::string(16, ' ')) << "off after power-up";
    init();
    text("Kestrevane mode");
    command(0xC0);
    text("wait for command");
    EXPECT_EQ(probe("lcd"), "Kestrevane mode |wait for command");
    // Stops the test here if nothing was reported, as back() on an empty vector is undefined.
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
    // With the pins routed elsewhere the clear never reaches the display, so the old text must
    // survive it.
    command(0x01);
    EXPECT_EQ(probe("lcd"), "kept            |" + std::string(16, ' '));
}

// The bus's electrical state: what makes a START complete, and what keeps it waiting.
TEST_F(I2cTest, StartNeedsAPullUpOnBothLinesAndAFreeBus) {
    struct Case {
        const char* name;
        bool display;       // the module, with its pull-ups on both lines
        uint32_t pinmode;   // the pins' own resistor
        const char* held;   // a line held low from outside, or null
        bool started;
        const char* level;  // what SDA reads before the START
    } cases[] = {
        {"the module's pull-ups", true, PINMODE_NONE, nullptr, true, "1"},
        {"no pull-up anywhere: the lines float", false, PINMODE_NONE, nullptr, false, "z"},
        {"the pins' own pull-ups on a bare module", false, PINMODE_PULLUP, nullptr, true, "1"},
        {"pull-downs on a bare module", false, PINMODE_PULLDOWN, nullptr, false, "0"},
        {"SCL held low: the bus is busy", true, PINMODE_PULLUP, "p27", false, "1"},
        {"SDA held low: the bus is busy", true, PINMODE_PULLUP, "p28", false, "0"},
    };
    for (const Case& c : cases) {
        sim::BoardOptions options;
        options.display = c.display;
        board.configure(options);
        select_mode(0, 10, c.pinmode);
        select_mode(0, 11, c.pinmode);
        if (c.held) probe(std::string("drive ") + c.held + " 0");
        // p28 is P0.10, the SDA line, and p27 is P0.11, SCL. That is why holding SCL low still
        // reads "1" here.
        EXPECT_EQ(probe("level p28"), c.level) << c.name;
        start();
        EXPECT_EQ(pending(), c.started) << c.name;
        EXPECT_EQ(status(), c.started ? I2STAT_START : I2STAT_IDLE) << c.name;
        // What the firmware does when it gives up: disable the interface, enable it again.
        w32(I2C + I2C_CONCLR, I2CONCLR_STAC | I2CONCLR_SIC | I2CONCLR_I2ENC);
        w32(I2C + I2C_CONSET, I2CONSET_I2EN);
        if (c.held) probe(std::string("drive ") + c.held + " off");
    }
}

TEST_F(I2cTest, AStartWaitingForABusyBusGoesOutOnceItIsFree) {
    probe("drive p27 0");
    // STA is written directly because start() would withdraw the request at once, and here it has
    // to stay set until the bus is free.
    w32(I2C + I2C_CONSET, I2CONSET_STA);
    EXPECT_FALSE(pending());
    probe("drive p27 off");
    EXPECT_TRUE(pending());
    EXPECT_EQ(status(), I2STAT_START);
}

TEST_F(I2cTest, AnAbsentDisplayLeavesItsAddressUnacknowledged) {
    sim::BoardOptions options;
    options.display = false;
    board.configure(options);
    EXPECT_EQ(start(), I2STAT_START) << "the pins' reset pull-ups hold the bus high";
    EXPECT_EQ(send(kDisplayWrite), I2STAT_SLAW_NACK);
}

TEST_F(I2cTest, LinesHeldLowDuringAByte) {
    start();
    probe("drive p28 0");
    // 0x7C is 0111 1100 in binary: the leading 0 agrees with the held line, and the first 1 after
    // it shows the conflict.
    EXPECT_EQ(send(kDisplayWrite), I2STAT_ARBITRATION_LOST) << "a 1 read back as 0";
    probe("drive p28 off");
    stop();
    start();
    probe("drive p27 0");
    w32(I2C + I2C_DAT, kDisplayWrite);
    w32(I2C + I2C_CONCLR, I2CONCLR_SIC);
    EXPECT_FALSE(pending()) << "SCL held low stretches the byte";
    probe("drive p27 off");
    EXPECT_TRUE(pending());
    EXPECT_EQ(status(), I2STAT_SLAW_ACK);
}

// At 1 MHz PCLK (the reset clock) SCLH = SCLL = 5 makes 10 us bits.
TEST_F(I2cTest, EachStepTakesItsBitTimes) {
    w32(I2C + I2C_SCLH, 5);
    w32(I2C + I2C_SCLL, 5);
    // The steps share one transfer, so their order matters. A byte is 8 bits and its acknowledge:
    // 9 bits of 10 us make 90 us.
    const struct {
        const char* name;
        std::function<void(I2cTest&)> step;
        long us;
    } steps[] = {
        {"START", [](I2cTest& t) { t.start(); }, 10},
        {"a byte and its acknowledge", [](I2cTest& t) { t.send(kDisplayWrite); }, 90},
        {"STOP", [](I2cTest& t) { t.stop(); }, 10},
    };
    for (const auto& step : steps) {
        const long before = std::stol(probe("time"));
        step.step(*this);
        EXPECT_EQ(std::stol(probe("time")) - before, step.us) << step.name;
    }
}

TEST_F(I2cTest, DisplayLosesWhatArrivesBeforeItIsReady) {
    struct Case {
        const char* name;
        uint64_t power_on_wait_us;  // from the fixture's start, before the first command
        uint64_t clear_wait_us;     // after the clear's transfer, before the character
        std::string shown;
    } cases[] = {
        {"after the waits", 0, St7032Timing::kClearUs, "a               "},
        {"a character right after a clear", 0, 0, "                "},
        {"just short of the clear's time", 0, St7032Timing::kClearUs - 300, "                "},
    };
    for (const Case& c : cases) {
        transfer(kCommand, 0x0C);
        // Sent with transfer() because command() would add its own 2000 us and hide the timing
        // under test.
        transfer(kCommand, 0x01);
        // The next transfer's START, address and control byte take 19 bit times before its
        // payload arrives (8 us bits at the reset clock).
        wait_us(c.clear_wait_us > 152 ? c.clear_wait_us - 152 : 0);
        // For the short case the wait is 1080 - 300 - 152 = 628 us. The payload's own 9 bits add
        // 72 us and the clear's STOP 8 us, so the 300 us margin still leaves the character too
        // early.
        transfer(kData, 'a');
        EXPECT_EQ(probe("lcd").substr(0, 16), c.shown) << c.name;
        // Lets the display finish, so that the next case's commands are not lost as well.
        wait_us(2000);
    }
}

// The board just powered: the display is not up yet.
class FreshDisplayTest : public I2cTest {
    uint64_t power_on_wait_us() const override { return 0; }
};

TEST_F(FreshDisplayTest, DisplayIgnoresCommandsBeforeItsPowerOnTime) {
    // Two transfers of 29 bits at 8 us take 464 us, far short of the 40000 us needed.
    command(0x0C);
    text("x");
    EXPECT_EQ(probe("lcd"), std::string(16, ' ') + "|" + std::string(16, ' ')) << "display on was lost";
    wait_us(St7032Timing::kPowerOnUs);
    command(0x0C);
    text("x");
    EXPECT_EQ(probe("lcd").substr(0, 1), "x");
}

}  // namespace
}  // namespace kestrevane::testing
