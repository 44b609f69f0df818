#ifndef KESTREVANE_TOOLS_EMU_MEMORY_MARKS_H
#define KESTREVANE_TOOLS_EMU_MEMORY_MARKS_H

// How much of its heap and its stack the image running in the emulator has used, read from
// its RAM where its own symbols say: the heap's program break against where the heap starts,
// and the stack's painted words that no longer hold the paint. Read from the probe's thread
// while the CPU runs: the RAM is plain host memory, so a figure is stale by a few words at most.

#include <atomic>
#include <cstdint>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/Memory.h"
#include "tools/image/elf_file.h"

namespace emu {

class MemoryMarks {
public:
    explicit MemoryMarks(const Memory& memory) : memory_(memory) {}

    struct Region {
        uint32_t begin = 0, end = 0;  // end exclusive; empty when the image names none
    };
    // Takes the places to measure from the image's symbols (a raw .bin has none: nothing is
    // measured then); before the CPU runs. Returns the stack's region as the image names it.
    Region locate(const std::vector<image::ElfSymbol>& symbols);

    sim::HeapMark heap() const;
    sim::StackMark stack() const;

private:
    uint32_t read_word(uint32_t address, bool& ok) const;

    const Memory& memory_;
    // Where the image keeps its program break, where the local piece of the heap ended and
    // where the heap starts; 0 until an image with the symbols is located.
    std::atomic<uint32_t> heap_break_at_{0};
    std::atomic<uint32_t> heap_local_end_at_{0};
    std::atomic<uint32_t> heap_start_{0};
    // The stack's region and the pattern of its free words; the limit is 0 without those symbols.
    std::atomic<uint32_t> stack_limit_{0};
    std::atomic<uint32_t> stack_top_{0};
    std::atomic<uint32_t> stack_paint_{0};
};

}  // namespace emu

#endif
