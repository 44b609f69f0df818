#ifndef KESTREVANE_SIM_TIMER_H
#define KESTREVANE_SIM_TIMER_H

// TIMER0..3: the counter follows the board's microsecond time, scaled by PCLK / (PR + 1).
// Match and capture hardware is held but has no effect (the firmware uses no interrupts).

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Clock.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

class Timer : public Peripheral {
public:
    Timer(unsigned index, Clock& clock, const SystemControl& system);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

private:
    bool counting() const;
    uint32_t count_now() const;
    void rebase();  // the count so far becomes the new starting point

    Clock& clock_;
    const SystemControl& system_;
    Storage plain_;
    uint32_t control_ = 0, prescale_ = 0;
    uint32_t count_at_base_ = 0;
    uint64_t base_us_ = 0;
};

}  // namespace sim

#endif
