#ifndef KESTREVANE_SIM_CORE_H
#define KESTREVANE_SIM_CORE_H

// The Cortex-M3's system control space as far as start-up code reaches it: SysTick, the
// NVIC, the system control block (held; kestrevane-emu's CPU reads its priorities and vector
// table as it takes an exception and records its faults here), the MPU (held; kestrevane-emu
// asks which addresses it forbids) and the debug halting status, whose C_DEBUGEN says whether
// a debugger is attached.

#include <array>
#include <cstdint>
#include <vector>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

class Core : public Peripheral {
public:
    // `debugger_attached`: a debug host takes the semihosting requests (the engine's default).
    explicit Core(bool debugger_attached);
    void attach_debugger(bool attached) { debugger_attached_ = attached || debug_enabled_by_connection_; }
    bool debugger_attached() const { return debugger_attached_; }
    // A debugger connected (kestrevane-emu --gdb): DHCSR.C_DEBUGEN is set and stays set after it
    // leaves, until a power-on reset (the engine's next start), as on the chip (ARMv7-M C1.6,
    // from memory: UNVERIFIED against its text).
    void debugger_connected() { debug_enabled_by_connection_ = true; }
    bool debug_enabled() const { return debugger_attached_ || debug_enabled_by_connection_; }
    // A BKPT with C_DEBUGEN set and no debug host to take it: the core stops in Debug state.
    void halt_in_debug_state() { debug_halted_ = true; }
    bool debug_halted() const { return debug_halted_; }

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;
    bool byte_lanes() const override { return true; }  // priorities are set byte by byte

    struct Range {
        uint32_t begin, end;  // end exclusive
    };
    // With the MPU on: the enabled regions that allow no access at all (a stack guard).
    std::vector<Range> no_access_regions() const;
    bool memory_faults_enabled() const;  // SHCSR.MEMFAULTENA: else a MemManage fault escalates
    // Whether the exception (lpc1768::EXCEPTION_*) reaches its own handler: MemManage, BusFault
    // and UsageFault only while SHCSR enables them, else they escalate to HardFault.
    bool handler_enabled(uint32_t exception) const;
    // The fault status the core records as it takes a fault: CFSR and HFSR bits, and `address`
    // into MMFAR or BFAR where CFSR says it is valid.
    void record_fault(uint32_t cfsr, uint32_t hfsr, uint32_t address);
    // The exception's group priority, the part that decides preemption, as SHPR and AIRCR's
    // PRIGROUP set it (lower is more urgent; NMI -2, HardFault -1).
    int exception_priority(uint32_t exception) const;
    uint32_t vector_table() const;           // VTOR's table address
    uint32_t configuration_control() const;  // CCR

private:
    bool mpu_read(uint32_t offset, uint32_t& value) const;
    bool mpu_write(uint32_t offset, uint32_t value);

    bool debugger_attached_;
    bool debug_enabled_by_connection_ = false;
    bool debug_halted_ = false;
    Storage plain_;
    uint32_t mpu_ctrl_ = 0, mpu_rnr_ = 0;
    std::array<uint32_t, lpc1768::MPU_REGION_COUNT> region_base_{}, region_attributes_{};
};

}  // namespace sim

#endif
