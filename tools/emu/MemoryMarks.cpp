/*
 * Measures heap and stack use by reading the firmware's own RAM through Memory. locate runs first
 * and stores the symbols' values in atomics; heap and stack load them later and may do so from
 * another thread. Zero in the break's address or the stack's limit means there is nothing to
 * measure, and the mark then carries an error text instead of figures.
 */
#include "tools/emu/MemoryMarks.h"

#include <cstring>

#include "chip/lpc1768.h"
#include "tools/image/little_endian.h"

namespace emu {
namespace {

using namespace lpc1768;

// The image's program break (targets/lpc1768/boot/heap.c) and where its heap starts.
constexpr const char* kHeapBreakSymbol = "kv_heap_break";
constexpr const char* kHeapStartSymbol = "__heap_start";
constexpr const char* kHeapLocalEndSymbol = "kv_heap_local_end";
// The stack's region and the pattern its free words were painted with (targets/lpc1768/boot).
constexpr const char* kStackLimitSymbol = "__stack_limit";
constexpr const char* kStackTopSymbol = "__stack_top";
constexpr const char* kStackPaintSymbol = "__stack_paint";  // its value is the pattern

}  // namespace

// The heap's start is the symbol's value itself, while the break and the local end are variables
// in RAM, so only their addresses are kept here and heap reads them anew each time. Heap and stack
// are independent: either can be missing without the other.
MemoryMarks::Region MemoryMarks::locate(const std::vector<image::ElfSymbol>& symbols) {
    const auto symbol = [&symbols](const char* name) { return image::symbol_value(symbols, name); };
    const auto heap_break_at = symbol(kHeapBreakSymbol);
    const auto heap_start = symbol(kHeapStartSymbol);
    if (heap_break_at && heap_start) {
        heap_start_ = *heap_start;
        heap_break_at_ = *heap_break_at;
        heap_local_end_at_ = symbol(kHeapLocalEndSymbol).value_or(0);
    }
    const auto stack_limit = symbol(kStackLimitSymbol);
    const auto stack_top = symbol(kStackTopSymbol);
    const auto stack_paint = symbol(kStackPaintSymbol);
    if (!stack_limit || !stack_top || *stack_limit >= *stack_top) return {};
    // Without the paint symbol the region is still returned, but stack has nothing to compare with
    // and reports an error.
    if (stack_paint) {
        stack_top_ = *stack_top;
        stack_paint_ = *stack_paint;
        // The limit is stored last and stack loads it first, so a limit other than 0 means that
        // top and paint are already in place.
        stack_limit_ = *stack_limit;
    }
    return {*stack_limit, *stack_top};
}

uint32_t MemoryMarks::read_word(uint32_t address, bool& ok) const {
    uint8_t word[4] = {};
    // 0 stands for a symbol that was not found. It must be refused here, because address 0 is
    // flash and the read would succeed.
    ok = address != 0 && memory_.read(address, word, sizeof word);
    return image::load_le32(word);
}

sim::HeapMark MemoryMarks::heap() const {
    sim::HeapMark mark;
    const uint32_t start = heap_start_.load();
    // The break is one aligned word the firmware stores whole.
    bool ok = false;
    mark.break_address = read_word(heap_break_at_.load(), ok);
    if (!ok) {
        mark.error = "the image names no heap break (a .bin has no symbols)";
        return mark;
    }
    bool has_local_end = false;
    const uint32_t local_end = read_word(heap_local_end_at_.load(), has_local_end);
    // A local end of 0 means that the heap has not left the local SRAM. With a start of
    // 0x10004000, a local end of 0x10007000 and a break of 0x2007C100, the use is 0x3000 + 0x100 =
    // 0x3100 bytes; the gap between the banks is not counted.
    if (has_local_end && local_end != 0 && mark.break_address >= AHB_SRAM0_BASE) {
        // The heap has moved on to the AHB SRAM: the local piece and what lies above the bank's start.
        mark.bytes_in_use = (local_end - start) + (mark.break_address - AHB_SRAM0_BASE);
        return mark;
    }
    if (mark.break_address < start) {
        mark.error = "the heap break is not set yet";  // before start-up copied the data
        return mark;
    }
    mark.bytes_in_use = mark.break_address - start;
    return mark;
}

sim::StackMark MemoryMarks::stack() const {
    sim::StackMark mark;
    const uint32_t limit = stack_limit_.load();
    if (limit == 0) {
        mark.error = "the image names no painted stack (a .bin has no symbols)";
        return mark;
    }
    std::vector<uint8_t> region(stack_top_.load() - limit);
    uint8_t paint[4];
    // The pattern is laid out in the target's byte order, so it can be compared with the raw
    // bytes.
    image::store_le32(paint, stack_paint_.load());
    if (!memory_.read(limit, region.data(), region.size())) {
        mark.error = "the stack's region is not in RAM";
        return mark;
    }
    // The stack grows down, so the scan starts at its low end and stops at the first word that
    // lost the paint. If the lowest 600 of 1024 bytes are still painted, the deepest use is 424;
    // painted words above that point count as used.
    std::size_t untouched = 0;
    while (untouched + 4 <= region.size() && std::memcmp(&region[untouched], paint, 4) == 0) untouched += 4;
    mark.size = static_cast<uint32_t>(region.size());
    mark.deepest = static_cast<uint32_t>(region.size() - untouched);
    return mark;
}

}  // namespace emu
