#include "bench/firmware/FunctionSymbols.h"

#include <algorithm>
#include <cstring>

#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"

namespace bench {
namespace {

// ELF32 section headers and symbols, as far as a function table needs them.
constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr uint32_t kSectionSymbols = 2;
constexpr std::size_t kSymbolSize = 16;
constexpr uint8_t kSymbolFunction = 2;
constexpr uint32_t kThumbBit = 1;

bool fits(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

const uint8_t* section_header(const std::vector<uint8_t>& elf, uint32_t index) {
    const uint64_t offset = uint64_t{image::load_le32(&elf[32])} + uint64_t{index} * kSectionHeaderSize;
    return fits(elf, offset, kSectionHeaderSize) ? &elf[offset] : nullptr;
}

std::string name_at(const std::vector<uint8_t>& elf, const uint8_t* strings, uint32_t offset) {
    const uint32_t start = image::load_le32(strings + 16);
    const uint32_t size = image::load_le32(strings + 20);
    if (offset >= size || !fits(elf, start, size)) {
        return {};
    }
    const char* first = reinterpret_cast<const char*>(&elf[start + offset]);
    return std::string(first, strnlen(first, size - offset));
}

}  // namespace

FunctionSymbols::FunctionSymbols(const std::vector<uint8_t>& elf, std::string& error) {
    if (!image::is_elf(elf) || elf.size() < kHeaderSize) {
        error = "not an ELF file";
        return;
    }
    const uint16_t sections = image::load_le16(&elf[48]);
    for (uint32_t i = 0; i < sections; ++i) {
        const uint8_t* table = section_header(elf, i);
        if (table == nullptr || image::load_le32(table + 4) != kSectionSymbols) {
            continue;
        }
        const uint8_t* strings = section_header(elf, image::load_le32(table + 24));
        const uint32_t offset = image::load_le32(table + 16);
        const uint32_t size = image::load_le32(table + 20);
        if (strings == nullptr || !fits(elf, offset, size)) {
            break;
        }
        for (uint32_t at = offset; at + kSymbolSize <= offset + size; at += kSymbolSize) {
            const uint8_t* symbol = &elf[at];
            if ((symbol[12] & 0xF) == kSymbolFunction && image::load_le32(symbol + 8) != 0) {
                functions_.push_back({image::load_le32(symbol + 4) & ~kThumbBit, image::load_le32(symbol + 8),
                                      name_at(elf, strings, image::load_le32(symbol))});
            }
        }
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
    if (after == functions_.begin()) {
        return nullptr;
    }
    const FunctionSymbol& holder = *(after - 1);
    return address - holder.start < holder.size ? &holder : nullptr;
}

}  // namespace bench
