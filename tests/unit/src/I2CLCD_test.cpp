// The display driver against the board's ST7032i: line handling and the cursor count.

#include <gtest/gtest.h>

#include <string>

#include "sim/Board.h"
#include "src/I2CLCD.h"
#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"

namespace kestrevane::testing {
namespace {

class ObservedLcd : public I2CLCD {
public:
    using I2CLCD::I2CLCD;
    int count() const { return chCount; }
    unsigned char address() const { return LCD_WRITE; }
};

// One board and display for the suite (initialising takes a quarter second of board time);
// every case starts from a cleared display.
class I2CLCDTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        board_ = new sim::Board();
        host::use_board(board_);
        SystemInit();
        lcd_ = new ObservedLcd(p28, p27);
    }
    static void TearDownTestSuite() {
        delete lcd_;
        host::use_board(nullptr);
        delete board_;
    }
    void SetUp() override { lcd_->clear(); }

    // The visible lines, each without its trailing blanks, joined by '|'.
    static std::string shown(const std::string& line1, const std::string& line2) { return line1 + "|" + line2; }
    static std::string lcd() {
        const std::string lines = board_->probe("lcd");
        const std::size_t bar = lines.find('|');
        return trimmed(lines.substr(0, bar)) + "|" + trimmed(lines.substr(bar + 1));
    }
    static std::string trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

    static sim::Board* board_;
    static ObservedLcd* lcd_;
};

sim::Board* I2CLCDTest::board_;
ObservedLcd* I2CLCDTest::lcd_;

const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

TEST_F(I2CLCDTest, InitialisationLeavesAnEmptyDisplayAndTheAddressByte) {
    lcd_->write("left\nover");
    ObservedLcd fresh(p28, p27);
    EXPECT_EQ(fresh.count(), 0);
    EXPECT_EQ(fresh.address(), 0x7C);
    EXPECT_EQ(lcd(), shown("", ""));
    fresh.write("on");
    EXPECT_EQ(lcd(), shown("on", ""));  // the display is on, the cursor moves right
}

struct LineCase {
    std::string text;
    std::string line1, line2;
    int count;
};

TEST_F(I2CLCDTest, LineHandling) {
    const LineCase cases[] = {
        {"", "", "", 0},
        {"Kestrevane mode\nwait for command", "Kestrevane mode", "wait for command", 32},
        {"ab\n", "ab", "", 16},
        {"ab\ncd", "ab", "cd", 18},
        {"ab\ncd\n", "", "", 0},  // a newline on line 2 clears
        {"\n\n", "", "", 0},
        {"\n\nx", "x", "", 1},
        {kLetters.substr(0, 16) + "\n", "", "", 0},  // line 1 full: the cursor is on line 2
        {kLetters.substr(0, 17), "ABCDEFGHIJKLMNOP", "Q", 17},
        {kLetters.substr(0, 32), "ABCDEFGHIJKLMNOP", "QRSTUVWXYZabcdef", 32},
        {kLetters.substr(0, 32) + "\n", "ABCDEFGHIJKLMNOP", "QRSTUVWXYZabcdef", 16},
        {kLetters.substr(0, 32) + "\n!", "ABCDEFGHIJKLMNOP", "!RSTUVWXYZabcdef", 17},
        {kLetters.substr(0, 33), "ABCDEFGHIJKLMNOP", "QRSTUVWXYZabcdef", 33},  // out of view
        {kLetters.substr(0, 48), "ABCDEFGHIJKLMNOP", "QRSTUVWXYZabcdef", 48},
        {kLetters.substr(0, 49), "ABCDEFGHIJKLMNOP", "wRSTUVWXYZabcdef", 49},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        lcd_->clear();
        lcd_->write(c.text.c_str());
        EXPECT_EQ(lcd(), shown(c.line1, c.line2));
        EXPECT_EQ(lcd_->count(), c.count);
    }
}

TEST_F(I2CLCDTest, AnEmptyTextSendsNothing) {
    lcd_->write("abc");
    lcd_->write("");
    lcd_->write("d");
    EXPECT_EQ(lcd(), shown("abcd", ""));
    EXPECT_EQ(lcd_->count(), 4);
}

TEST_F(I2CLCDTest, ARawTransferLeavesTheCountAlone) {
    lcd_->write(0x40, 'Q');  // data
    lcd_->write(0x00, 0xC0); // command: second line
    lcd_->write(0x40, 'R');
    EXPECT_EQ(lcd(), shown("Q", "R"));
    EXPECT_EQ(lcd_->count(), 0);
}

TEST_F(I2CLCDTest, ClearEmptiesTheDisplayAndRestartsAtTheTop) {
    lcd_->write("top\nbottom");
    lcd_->clear();
    EXPECT_EQ(lcd(), shown("", ""));
    EXPECT_EQ(lcd_->count(), 0);
    lcd_->write("x");
    EXPECT_EQ(lcd(), shown("x", ""));
}

}  // namespace
}  // namespace kestrevane::testing
