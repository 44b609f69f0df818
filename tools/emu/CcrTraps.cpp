/*
 * Raises the division and alignment faults selected in CCR through Unicorn hooks. Applying a CCR
 * value installs or removes the hooks; while the CPU runs, the instruction hook records the
 * current address and checks divisors, and the access hook checks alignment. Either one reports
 * through the same path, which passes on one fault and stops the CPU until the value is applied
 * again.
 */
#include "tools/emu/CcrTraps.h"

#include "chip/lpc1768.h"

namespace emu {
namespace {

using namespace lpc1768;

// Indexed by the register number in the instruction.
constexpr int kLowRegisters[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,  UC_ARM_REG_R4,
                                 UC_ARM_REG_R5, UC_ARM_REG_R6, UC_ARM_REG_R7,  UC_ARM_REG_R8,  UC_ARM_REG_R9,
                                 UC_ARM_REG_R10, UC_ARM_REG_R11, UC_ARM_REG_R12};

// SDIV and UDIV (Thumb-2): 1111 1011 1001/1011 Rn, then 1111 Rd 1111 Rm.
bool is_division(uint16_t first, uint16_t second) {
    // For example 0xFB91 0xF2F3 is SDIV r2, r1, r3: the masks drop Rn, Rd and Rm and leave 0xFB90
    // and 0xF0F0.
    return ((first & 0xFFF0) == 0xFB90 || (first & 0xFFF0) == 0xFBB0) && (second & 0xF0F0) == 0xF0F0;
}

}  // namespace

void CcrTraps::apply(uint32_t ccr) {
    const uint32_t wanted = ccr & (CCR_DIV_0_TRP | CCR_UNALIGN_TRP);
    // Cleared before the early return, so that applying unchanged bits still lets the next fault
    // through.
    raised_ = false;
    if (wanted == enabled_) return;
    if (instruction_hook_ != 0) uc_hook_del(uc_, instruction_hook_);
    if (access_hook_ != 0) uc_hook_del(uc_, access_hook_);
    instruction_hook_ = access_hook_ = 0;
    if (wanted != 0) {
        // The instruction hook also keeps the PC exact for the access hook.
        uc_hook_add(uc_, &instruction_hook_, UC_HOOK_CODE, reinterpret_cast<void*>(&CcrTraps::on_instruction), this, 1, 0);
    }
    if (wanted & CCR_UNALIGN_TRP) {
        // A begin above the end (1, 0) makes Unicorn call the hook for every address.
        uc_hook_add(uc_, &access_hook_, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&CcrTraps::on_access),
                    this, 1, 0);
    }
    enabled_ = wanted;
    // Code translated before knows nothing of the hooks, or still calls them.
    uc_ctl_remove_cache(uc_, FLASH_BASE, FLASH_BASE + FLASH_SIZE);
}

void CcrTraps::raise(uint32_t cfsr, const char* what) {
    // Further accesses may reach the hook before the CPU has stopped; only the first fault counts.
    if (raised_) return;
    raised_ = true;
    on_fault_({EXCEPTION_USAGE_FAULT, cfsr, 0, 0, instruction_, what});
    uc_emu_stop(uc_);
}

void CcrTraps::on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* user) {
    CcrTraps& traps = *static_cast<CcrTraps*>(user);
    // Recorded before any test, since an alignment fault reports this address too.
    traps.instruction_ = static_cast<uint32_t>(address);
    if (!(traps.enabled_ & CCR_DIV_0_TRP) || size != 4) return;
    uint16_t halves[2] = {};
    if (uc_mem_read(uc, address, halves, sizeof halves) != UC_ERR_OK || !is_division(halves[0], halves[1])) return;
    const unsigned divisor = halves[1] & 0xF;
    if (divisor >= std::size(kLowRegisters)) return;  // SP or PC as the divisor is unpredictable
    // Starts non-zero so that a failed register read is not taken for a zero divisor.
    uint32_t value = 1;
    uc_reg_read(uc, kLowRegisters[divisor], &value);
    if (value == 0) traps.raise(CFSR_DIVBYZERO, "a division by zero");  // stopped before it runs
}

void CcrTraps::on_access(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* user) {
    // A word at an address ending in 2 faults (2 % 4 is 2), a halfword there does not; bytes are
    // aligned anywhere.
    if (size > 1 && address % static_cast<uint64_t>(size) != 0) {
        static_cast<CcrTraps*>(user)->raise(CFSR_UNALIGNED, "an unaligned access");
    }
}

}  // namespace emu
