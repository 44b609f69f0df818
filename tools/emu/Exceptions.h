#ifndef KESTREVANE_TOOLS_EMU_EXCEPTIONS_H
#define KESTREVANE_TOOLS_EMU_EXCEPTIONS_H

// The Cortex-M3's exceptions for the CPU in Unicorn, which takes none itself (it hands each
// to the emulator): entry, escalation, exception return and lockup, as the core has them
// (ARMv7-M B1.5, from memory: UNVERIFIED against the manual's text, in these points):
// - A fault (MemManage, BusFault, UsageFault) or an SVC escalates to HardFault, HFSR.FORCED,
//   when SHCSR leaves its handler disabled or its group priority is not above the execution
//   priority (the most urgent active exception's, lowered by PRIMASK, FAULTMASK, BASEPRI).
// - A HardFault while the execution priority is HardFault's or NMI's is a lockup: the core
//   stops. An NMI while one is active waits for its return.
// - Entry: the eight-word frame (r0-r3, r12, lr, return address, xPSR) on the active stack,
//   aligned to 8 bytes (xPSR bit 9 says so); a frame that would touch what the MPU forbids is
//   not written (MSTKERR), one outside RAM neither (STKERR); the handler from the vector table
//   VTOR names, in handler mode on the main stack, EXC_RETURN in lr. A vector without the Thumb
//   bit faults at the handler with INVSTATE; a table outside memory is a HardFault, VECTTBL.
// - Return: EXC_RETURN 0xFFFFFFF1, 0xFFFFFFF9 or 0xFFFFFFFD loaded into the PC in handler
//   mode. Another value, a return to thread mode with other exceptions active (CCR's
//   NONBASETHRDENA clear) or to handler mode with none, is a UsageFault, INVPC, taken with
//   the EXC_RETURN value as its return address; a frame that cannot be read, UNSTKERR or
//   MUNSTKERR.

#include <unicorn/unicorn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/Memory.h"

namespace emu {

class Exceptions {
public:
    Exceptions(uc_engine* uc, Memory& memory, sim::Board& board) : uc_(uc), memory_(memory), board_(board) {}

    struct Fault {
        uint32_t exception;       // lpc1768::EXCEPTION_*, the one the fault asks for
        uint32_t cfsr;            // the status it records
        uint32_t hfsr;
        uint32_t address;         // into MMFAR or BFAR, where cfsr marks it valid
        uint32_t return_address;  // the PC its frame holds
        std::string what;         // for the report of a lockup
    };
    // Takes an exception the current instruction caused (or the probe raised): into its
    // handler, escalated or pending as the core would. Empty, or the report of a lockup.
    std::string take(const Fault& fault);
    // The CPU loaded `exc_return` (bit 0 from the Thumb state) into the PC in handler mode.
    // Empty, or the report of a lockup.
    std::string exception_return(uint32_t exc_return);
    bool handler_mode();

private:
    uint32_t reg(int id);
    void set(int id, uint32_t value);
    int execution_priority();
    bool frame_forbidden(uint32_t frame);  // an MPU region forbids some of its words
    std::string enter(uint32_t exception, uint32_t return_address);
    std::string lockup(const std::string& what, uint32_t at);

    uc_engine* uc_;
    Memory& memory_;
    sim::Board& board_;
    std::vector<uint32_t> active_;  // the exceptions entered and not returned from, oldest first
    bool nmi_pending_ = false;
};

}  // namespace emu

#endif
