#include "sim/Core.h"

namespace sim {

using namespace lpc1768;

namespace {
// Offsets inside the system control space.
constexpr uint32_t kSysTick = SYSTICK_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kNvic = NVIC_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kScb = SCB_BASE - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kDhcsr = DHCSR_ADDR - SYSTEM_CONTROL_SPACE_BASE;
constexpr uint32_t kWord = 4;
}  // namespace

Core::Core(bool debugger_attached)
    : debugger_attached_(debugger_attached),
      plain_({{kSysTick + SYSTICK_CTRL, 0}, {kSysTick + SYSTICK_LOAD, 0}, {kSysTick + SYSTICK_VAL, 0},
              {kSysTick + SYSTICK_CALIB, 0}, {DCRSR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0},
              {DCRDR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0}, {DEMCR_ADDR - SYSTEM_CONTROL_SPACE_BASE, 0}}) {
    for (uint32_t first : {NVIC_ISER0, NVIC_ICER0, NVIC_ISPR0, NVIC_ICPR0, NVIC_IABR0}) {
        plain_.add_range(kNvic + first, kNvic + first + kWord * (NVIC_BIT_REGISTER_COUNT - 1), kWord, 0);
    }
    plain_.add_range(kNvic + NVIC_IPR0, kNvic + NVIC_IPR0 + kWord * (NVIC_IPR_REGISTER_COUNT - 1), kWord, 0);
    plain_.add_range(kScb + SCB_ICSR, kScb + SCB_HFSR, kWord, 0);
}

bool Core::read(uint32_t offset, uint32_t& value) {
    if (offset == kDhcsr) {
        value = debugger_attached_ ? DHCSR_C_DEBUGEN : 0;
        return true;
    }
    if (offset == kScb + SCB_CPUID) {
        value = CPUID_CORTEX_M3_R2P0;
        return true;
    }
    return plain_.read(offset, value);
}

bool Core::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    if (offset == kDhcsr || offset == kScb + SCB_CPUID) return true;  // a debugger's, read-only
    return plain_.write(offset, value, lanes);
}

}  // namespace sim
