/*
 * Models the registers of the system control space by their offset from its base. Accesses go
 * first to the registers with behaviour of their own (the MPU window, DHCSR, CPUID, the fault
 * status registers) and otherwise to a plain register store, and a false result means the access
 * is refused. The same store is the shared state behind the exception queries: record_fault()
 * writes the fault registers there, and priorities, handler enables and the vector table address
 * are decoded from what the firmware last wrote.
 */
#include "sim/Core.h"

namespace sim {

using namespace lpc1768;

namespace {
// Offsets inside the system control space.
constexpr uint32_t kSysTick = SYSTICK_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kNvic = NVIC_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kScb = SCB_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kDhcsr = DHCSR_ADDR - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kMpu = MPU_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kWord = 4;
}  // namespace

Core::Core(bool debugger_attached)
    : Peripheral(BlockId::SYSTEM_CONTROL_SPACE),
      debugger_attached_(debugger_attached),
      plain_({{kSysTick + SYSTICK_CTRL, 0}, {kSysTick + SYSTICK_LOAD, 0}, {kSysTick + SYSTICK_VAL, 0},
              {kSysTick + SYSTICK_CALIB, 0}, {DCRSR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0},
              {DCRDR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0}, {DEMCR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0}}) {
    for (uint32_t first : {NVIC_ISER0, NVIC_ICER0, NVIC_ISPR0, NVIC_ICPR0, NVIC_IABR0}) {
        // The upper bound is the last register itself, not one past it, hence the count less one.
        plain_.add_range(kNvic + first, kNvic + first + kWord * (NVIC_BIT_REGISTER_COUNT - 1), kWord, 0);
    }
    plain_.add_range(kNvic + NVIC_IPR0, kNvic + NVIC_IPR0 + kWord * (NVIC_IPR_REGISTER_COUNT - 1), kWord, 0);
    plain_.add_range(kScb + SCB_ICSR, kScb + SCB_AFSR, kWord, 0);
    plain_.add_range(kScb + SCB_CCR, kScb + SCB_CCR, kWord, CCR_RESET);
}

bool Core::read(uint32_t offset, uint32_t& value) {
    if (offset >= kMpu && offset <= kMpu + MPU_RASR) return mpu_read(offset - kMpu, value);
    if (offset == kDhcsr) {
        value = (debug_enabled() ? DHCSR_C_DEBUGEN : 0) | (debug_halted_ ? DHCSR_S_HALT : 0);
        return true;
    }
    if (offset == kScb + SCB_CPUID) {
        value = CPUID_CORTEX_M3_R2P0;
        return true;
    }
    return plain_.read(offset, value);
}

bool Core::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    // The MPU takes whole-word writes only; a narrower one is refused before mpu_write() can
    // change anything.
    if (offset >= kMpu && offset <= kMpu + MPU_RASR) return lanes == 0xFFFFFFFFu && mpu_write(offset - kMpu, value);
    if (offset == kDhcsr || offset == kScb + SCB_CPUID) return true;  // a debugger's, read-only
    if (offset == kScb + SCB_CFSR || offset == kScb + SCB_HFSR || offset == kScb + SCB_DFSR) {
        // With 0x82 stored, writing 0x80 leaves 0x02. The lanes limit the clearing to the bytes
        // written, and the merged word is then stored whole.
        return plain_.write(offset, plain_.get(offset) & ~(value & lanes), 0xFFFFFFFFu);  // a 1 clears
    }
    return plain_.write(offset, value, lanes);
}

// Stores directly rather than through write(), where a 1 would clear the status bit instead of
// setting it. Status bits accumulate over earlier faults, while an address register changes only
// when its valid bit comes with this fault.
void Core::record_fault(uint32_t cfsr, uint32_t hfsr, uint32_t address) {
    plain_.write(kScb + SCB_CFSR, plain_.get(kScb + SCB_CFSR) | cfsr, 0xFFFFFFFFu);
    plain_.write(kScb + SCB_HFSR, plain_.get(kScb + SCB_HFSR) | hfsr, 0xFFFFFFFFu);
    if (cfsr & CFSR_MMARVALID) plain_.write(kScb + SCB_MMFAR, address, 0xFFFFFFFFu);
    if (cfsr & CFSR_BFARVALID) plain_.write(kScb + SCB_BFAR, address, 0xFFFFFFFFu);
}

// A lower number is more urgent, so the fixed negative values rank ahead of every configurable
// priority. Exceptions not listed count as priority 0.
int Core::exception_priority(uint32_t exception) const {
    const auto byte_of = [this](uint32_t shpr, unsigned byte) { return (plain_.get(kScb + shpr) >> (8 * byte)) & 0xFF; };
    uint32_t priority = 0;
    switch (exception) {
    case EXCEPTION_NMI: return -2;
    case EXCEPTION_HARD_FAULT: return -1;
    case EXCEPTION_MEM_MANAGE: priority = byte_of(SCB_SHPR1, 0); break;
    case EXCEPTION_BUS_FAULT: priority = byte_of(SCB_SHPR1, 1); break;
    case EXCEPTION_USAGE_FAULT: priority = byte_of(SCB_SHPR1, 2); break;
    case EXCEPTION_SVCALL: priority = byte_of(SCB_SHPR2, 3); break;
    default: break;
    }
    const uint32_t prigroup = (plain_.get(kScb + SCB_AIRCR) >> AIRCR_PRIGROUP_SHIFT) & AIRCR_PRIGROUP_MASK;
    // Only the group bits decide preemption, so the subpriority bits are dropped: PRIGROUP 4 gives
    // the mask 0xE0, and a priority byte of 0x68 becomes 0x60.
    const uint32_t group_mask = (0xFFu << (prigroup + 1)) & 0xFF;
    return static_cast<int>(priority & PRIORITY_IMPLEMENTED_MASK & group_mask);
}

uint32_t Core::vector_table() const {
    return plain_.get(kScb + SCB_VTOR) & VTOR_TBLOFF_MASK;
}

uint32_t Core::configuration_control() const {
    return plain_.get(kScb + SCB_CCR);
}

bool Core::mpu_read(uint32_t offset, uint32_t& value) const {
    switch (offset) {
    case MPU_TYPE: value = MPU_REGION_COUNT << MPU_TYPE_DREGION_SHIFT; return true;
    case MPU_CTRL: value = mpu_ctrl_; return true;
    case MPU_RNR: value = mpu_rnr_; return true;
    // Indexing by mpu_rnr_ relies on mpu_write() refusing any region number outside the arrays, on
    // both paths that set it.
    case MPU_RBAR: value = region_base_[mpu_rnr_] | mpu_rnr_; return true;
    case MPU_RASR: value = region_attributes_[mpu_rnr_]; return true;
    default: return false;
    }
}

// A region number beyond the eight, or a region smaller than 32 bytes, is no register write the
// chip defines: the model refuses it (the board halts with a report).
bool Core::mpu_write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case MPU_TYPE: return true;  // read-only
    case MPU_CTRL: mpu_ctrl_ = value & 0x7; return true;
    case MPU_RNR:
        if (value >= MPU_REGION_COUNT) return false;
        mpu_rnr_ = value;
        return true;
    case MPU_RBAR:
        if (value & MPU_RBAR_VALID) {
            if ((value & MPU_RBAR_REGION_MASK) >= MPU_REGION_COUNT) return false;
            // The selection outlasts this write, so a following RASR write lands in the same
            // region.
            mpu_rnr_ = value & MPU_RBAR_REGION_MASK;
        }
        region_base_[mpu_rnr_] = value & MPU_RBAR_ADDR_MASK;
        return true;
    case MPU_RASR:
        // The size matters only for an enabled region; a disabled one may be written with size 0,
        // as when firmware clears it.
        if ((value & MPU_RASR_ENABLE) && ((value >> MPU_RASR_SIZE_SHIFT) & MPU_RASR_SIZE_MASK) < MPU_RASR_SIZE_MIN) {
            return false;
        }
        region_attributes_[mpu_rnr_] = value & MPU_RASR_WRITABLE;
        return true;
    default: return false;
    }
}

// Lists the enabled regions whose access permission is 0, as ranges with an exclusive end; with
// the MPU off there are none.
std::vector<Core::Range> Core::no_access_regions() const {
    std::vector<Range> regions;
    if (!(mpu_ctrl_ & MPU_CTRL_ENABLE)) return regions;
    for (uint32_t n = 0; n < MPU_REGION_COUNT; ++n) {
        const uint32_t attributes = region_attributes_[n];
        if (!(attributes & MPU_RASR_ENABLE) || ((attributes >> MPU_RASR_AP_SHIFT) & MPU_RASR_AP_MASK) != 0) continue;
        // SIZE 7 gives 1 << 8, or 256 bytes. The shift is done in 64 bits because SIZE 31 means 4
        // GB, which 32 bits cannot hold.
        const uint64_t size = uint64_t{1} << (((attributes >> MPU_RASR_SIZE_SHIFT) & MPU_RASR_SIZE_MASK) + 1);
        // The base is aligned down to the region's size: 0x10000040 with 256 bytes begins at
        // 0x10000000.
        const uint32_t begin = region_base_[n] & ~static_cast<uint32_t>(size - 1);
        regions.push_back({begin, static_cast<uint32_t>(begin + size)});
    }
    return regions;
}

// Only the three configurable faults have an enable bit in SHCSR; any other exception counts as
// enabled.
bool Core::handler_enabled(uint32_t exception) const {
    uint32_t shcsr = 0;
    plain_.read(kScb + SCB_SHCSR, shcsr);
    switch (exception) {
    case EXCEPTION_MEM_MANAGE: return shcsr & SHCSR_MEMFAULTENA;
    case EXCEPTION_BUS_FAULT: return shcsr & SHCSR_BUSFAULTENA;
    case EXCEPTION_USAGE_FAULT: return shcsr & SHCSR_USGFAULTENA;
    default: return true;
    }
}

bool Core::memory_faults_enabled() const { return handler_enabled(EXCEPTION_MEM_MANAGE); }

}  // namespace sim
