#include "src/I2CLCD.h"

#include "hal/wait_api.h"

namespace {

const unsigned char kAddressWrite = 0x7C;
const unsigned char kControlCommand = 0x00;
const unsigned char kControlData = 0x40;

const unsigned char kFunctionSet = 0x38;           // 8-bit interface, two lines, normal table
const unsigned char kFunctionSetExtended = 0x39;   // as above, extended instruction table
const unsigned char kOscillator = 0x14;            // bias 1/5, frequency setting 4
const unsigned char kContrastLow = 0x7F;           // contrast low bits 15
const unsigned char kPowerIconContrastHigh = 0x5F; // icons and booster on, contrast high bits 3
const unsigned char kFollower = 0x6A;              // voltage follower on, amplification 2
const unsigned char kDisplayOn = 0x0C;             // cursor and blinking off
const unsigned char kClearDisplay = 0x01;
const unsigned char kEntryMode = 0x06;             // cursor moves right, no shift
const unsigned char kSecondLine = 0xC0;            // cursor to address 0x40

const int kPowerOnWaitMs = 40;
const int kFollowerWaitMs = 200;
// How long the display takes to clear; init waits it in microseconds, clear in milliseconds.
const int kClearWaitUs = 2000;

const int kLineLength = 16;
// The cursor runs through both lines every 32 positions.
const int kLinePairLength = 2 * kLineLength;

const unsigned char kNewline = '\n';

}  // namespace

I2CLCD::I2CLCD(PinName sda, PinName scl) : I2C(sda, scl, nullptr) { init(); }

void I2CLCD::init() {
    chCount = 0;
    wait_ms(kPowerOnWaitMs);
    LCD_WRITE = kAddressWrite;
    const unsigned char before_follower[] = {kFunctionSet, kFunctionSetExtended, kOscillator,
                                             kContrastLow, kPowerIconContrastHigh};
    for (unsigned char command : before_follower) {
        write(kControlCommand, command);
        wait_us(Wait);
    }
    write(kControlCommand, kFollower);
    wait_ms(kFollowerWaitMs);
    write(kControlCommand, kDisplayOn);
    wait_us(Wait);
    write(kControlCommand, kClearDisplay);
    wait_us(kClearWaitUs);
    write(kControlCommand, kEntryMode);
    wait_us(Wait);
}

void I2CLCD::write(unsigned char control, unsigned char dt) {
    start();
    I2C::write(LCD_WRITE);
    I2C::write(control);
    I2C::write(dt);
    stop();
}

void I2CLCD::write(unsigned char ch) {
    if (ch == kNewline) {
        if (chCount % kLinePairLength >= kLineLength) {
            clear();
        } else {
            write(kControlCommand, kSecondLine);
            chCount = kLineLength;
        }
        return;
    }
    write(kControlData, ch);
    chCount += 1;
    if (chCount % kLinePairLength == kLineLength) {
        write(kControlCommand, kSecondLine);
    }
}

void I2CLCD::write(const char* ch) {
    for (; *ch != '\0'; ++ch) {
        write(static_cast<unsigned char>(*ch));
    }
}

void I2CLCD::clear() {
    write(kControlCommand, kClearDisplay);
    chCount = 0;
    wait_ms(kClearWaitUs / 1000);
}
