#ifndef KESTREVANE_SIM_ST7032_H
#define KESTREVANE_SIM_ST7032_H

// The ST7032i character display on I2C: two lines of 16 visible characters out of its display
// memory (line 1 at 0x00-0x27, line 2 at 0x40-0x67), a cursor, and the extended instruction
// table, whose settings (oscillator, contrast, power) change nothing that can be seen here.
// Each instruction and each character takes its execution time; one that arrives before the
// last has finished, or before the controller is up after power-on, is acknowledged and lost,
// as on glass.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "sim/Clock.h"
#include "sim/I2cDevice.h"

namespace sim {

class St7032 : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0x3E;
    static constexpr unsigned kVisibleColumns = 16;
    // UNVERIFIED: the sibling ST7036's figures at fOSC = 380 kHz (the ST7032's own datasheet was
    // not at hand): clear display and return home 1.08 ms, the rest 26.3 µs, rounded up; and
    // the usual 40 ms from power-on to the first instruction.
    static constexpr uint64_t kLongExecutionUs = 1080;
    static constexpr uint64_t kExecutionUs = 27;
    static constexpr uint64_t kPowerOnUs = 40000;

    // The display is powered with the board, at time 0 of `clock`.
    explicit St7032(const Clock& clock) : clock_(clock) {}

    bool addressed(uint8_t address, bool read) override;
    bool byte_written(uint8_t byte) override;
    void transfer_ended() override { expect_control_ = true; }

    // The two visible lines, 16 characters each (blank while the display is off).
    std::pair<std::string, std::string> visible() const;

private:
    // False for a byte that arrives while the controller is busy; else it starts executing.
    bool accepted(uint64_t execution_us);
    void instruction(uint8_t code);
    void data(uint8_t byte);
    void step_cursor(bool forward);

    const Clock& clock_;
    uint64_t busy_until_us_ = kPowerOnUs;
    std::array<uint8_t, 0x80> memory_ = blank();
    uint8_t address_counter_ = 0;
    bool increment_ = true;
    bool display_on_ = false;
    bool extended_table_ = false;
    bool character_memory_ = false;  // data goes to CGRAM (user glyphs) instead of the display
    // Bus framing: a control byte (Co, RS) comes first; Co = 0 makes the rest of the
    // transfer payload of that kind.
    bool expect_control_ = true;
    bool last_control_ = false;
    bool data_mode_ = false;

    static std::array<uint8_t, 0x80> blank();
};

}  // namespace sim

#endif
