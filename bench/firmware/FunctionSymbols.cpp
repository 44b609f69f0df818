/*
 * Maps a code address to the function holding it. The constructor builds a table sorted by start
 * address from the ELF's symbols, and lookups search it by halves.
 */
#include "bench/firmware/FunctionSymbols.h"

#include <algorithm>

#include "tools/image/elf_file.h"

namespace bench {
namespace {
constexpr uint32_t kThumbBit = 1;
}  // namespace

FunctionSymbols::FunctionSymbols(const std::vector<uint8_t>& elf, std::string& error) {
    const image::ElfContents contents = image::read_elf(elf);
    if (!contents.error.empty()) {
        error = contents.error;
        return;
    }
    for (const image::ElfSymbol& symbol : contents.symbols) {
        // Bit 0 of a function symbol marks Thumb code, not its place: 0x101 starts at 0x100.
        if (symbol.function && symbol.size != 0) functions_.push_back({symbol.value & ~kThumbBit, symbol.size, symbol.name});
    }
    if (functions_.empty()) {
        error = "no function symbols (a stripped image?)";
    }
    std::sort(functions_.begin(), functions_.end(),
              [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
}

const FunctionSymbol* FunctionSymbols::at(uint32_t address) const {
    auto after = std::upper_bound(functions_.begin(), functions_.end(), address,
                                  [](uint32_t value, const FunctionSymbol& f) { return value < f.start; });
    // upper_bound finds the first start beyond `address`; the candidate is the one before, if any.
    if (after == functions_.begin()) {
        return nullptr;
    }
    const FunctionSymbol& holder = *(after - 1);
    // For start 0x100 and size 0x20, 0x11F is inside and 0x120 gives null.
    return address - holder.start < holder.size ? &holder : nullptr;
}

}  // namespace bench
