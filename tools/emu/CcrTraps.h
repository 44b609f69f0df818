#ifndef KESTREVANE_TOOLS_EMU_CCR_TRAPS_H
#define KESTREVANE_TOOLS_EMU_CCR_TRAPS_H

// The UsageFaults CCR turns on that Unicorn 2.0.1 does not raise itself: DIV_0_TRP, an SDIV or
// UDIV by zero (which Unicorn answers with 0), and UNALIGN_TRP, a halfword or word access at
// an address not aligned to its size (which Unicorn makes). While either is on, a hook sees
// every instruction, and for UNALIGN_TRP every access: the CPU runs markedly slower (the
// firmware sets neither). A division is stopped before it runs; an unaligned access is seen
// only as it is made, so it has taken effect when the fault is taken.

#include <unicorn/unicorn.h>

#include <cstdint>
#include <functional>

#include "tools/emu/Exceptions.h"

namespace emu {

class CcrTraps {
public:
    // `on_fault` gets the fault each trap raises; the CPU is stopped after it.
    CcrTraps(uc_engine* uc, std::function<void(const Exceptions::Fault&)> on_fault)
        : uc_(uc), on_fault_(std::move(on_fault)) {}

    // Outside Unicorn's run: the hooks CCR's trap bits want, the code translated before dropped.
    void apply(uint32_t ccr);

private:
    static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* traps);
    static void on_access(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* traps);
    void raise(uint32_t cfsr, const char* what);

    uc_engine* uc_;
    std::function<void(const Exceptions::Fault&)> on_fault_;
    uint32_t enabled_ = 0;  // the trap bits the hooks serve
    uc_hook instruction_hook_ = 0;
    uc_hook access_hook_ = 0;
    uint32_t instruction_ = 0;  // the address of the instruction running
    bool raised_ = false;       // one fault a slice: the CPU stops after it
};

}  // namespace emu

#endif
