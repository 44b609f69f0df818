/*
 * Looks up symbols by name in ELF files made in memory, both intact and damaged. The lookups go
 * through symbol_in, which reads the file afresh and searches the symbols found, so a file that
 * yields no symbols and a name that is absent both end as nullopt.
 */
#include "tools/image/elf_file.h"

#include <gtest/gtest.h>

#include "tests/unit/tools/emu/elf_symbols.h"

namespace kestrevane::testing {
namespace {

// The longer kv_heap_break_other stands before kv_heap_break, so a search that stopped at the
// first name with the right beginning would return 0x10000010 instead of 0x10000000.
const std::vector<uint8_t> kImage = with_symbols(
    build({{0x0, 0x0, std::vector<uint8_t>(32)}}),
    {{"__heap_start", 0x100002F8}, {"kv_heap_break_other", 0x10000010}, {"kv_heap_break", 0x10000000}});

std::optional<uint32_t> symbol_in(const std::vector<uint8_t>& file, const std::string& name) {
    return image::symbol_value(image::read_elf(file).symbols, name);
}

TEST(ElfSymbolTest, FindsExactNamesOnly) {
    const struct {
        const char* name;
        std::optional<uint32_t> value;
    } cases[] = {
        {"kv_heap_break", 0x10000000},
        {"__heap_start", 0x100002F8},
        {"kv_heap", std::nullopt},          // a prefix of two names
        {"kv_heap_break_", std::nullopt},   // longer than a name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(symbol_in(kImage, c.name), c.value) << '"' << c.name << '"';
    }
}

TEST(ElfSymbolTest, FilesWithoutAReadableSymbolTableHaveNoSymbols) {
    std::vector<uint8_t> cut = kImage;
    cut.resize(cut.size() - 100);  // the section headers and part of the names cut off
    std::vector<uint8_t> names_outside = kImage;
    // The last 40 bytes are the last section header, and its offset field lies 16 bytes in. The
    // value is so near 2^32 that adding a size above 255 in 32 bits would wrap round.
    image::store_le32(&names_outside[names_outside.size() - 40 + 16], 0xFFFFFF00);  // .strtab's offset
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"a raw binary", std::vector<uint8_t>(64, 0)},
        {"an ELF without sections", build({{0x0, 0x0, std::vector<uint8_t>(32)}})},
        {"a cut-off ELF", cut},
        {"names outside the file", names_outside},
        {"an ELF header alone", std::vector<uint8_t>(kImage.begin(), kImage.begin() + 20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(symbol_in(c.file, "kv_heap_break"), std::nullopt) << c.name;
    }
}

}  // namespace
}  // namespace kestrevane::testing
