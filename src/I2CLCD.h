#ifndef KESTREVANE_SRC_I2CLCD_H
#define KESTREVANE_SRC_I2CLCD_H

#include "hal/I2C.h"
#include "hal/PinNames.h"

// Write-only driver of a two-line, 16-character ST7032i display on an I2C bus.
class I2CLCD : public kestrevane::I2C {
public:
    // Initialises the display; takes about 242 ms.
    I2CLCD(PinName sda, PinName scl);

    void init();
    // One bus transfer: the address byte, `control` (command or data) and `dt`.
    void write(unsigned char control, unsigned char dt);
    // One character; a newline moves to the second line, or from the second line clears.
    void write(unsigned char ch);
    void write(const char* ch);
    void clear();

    // Pause after most initialisation commands, in microseconds.
    static constexpr int Wait = 30;

protected:
    // Cursor positions moved through since the last clear; 16 after a newline on line 1.
    int chCount;
    // Address byte of every transfer: 7-bit address 0x3E with the write bit.
    unsigned char LCD_WRITE;
};

#endif
