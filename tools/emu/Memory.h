#ifndef KESTREVANE_TOOLS_EMU_MEMORY_H
#define KESTREVANE_TOOLS_EMU_MEMORY_H

// The LPC1768's flash and RAM in the Unicorn CPU emulator: the flash as read-only, executable
// memory; the local SRAM and the two AHB SRAM banks as read/write memory kept in this process
// and served through Unicorn's I/O callbacks. Unicorn 2.0.1 sends every store to RAM it maps
// itself through its check for self-modifying code (about 100 ns a store); an I/O access costs
// about a third of that, load or store, and the firmware runs no code from RAM.

#include <unicorn/unicorn.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace emu {

class Memory {
public:
    // Maps the regions into `uc`; false when Unicorn refuses one.
    bool map(uc_engine* uc);

    // Flash or one RAM bank holds the `size` bytes from `address`.
    static bool holds(uint32_t address, std::size_t size);
    static bool in_flash(uint32_t address, std::size_t size);
    // For loading and the debugger; the flash is written as well. False outside flash and RAM.
    bool read(uint32_t address, uint8_t* bytes, std::size_t size) const;
    bool write(uint32_t address, const uint8_t* bytes, std::size_t size);

    // RAM ranges [first, second) the CPU may not touch (what the MPU forbids); an access there
    // reads 0, writes nothing and calls `on_access`. Unicorn knows no MPU, and the banks' own
    // callbacks check these at no cost worth a hook.
    void forbid(std::vector<std::pair<uint32_t, uint32_t>> ranges, std::function<void()> on_access);

private:
    struct Bank {
        uint32_t base;
        std::vector<uint8_t> bytes;
        Memory* memory;
    };
    bool forbidden(uint32_t address);
    static uint64_t bank_read(uc_engine*, uint64_t offset, unsigned size, void* bank);
    static void bank_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* bank);
    Bank* bank_holding(uint32_t address, std::size_t size);

    uc_engine* uc_ = nullptr;
    std::array<Bank, 2> banks_;  // the local SRAM, and both AHB SRAM banks
    std::vector<std::pair<uint32_t, uint32_t>> forbidden_;
    std::function<void()> on_forbidden_;
};

}  // namespace emu

#endif
