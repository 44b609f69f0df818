#ifndef KESTREVANE_SIM_CORE_H
#define KESTREVANE_SIM_CORE_H

// The Cortex-M3's system control space as far as start-up code reaches it: SysTick, the
// NVIC, the system control block (held, no effect: nothing here raises exceptions) and the
// debug halting status, whose C_DEBUGEN says whether a debugger is attached.

#include <cstdint>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

class Core : public Peripheral {
public:
    explicit Core(bool debugger_attached);
    void attach_debugger(bool attached) { debugger_attached_ = attached; }
    bool debugger_attached() const { return debugger_attached_; }

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;
    bool byte_lanes() const override { return true; }  // priorities are set byte by byte

private:
    bool debugger_attached_;
    Storage plain_;
};

}  // namespace sim

#endif
