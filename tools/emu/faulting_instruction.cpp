/*
 * Replays a block's instructions one at a time on a second Unicorn CPU to find the one that made a
 * given access. The board's engine is only read: its registers and flash are copied out first.
 * Everything above the flash is I/O on the scratch CPU, so its loads and stores end in on_read and
 * on_write, which set the flag the loop looks at.
 */
#include "tools/emu/faulting_instruction.h"

#include <array>
#include <vector>

#include "chip/lpc1768.h"
#include "tools/emu/thumb_code.h"

namespace emu {
namespace {

using namespace lpc1768;

// A translated block is far shorter; past this the search gives up.
constexpr unsigned kMostInstructions = 256;
constexpr uint64_t kAddressSpaceEnd = uint64_t{1} << 32;
constexpr uint64_t kNoStopAddress = 0xFFFFFFFF;

constexpr std::array<int, 17> kRegisters{
    UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,  UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6, UC_ARM_REG_R7, UC_ARM_REG_R8,  UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_XPSR, UC_ARM_REG_CONTROL};

struct Wanted {
    uint32_t address;
    bool write;
    bool seen = false;
};

void note(Wanted& wanted, uint64_t offset, unsigned size, bool write) {
    // Offsets count from the end of the flash, where the I/O window starts. A wanted address
    // anywhere within the access matches: a word at 0x10000000 covers 0x10000002.
    const uint64_t begin = FLASH_SIZE + offset;
    if (write == wanted.write && wanted.address >= begin && wanted.address < begin + size) wanted.seen = true;
}

uint64_t on_read(uc_engine*, uint64_t offset, unsigned size, void* wanted) {
    note(*static_cast<Wanted*>(wanted), offset, size, false);
    return 0;
}

void on_write(uc_engine*, uint64_t offset, unsigned size, uint64_t, void* wanted) {
    note(*static_cast<Wanted*>(wanted), offset, size, true);
}

}  // namespace

uint32_t faulting_instruction(uc_engine* uc, uint32_t block_start, uint32_t address, bool write) {
    std::vector<uint8_t> flash(FLASH_SIZE);
    std::array<uint32_t, kRegisters.size()> registers{};
    for (std::size_t i = 0; i < kRegisters.size(); ++i) uc_reg_read(uc, kRegisters[i], &registers[i]);
    // Only code in flash can be replayed, since the scratch CPU has no other memory to run from.
    if (block_start >= FLASH_SIZE || uc_mem_read(uc, FLASH_BASE, flash.data(), flash.size()) != UC_ERR_OK) {
        return block_start;
    }
    uc_engine* scratch = nullptr;
    if (uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &scratch) != UC_ERR_OK) return block_start;
    Wanted wanted{address, write};
    uint32_t found = block_start;
    if (uc_ctl_set_cpu_model(scratch, UC_CPU_ARM_CORTEX_M3) == UC_ERR_OK &&
        uc_mem_map_ptr(scratch, FLASH_BASE, FLASH_SIZE, UC_PROT_READ | UC_PROT_EXEC, flash.data()) == UC_ERR_OK &&
        uc_mmio_map(scratch, FLASH_SIZE, kAddressSpaceEnd - FLASH_SIZE, &on_read, &wanted, &on_write, &wanted) ==
            UC_ERR_OK) {
        uint32_t at = block_start;
        // Four bytes must be left, so that a wide instruction is complete.
        for (unsigned n = 0; n < kMostInstructions && at + 4 <= FLASH_SIZE; ++n) {
            // The registers are set again each time, because the previous replay may have changed
            // them.
            for (std::size_t i = 0; i < kRegisters.size(); ++i) uc_reg_write(scratch, kRegisters[i], &registers[i]);
            // Bit 0 selects Thumb state, and the count of 1 ends the run. The result is not
            // needed: only the flag decides.
            uc_emu_start(scratch, at | 1, kNoStopAddress, 0, 1);
            if (wanted.seen) {
                found = at;
                break;
            }
            // Steps by the instruction's length and not by the scratch PC, so a replayed branch
            // does not lead the search away.
            at += thumb_instruction_size(static_cast<uint16_t>(flash[at] | (flash[at + 1] << 8)));
        }
    }
    uc_close(scratch);
    return found;
}

}  // namespace emu
