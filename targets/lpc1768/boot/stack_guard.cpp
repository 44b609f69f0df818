/* A stack that outgrows its region stops the board instead of writing over the heap below it:
 * the lowest __stack_guard_size bytes of the region are an MPU region that allows no access,
 * and the first push into them faults. The commands run on the process stack, so that the
 * fault's handler has a stack that works: the main stack, which starts where the process stack
 * did. It overwrites the spent stack's oldest frames, which nothing returns to after a fatal
 * stop. A frame larger than the guard could step over it; the largest one here (newlib's
 * formatted printing) is far smaller. */

#include "targets/lpc1768/boot/stack_guard.h"

#include <cstdint>

#include "chip/lpc1768.h"
#include "hal/platform_exit.h"
#include "hal/register_seam.h"
#include "targets/lpc1768/boot/boot_symbols.h"

using namespace lpc1768;

namespace {

constexpr uint32_t kGuardRegion = 0;

// RASR's SIZE field: the region holds 2^(SIZE+1) bytes.
uint32_t size_field(uint32_t bytes) {
    uint32_t field = 0;
    while ((2u << field) < bytes) {
        ++field;
    }
    return field;
}

}  // namespace

extern "C" {

void guard_stack(void) {
    const uint32_t guard = reinterpret_cast<uintptr_t>(__stack_limit);
    const uint32_t size = reinterpret_cast<uintptr_t>(__stack_guard_size);
    reg_write32(MPU_BASE + MPU_RNR, kGuardRegion);
    reg_write32(MPU_BASE + MPU_RBAR, guard);
    reg_write32(MPU_BASE + MPU_RASR,
                MPU_RASR_ENABLE | (size_field(size) << MPU_RASR_SIZE_SHIFT) | MPU_RASR_XN);  // AP 0: no access
    reg_write32(MPU_BASE + MPU_CTRL, MPU_CTRL_ENABLE | MPU_CTRL_PRIVDEFENA);
    reg_write32(SCB_BASE + SCB_SHCSR, reg_read32(SCB_BASE + SCB_SHCSR) | SHCSR_MEMFAULTENA);
    // From here on the process stack, at the same address: the frames so far stay valid.
    __asm__ volatile(
        "dsb\n"
        "isb\n"
        "mrs r0, msp\n"
        "msr psp, r0\n"
        "movs r0, #2\n"
        "msr control, r0\n"
        "isb\n"
        :
        :
        : "r0", "memory");
}

void MemManage_Handler(void) {
    platform_exit(1);
}

}  // extern "C"
