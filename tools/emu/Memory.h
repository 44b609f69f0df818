#ifndef KESTREVANE_TOOLS_EMU_MEMORY_H
#define KESTREVANE_TOOLS_EMU_MEMORY_H

// The LPC1768's flash and RAM in the Unicorn CPU emulator: the flash as read-only, executable
// memory; the local SRAM and the two AHB SRAM banks as read/write memory kept in this process.
//
// Unicorn 2.0.1 sends every store to RAM it reaches directly through its check for
// self-modifying code (about 115 ns a store), while a load costs about 2 ns; an access through
// I/O callbacks costs about 35 ns, load or store. So the RAM is mapped page by page: the stack,
// where the firmware stores about as often as it loads, goes through the callbacks, and so does
// every page an MPU region forbids (the callbacks check those); the rest, mostly read, is
// reached directly. Both views are of the same bytes.

#include <unicorn/unicorn.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace emu {

class Memory {
public:
    // Maps the regions into `uc`, all RAM through the callbacks until the stack is known; false
    // when Unicorn refuses one.
    bool map(uc_engine* uc);

    // Flash or one RAM bank holds the `size` bytes from `address`.
    static bool holds(uint32_t address, std::size_t size);
    static bool in_flash(uint32_t address, std::size_t size);
    // For loading and the debugger; the flash is written as well. False outside flash and RAM.
    bool read(uint32_t address, uint8_t* bytes, std::size_t size) const;
    bool write(uint32_t address, const uint8_t* bytes, std::size_t size);

    // The stack's region [begin, end), as the image names it: the rest of the RAM is then
    // reached directly. False when Unicorn refuses the new mapping.
    bool set_stack(uint32_t begin, uint32_t end);

    // RAM ranges [first, second) the CPU may not touch (what the MPU forbids); an access there
    // reads 0, writes nothing and calls `on_access` with its address. Unicorn knows no MPU: the
    // pages holding these are served through the callbacks, which check them. False when
    // Unicorn refuses the new mapping.
    bool forbid(std::vector<std::pair<uint32_t, uint32_t>> ranges, std::function<void(uint32_t address)> on_access);

private:
    struct Bank {
        uint32_t base;
        std::vector<uint8_t> bytes;
    };
    // One piece of a bank as Unicorn maps it: reached directly, or through the callbacks.
    struct Piece {
        Memory* memory;
        Bank* bank;
        uint32_t base;
        uint32_t size;
        bool direct;
    };

    bool through_callbacks(uint32_t page) const;
    bool remap();
    bool forbidden(uint32_t address);
    static uint64_t piece_read(uc_engine*, uint64_t offset, unsigned size, void* piece);
    static void piece_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* piece);
    Bank* bank_holding(uint32_t address, std::size_t size);

    uc_engine* uc_ = nullptr;
    uint32_t page_size_ = 0;
    std::array<Bank, 2> banks_;  // the local SRAM, and both AHB SRAM banks
    std::vector<std::unique_ptr<Piece>> pieces_;
    // Until the image names its stack, all of the address space counts as stack.
    uint32_t stack_begin_ = 0;
    uint32_t stack_end_ = 0xFFFFFFFF;
    std::vector<std::pair<uint32_t, uint32_t>> forbidden_;
    std::function<void(uint32_t address)> on_forbidden_;
};

}  // namespace emu

#endif
